#include "standins/services/ratings/SiteRating.h"

#include "base/platform/Clock.h"
#include "frame/VariantArrays.h"

#include <new>

namespace hexpane::standin {
namespace {

using namespace rating_service;

void Require(bool done)
{
    if (!done)
        throw std::bad_alloc();
}

RefPtr<IVariantArray> NewArray()
{
    auto array = MakeVariantArray();
    Require(static_cast<bool>(array));
    return array;
}

void SetTexts(IVariantArray& array, uint32_t index, std::span<const std::wstring> texts)
{
    Require(array.SetItem(index, MakeTextArray(texts).Get()));
}

void SetLetters(IVariantArray& array, const SiteRating& rating)
{
    std::vector<std::wstring> names;
    std::vector<std::wstring> letters;
    for (const auto& [name, letter] : {std::pair(kSafetyName, rating.safety), {kBusinessName, rating.business}}) {
        if (letter) {
            names.emplace_back(name);
            letters.push_back(*letter);
        }
    }
    SetTexts(array, kNames, names);
    SetTexts(array, kValues, letters);
}

} // namespace

RefPtr<IVariantArray> MakeTextArray(std::span<const std::wstring> texts)
{
    auto array = NewArray();
    for (const std::wstring& text : texts)
        Require(array->SetText(array->GetCount(), text.c_str()));
    return array;
}

RefPtr<IVariantArray> MakeRating(const SiteRating& rating)
{
    auto array = NewArray();
    Require(array->SetText(kRatedSite, rating.site.c_str()) && array->SetText(kSecondSite, rating.secondSite.c_str()));
    Require(array->SetUInt32(kShoppingFlags, rating.shoppingFlags) && array->SetUInt32(kAnnoyCount, rating.annoy) &&
            array->SetUInt32(kIdentityCount, rating.identity) &&
            array->SetUInt32(kShoppingCount, rating.shoppingCount) &&
            array->SetUInt32(kComputerCount, rating.computer) && array->SetUInt32(kPhishingCount, rating.phishing));
    for (uint32_t i = 0; i < kFormTextCount; ++i)
        Require(array->SetText(kFirstFormText + i, rating.formTexts[i].c_str()));

    SetLetters(*array, rating);
    SetTexts(*array, kMerchants, rating.merchants);
    SetTexts(*array, kBrands, rating.brands);
    SetTexts(*array, kResellers, rating.resellers);

    const int64_t expiry = rating.lifetime == 0 ? 0 : Clock::System().UnixTime() + rating.lifetime;
    Require(array->SetUInt64(kExpiry, expiry) && array->SetUInt64(kSecondExpiry, expiry));
    return array;
}

RefPtr<IVariantArray> MakeAnswer(uint32_t requestId)
{
    auto answer = NewArray();
    Require(answer->SetUInt32(kRequestId, requestId));
    return answer;
}

RefPtr<IVariantArray> MakeRatingsMessage(uint32_t requestId, std::span<const SiteRating> ratings, HRESULT status)
{
    auto message = MakeAnswer(requestId);
    Require(message->SetStatus(kStatus, status));
    for (const SiteRating& rating : ratings)
        Require(message->Append(MakeRating(rating).Get()));
    return message;
}

std::vector<std::wstring> ReadRequest(IObjectBase* request)
{
    std::vector<std::wstring> texts;
    if (const auto array = Query<IVariantArray>(request)) {
        for (uint32_t i = 0; i < array->GetCount(); ++i)
            texts.push_back(TextAt(*array, i).value_or(L""));
    }
    return texts;
}

} // namespace hexpane::standin
