// How a look-up reads the rating service's reply. RatingService.h draws the message.

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "frame/VariantArrays.h"
#include "ratings/provider/Lookup.h"
#include "ratings/provider/LookupUrl.h"

namespace hexpane {
namespace {

using namespace rating_service;

// For the elements of a list: an item without a text counts as the empty text. Nothing when it is no text item.
std::optional<std::wstring> ListTextAt(IVariantArray& list, uint32_t index)
{
    const auto item = Query<ITextItem>(ItemAt(list, index));
    if (!item)
        return std::nullopt;
    const wchar_t* text = item->GetText();
    return text ? text : L"";
}

// A missing text is logged and leaves the field as it was; it does not fail the rating.
void ReadOptionalText(IVariantArray& rating, uint32_t index, std::wstring& field)
{
    if (auto text = TextAt(rating, index))
        field = std::move(*text);
    else
        Trace(Severity::Warning, L"Element {} of a rating is no text", index);
}

bool ReadCounts(IVariantArray& rating, RatingFields& fields)
{
    const auto read = [&](uint32_t index, uint32_t& field) { return rating.GetUInt32(index, &field); };
    // The chain stops at the first count that is missing, so the fields before it are already
    // written when this returns false.
    return read(kShoppingFlags, fields.shoppingFlags) && read(kAnnoyCount, fields.threats.annoy) &&
           read(kIdentityCount, fields.threats.identity) && read(kShoppingCount, fields.shoppingCount) &&
           read(kComputerCount, fields.threats.computer) && read(kPhishingCount, fields.threats.phishing);
}

bool ReadNamedStrings(IVariantArray& rating, RatingFields& fields)
{
    const auto names = ArrayAt(rating, kNames);
    const auto values = ArrayAt(rating, kValues);
    // The two lists are paired by position: names {a, b} and values {1, 2} give a=1 and b=2. Lists
    // of unequal length cannot be paired, so the whole rating is refused.
    if (!names || !values || names->GetCount() != values->GetCount())
        return false;

    for (uint32_t i = 0; i < names->GetCount(); ++i) {
        auto name = ListTextAt(*names, i);
        auto value = ListTextAt(*values, i);
        if (!name || !value)
            return false;
        // A name that occurs twice keeps its last value.
        fields.namedStrings.insert_or_assign(std::move(*name), std::move(*value));
    }
    return true;
}

// A missing element fails the rating. An element of another type is logged and leaves the texts as
// they are, and the reading goes on.
bool ReadList(IVariantArray& rating, uint32_t index, SortedTexts& texts)
{
    const auto element = ItemAt(rating, index);
    if (!element)
        return false;
    const auto list = Query<IVariantArray>(element);
    if (!list) {
        Trace(Severity::Warning, L"Element {} of a rating is no list", index);
        return true;
    }

    // Begins with the texts already held, so the list adds to them. The sorted set is then built
    // anew from the whole vector, which need not be in order.
    std::vector<std::wstring> read(texts.Texts().begin(), texts.Texts().end());
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        auto text = ListTextAt(*list, i);
        if (!text) {
            Trace(Severity::Warning, L"Item {} in element {} of a rating is no text", i, index);
            // The items before this one are kept, and those after it are not read.
            break;
        }
        read.push_back(std::move(*text));
    }
    texts = SortedTexts(std::move(read));
    return true;
}

bool ReadTime(IVariantArray& rating, uint32_t index, int64_t& field)
{
    uint64_t seconds = 0;
    if (!rating.GetUInt64(index, &seconds))
        return false;
    // A value of 2^63 or more turns negative here, which the cache takes for a time long past.
    field = static_cast<int64_t>(seconds);
    return true;
}

// Stops at the first element that must be there and is not.
bool ReadRating(IVariantArray& rating, RatingFields& fields)
{
    // The sites and the form texts may be absent. The counts, the named strings, the three lists
    // and the two times must be there.
    ReadOptionalText(rating, kRatedSite, fields.ratedSite);
    ReadOptionalText(rating, kSecondSite, fields.secondSite);
    if (!ReadCounts(rating, fields))
        return false;
    for (uint32_t i = 0; i < kFormTextCount; ++i)
        ReadOptionalText(rating, kFirstFormText + i, fields.formTexts[i]);

    return ReadNamedStrings(rating, fields) && ReadList(rating, kMerchants, fields.merchants) &&
           ReadList(rating, kBrands, fields.brands) && ReadList(rating, kResellers, fields.resellers) &&
           ReadTime(rating, kExpiry, fields.expiry) && ReadTime(rating, kSecondExpiry, fields.secondExpiry);
}

// The requester gets the record whether or not the cache takes it.
void OfferToCache(CRatingResult& record)
{
    // Until a client has published a cache there is none to offer to.
    const auto cache = SharedRatingCache();
    if (!cache)
        return;
    if (const HRESULT result = cache->Insert(&record, CacheMap::Primary); FAILED(result))
        Trace(Severity::Warning, L"The rating of {} is not cached: {}", record.Fields().requestedUrl, Hex(result));
}

} // namespace

HRESULT CLookup::ParseReply(IVariantArray* reply)
{
    if (!reply || reply->GetCount() == 0)
        return E_INVALIDARG;

    RatingRequestId id = kNoRatingRequest;
    HRESULT status = E_FAIL;
    // A reply to another request is refused here, before anything of it is stored.
    if (!reply->GetUInt32(kRequestId, &id) || id != m_requestId || !reply->GetStatus(kStatus, &status))
        return E_FAIL;
    // The client hands this status to the callback; the return value of this method it just logs.
    m_status = status;
    // There must be exactly one rating for each pending record: with three pending, the count is
    // kFirstRating + 3.
    if (reply->GetCount() != kFirstRating + m_pendingRecords.size())
        return E_UNEXPECTED;

    return Guarded(E_OUTOFMEMORY, [&] {
        uint32_t index = kFirstRating;
        for (const auto& record : m_pendingRecords) {
            const auto rating = ArrayAt(*reply, index++);
            // Records filled before the one that fails keep their ratings, and may already be in
            // the cache.
            if (!rating || !ReadRating(*rating, record->Fields()))
                return E_FAIL;
            // A rating with an expiry of 0 would be stale at once, so it is not worth a place in
            // the cache.
            if (SUCCEEDED(m_status) && record->Fields().expiry != 0)
                OfferToCache(*record);
        }
        return S_OK;
    });
}

} // namespace hexpane
