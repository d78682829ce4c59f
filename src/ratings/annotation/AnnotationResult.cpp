/*
 * Turns the ratings of search results into pane states, and these into the list of images for the
 * page. ReadAnnotationResult fetches one record and has ComputePaneState merge its safety and
 * business ratings; BuildResultList later needs nothing but the state of each result.
 */
#include "ratings/annotation/AnnotationResult.h"

namespace hexpane {
namespace {

enum class Shop { Unknown, Good, Bad };

// A business without a rating counts as good when something is known about its shop.
Shop JudgeShop(BusinessRating business, IShoppingInfo* shopping)
{
    switch (business) {
    case BusinessRating::Good:
        return Shop::Good;
    case BusinessRating::Bad:
        return Shop::Bad;
    case BusinessRating::Untested:
        // No shopping object, a failed call and flags of 0 all leave the switch and end as
        // Unknown.
        if (uint32_t flags = 0; shopping && SUCCEEDED(shopping->GetShoppingFlags(&flags)) && flags > 0)
            return Shop::Good;
    }
    return Shop::Unknown;
}

const wchar_t* ImageOf(PaneState state)
{
    using enum PaneState;
    switch (state) {
    case Safe:
    case SafeShop:
    case SafeGoodShop:
        return L"wg_safeannotation.png";
    case Secured:
        return L"wg_tolvarcertified.png";
    case Caution:
        return L"wg_webnuisanceannotation.png";
    case CautionBadShop:
    case SafeBadShop:
        return L"wg_unsafeshopannotation.png";
    case Unsafe:
    case UnsafeBadShop:
        return L"wg_unsafeannotation.png";
    // Untested ends here, as does any state that has no image of its own.
    default:
        return L"wg_unknownannotation.png";
    }
}

} // namespace

PaneState ComputePaneState(SafetyRating safety, BusinessRating business, IShoppingInfo* shopping)
{
    // Good and Unknown differ only for a Safe site; the other ratings merely ask whether the shop
    // is bad.
    const Shop shop = JudgeShop(business, shopping);
    const bool badShop = shop == Shop::Bad;
    switch (safety) {
    case SafetyRating::Trusted:
        // A bad shop takes a trusted site down to Untested, and so to the unknown image.
        return badShop ? PaneState::Untested : PaneState::Secured;
    case SafetyRating::Safe:
        return badShop ? PaneState::SafeBadShop : shop == Shop::Good ? PaneState::SafeGoodShop : PaneState::Safe;
    case SafetyRating::Caution:
        return badShop ? PaneState::CautionBadShop : PaneState::Caution;
    case SafetyRating::Unsafe:
        return badShop ? PaneState::UnsafeBadShop : PaneState::Unsafe;
    case SafetyRating::Untested:
        break;
    }
    return PaneState::Untested;
}

AnnotationResult ReadAnnotationResult(IRatingCollection& ratings, uint32_t index)
{
    auto safety = SafetyRating::Untested;
    auto business = BusinessRating::Untested;
    AnnotationResult result;
    // A fresh result is returned, so nothing that the failed call may have stored gets out.
    if (FAILED(ratings.GetAt(index, &safety, &business, result.threats.Put(), result.shopping.Put())))
        return {};
    result.state = ComputePaneState(safety, business, result.shopping.Get());
    return result;
}

std::wstring BuildResultList(std::span<const AnnotationResult> results)
{
    std::wstring xml = LR"(<?xml version="1.0" encoding="utf-8"?><data>)";
    // The index is the position in the span, so the results must stand in the order in which the
    // page numbers its images. File names and numbers hold no character that XML would need
    // escaped.
    for (size_t i = 0; i < results.size(); ++i) {
        xml.append(L"<url><srcimage>").append(ImageOf(results[i].state)).append(L"</srcimage>");
        xml.append(L"<index>").append(std::to_wstring(i)).append(L"</index></url>");
    }
    xml += L"</data>";
    return xml;
}

} // namespace hexpane
