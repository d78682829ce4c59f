/*
 * Carries one batch of URLs to the rating service and their ratings back. BuildRequest makes the
 * message, the client notes the id that the service gave it with SetRequestId, and ParseReply
 * accepts a reply with that id alone, filling the pending records in their order. The getters then
 * read the records by index.
 */
#pragma once

#include "ratings/provider/LookupInterfaces.h"
#include "ratings/provider/RatingResult.h"

namespace hexpane {

// It has no lock: it is built, sent, filled from the reply and read, one after the other.
class CLookup final : public CObject<ILookup> {
public:
    static constexpr size_t kMaxRatedUrlLength = 2084; // the rest is cut off

    static HRESULT Create(CLookup** lookup);

    HRESULT Clear() override;
    HRESULT SetRequestString(const wchar_t* text) override;
    HRESULT GetRequestString(BSTR* text) override;
    HRESULT AddURL(const wchar_t* url) override;
    HRESULT GetCount(uint32_t* count) override;
    HRESULT GetURL(uint32_t index, BSTR* url) override;
    HRESULT GetRatedSite(uint32_t index, BSTR* site) override;
    HRESULT GetString(uint32_t index, const wchar_t* name, BSTR* text) override;
    HRESULT GetShoppingFlags(uint32_t index, uint32_t* flags) override;
    HRESULT GetMerchants(uint32_t index, IStringList** merchants) override;
    HRESULT GetShoppingList(uint32_t index, ShoppingList which, IStringList** list) override;
    HRESULT GetNamedValues(uint32_t index, INamedValueMap** values) override;
    HRESULT GetCategoryRating(uint32_t index, const wchar_t* category, uint32_t* count) override;
    HRESULT BuildRequest(IVariantArray** request) override;
    HRESULT Reserved17() override;
    HRESULT Reserved18() override;
    HRESULT ParseReply(IVariantArray* reply) override;
    HRESULT GetRecord(uint32_t index, IRatingResult** record) override;

    std::span<const RefPtr<CRatingResult>> Records() const { return m_records; }
    // When this is false the client sends nothing and sets the status to S_OK itself.
    bool NeedsService() const { return !m_pendingRecords.empty(); }
    void SetRequestId(RatingRequestId id) { m_requestId = id; }
    HRESULT Status() const { return m_status; }
    void SetStatus(HRESULT status) { m_status = status; }

private:
    // Null past the end.
    const RatingFields* FieldsAt(uint32_t index) const;

    std::vector<RefPtr<CRatingResult>> m_records;
    // Their order matters: ParseReply gives the first rating of a reply to the first record here,
    // and so on.
    std::vector<RefPtr<CRatingResult>> m_pendingRecords; // those of m_records that the cache did not have
    std::wstring m_requestString;
    RatingRequestId m_requestId = kNoRatingRequest;
    // Starts as a failure, so a look-up whose reply cannot be read as far as its status is
    // reported as failed.
    HRESULT m_status = E_FAIL;
};

} // namespace hexpane
