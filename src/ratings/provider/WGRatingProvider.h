#pragma once

#include "frame/ObjectBase.h"
#include "ratings/provider/LookupInterfaces.h"
#include "ratings/search/SearchConfig.h"

#include <hexpane/Runtime.h>

#include <map>
#include <optional>
#include <string>

namespace hexpane {

// The service through which the whole product asks for ratings. No requester's callback is called or released under a
// lock of the provider, so a requester may hold a lock of its own both when it asks and when it is answered.
class CWGRatingProvider final : public CObject<ISiteRatingProvider, ILookupCallback> {
public:
    CWGRatingProvider();

    static HRESULT Create(ISiteRatingProvider** provider);

    uint64_t Release() override;

    HRESULT GetRatings(IStringList* urls, const wchar_t* requestText, IRatingCollection** ratings) override;
    HRESULT GetRating(const wchar_t* url, SafetyRating* safety, BusinessRating* business, IThreatInfo** threats,
                      IShoppingInfo** shopping, BSTR* site, IRatingResult** record) override;
    HRESULT GetRatingAsync(RatingOwnerId owner, const wchar_t* url, IRatingCallback* callback, uint64_t context1,
                           uint64_t context2, RatingRequestId* request) override;
    HRESULT GetRatingsAsync(RatingOwnerId owner, IStringList* urls, const wchar_t* requestText,
                            IRatingCallback* callback, uint64_t context1, uint64_t context2,
                            RatingRequestId* request) override;
    HRESULT SetInstanceText(RatingOwnerId owner, const wchar_t* text) override;
    HRESULT GetInstanceText(RatingOwnerId owner, BSTR* text) override;
    HRESULT SetInstanceUrl(RatingOwnerId owner, const wchar_t* url) override;
    HRESULT GetInstanceUrl(RatingOwnerId owner, BSTR* url) override;
    HRESULT CancelRequest(RatingRequestId request, RatingOwnerId owner) override;
    HRESULT CancelRequestsOf(RatingOwnerId owner) override;
    HRESULT MatchSearchUrl(const wchar_t* url, IAnnotationData** engine) override;
    HRESULT GetSearchEngine(const wchar_t* name, IAnnotationData** engine) override;
    HRESULT MatchUrlList(const wchar_t* hostName, BSTR* engineName) override;
    HRESULT GetReportServerUrl(BSTR* url) override;
    HRESULT QueryServiceValue(const wchar_t* name, BSTR* value) override;
    HRESULT ShutdownService() override;
    HRESULT Uninit() override;
    HRESULT Init() override;

    HRESULT OnLookupComplete(CLookup* lookup, RatingRequestId request, HRESULT status) override;

private:
    class CLookupCompletion;

    struct PendingRatingRequest {
        RatingOwnerId owner = kInvalidRatingOwner;
        uint64_t context1 = 0;
        uint64_t context2 = 0;
        RefPtr<IRatingCallback> callback;
    };
    using PendingRequests = std::map<RatingRequestId, PendingRatingRequest>;

    struct OwnerTexts {
        std::optional<std::wstring> url;
        std::optional<std::wstring> text;
    };
    using OwnerText = std::optional<std::wstring> OwnerTexts::*;

    void FinalRelease() override { Uninit(); }

    // What is to be rated is the arguments of a MakeLookup.
    template <class... What>
    HRESULT LookUpNow(What... what);
    template <class... What>
    HRESULT LookUpLater(const PendingRatingRequest& requester, RatingRequestId* request, What... what);

    static HRESULT DeliverResults(const CLookup& lookup, const PendingRatingRequest& requester, HRESULT result);
    PendingRequests::node_type TakeRequest(RatingRequestId request);
    HRESULT SetOwnerText(RatingOwnerId owner, OwnerText which, const wchar_t* text);
    HRESULT GetOwnerText(RatingOwnerId owner, OwnerText which, BSTR* text);

    // What the client's pending requests hold in place of the provider, so that they do not keep it alive.
    const RefPtr<CLookupCompletion> m_completion;

    qzCriticalSection m_lookupLock; // taken before the client's locks and the configuration's
    RefPtr<ILookupService> m_service;
    PendingRequests m_pending;
    std::map<RatingOwnerId, OwnerTexts> m_ownerTexts;

    SearchConfig m_config;
};

} // namespace hexpane
