/*
 * Turns the raw fields of rated URLs into the ratings that requesters read. BuildRatingCollection
 * passes each result of a look-up through ReadRatingRecord, which reads the two letters first,
 * because they decide which threat counts and shopping values are passed on. The finished vector
 * goes into a collection that never changes it, so its getters only check the index and copy out.
 */
#include "ratings/provider/RatingCollection.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Bstr.h"
#include "ratings/provider/Lookup.h"
#include "ratings/provider/ShoppingInfo.h"
#include "ratings/provider/ThreatInfo.h"
#include "ratings/provider/VariantArray.h"

namespace hexpane {
namespace {

// Both readings of one letter. The caller takes the half that belongs to the field it has read.
struct LetterMeaning {
    SafetyRating safety = SafetyRating::Untested;
    BusinessRating business = BusinessRating::Untested;
};

// Only the first character counts, and only in lower case: a text that starts with w gives Caution
// and Bad, while W, an empty text or null leaves both ratings Untested.
LetterMeaning ParseRatingLetter(const std::wstring* text)
{
    switch (text && !text->empty() ? text->front() : L'\0') {
    case L'g':
        return {SafetyRating::Safe, BusinessRating::Good};
    case L'r':
        return {SafetyRating::Trusted, BusinessRating::Good};
    case L'w':
        return {SafetyRating::Caution, BusinessRating::Bad};
    case L'b':
        return {SafetyRating::Unsafe, BusinessRating::Bad};
    default:
        return {};
    }
}

RefPtr<IThreatInfo> ReadThreatCounts(SafetyRating safety, const RatingFields& fields)
{
    // Phishing is known of sites that have not been tested, too.
    const ThreatCounts counts =
        safety == SafetyRating::Untested ? ThreatCounts{.phishing = fields.threats.phishing} : fields.threats;
    RefPtr<IThreatInfo> threats;
    CThreatInfo::Create(fields.ratedSite, counts, threats.Put());
    return threats;
}

RefPtr<IShoppingInfo> ReadShoppingInfo(BusinessRating business, SafetyRating safety, const RatingFields& fields)
{
    ShoppingValues values;
    // Without a business rating, a safety letter w or b leaves the count and flags at 0 and the
    // lists null, whatever the reply held. With g or r the shopping values are passed on even so.
    if (business != BusinessRating::Untested || safety == SafetyRating::Trusted || safety == SafetyRating::Safe) {
        values.count = fields.shoppingCount;
        values.flags = fields.shoppingFlags;
        CVariantArray::Create(fields.brands.Texts(), values.brands.Put());
        CVariantArray::Create(fields.resellers.Texts(), values.resellers.Put());
        CVariantArray::Create(fields.merchants.Texts(), values.merchants.Put());
    }
    RefPtr<IShoppingInfo> shopping;
    CShoppingInfo::Create(fields.ratedSite, std::move(values), shopping.Put());
    return shopping;
}

} // namespace

RatingRecord ReadRatingRecord(CRatingResult& result)
{
    const RatingFields& fields = result.Fields();
    const std::wstring* safetyLetter = fields.FindString(rating_service::kSafetyName);

    RatingRecord record;
    record.safety = ParseRatingLetter(safetyLetter).safety;
    record.business = ParseRatingLetter(fields.FindString(rating_service::kBusinessName)).business;
    // A missing letter leaves the threats null, while an unknown letter still gives a threat
    // object, with the phishing count alone.
    if (safetyLetter)
        record.threats = ReadThreatCounts(record.safety, fields);
    record.shopping = ReadShoppingInfo(record.business, record.safety, fields);
    // The reference keeps the raw fields alive for GetSite and GetRecord.
    record.result = &result;
    return record;
}

HRESULT BuildRatingCollection(const CLookup& lookup, IRatingCollection** collection)
{
    return Guarded(OnException{E_OUTOFMEMORY, E_FAIL}, [&] {
        std::vector<RatingRecord> records;
        records.reserve(lookup.Records().size());
        for (const auto& result : lookup.Records())
            records.push_back(ReadRatingRecord(*result));
        return CopyOut(MakeObject<CRatingCollection>(std::move(records)), collection);
    });
}

HRESULT CRatingCollection::GetAt(uint32_t index, SafetyRating* safety, BusinessRating* business, IThreatInfo** threats,
                                 IShoppingInfo** shopping)
{
    // All arguments are checked before the first write, so a refused call leaves every output as
    // it was.
    if (index >= m_records.size() || !safety || !business || !threats || !shopping)
        return E_INVALIDARG;

    const RatingRecord& record = m_records[index];
    *safety = record.safety;
    *business = record.business;
    record.threats.CopyTo(threats);
    record.shopping.CopyTo(shopping);
    // Status looks at the shopping part alone, so S_OK can come with null threats.
    return record.Status();
}

HRESULT CRatingCollection::GetSite(uint32_t index, BSTR* site)
{
    return index < m_records.size() ? CopyToBstr(m_records[index].result->Fields().ratedSite, site) : E_INVALIDARG;
}

HRESULT CRatingCollection::GetCount(uint32_t* count)
{
    return CopyOut(static_cast<uint32_t>(m_records.size()), count);
}

HRESULT CRatingCollection::GetRecord(uint32_t index, IRatingResult** record)
{
    if (index >= m_records.size() || !record)
        return E_INVALIDARG;
    m_records[index].result.CopyTo(record);
    return m_records[index].Status();
}

void* CRatingCollection::FindInterface(const GUID& iid)
{
    // A request for the alternate id is answered as one for the main id.
    return CObject::FindInterface(iid == kAlternateIid ? kIid : iid);
}

} // namespace hexpane
