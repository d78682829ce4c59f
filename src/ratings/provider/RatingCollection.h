#pragma once

#include "ratings/provider/RatingResult.h"

namespace hexpane {

class CLookup;

// The rating of one URL as a requester reads it.
struct RatingRecord {
    // S_FALSE when a part that every record should have could not be made.
    HRESULT Status() const { return shopping ? S_OK : S_FALSE; }

    SafetyRating safety = SafetyRating::Untested;
    BusinessRating business = BusinessRating::Untested;
    RefPtr<IThreatInfo> threats; // null when the reply had no safety letter
    RefPtr<IShoppingInfo> shopping;
    RefPtr<CRatingResult> result;
};

class CRatingCollection final : public CObject<IRatingCollection> {
public:
    explicit CRatingCollection(std::vector<RatingRecord> records) : m_records(std::move(records)) {}

    HRESULT GetAt(uint32_t index, SafetyRating* safety, BusinessRating* business, IThreatInfo** threats,
                  IShoppingInfo** shopping) override;
    HRESULT GetSite(uint32_t index, BSTR* site) override;
    HRESULT GetCount(uint32_t* count) override;
    HRESULT GetRecord(uint32_t index, IRatingResult** record) override;

private:
    void* FindInterface(const GUID& iid) override;

    const std::vector<RatingRecord> m_records;
};

RatingRecord ReadRatingRecord(CRatingResult& result);

// One record for each URL of the look-up, in its order.
HRESULT BuildRatingCollection(const CLookup& lookup, IRatingCollection** collection);

} // namespace hexpane
