#pragma once

#include "frame/HostAccess.h"
#include "ratings/annotation/SearchAnnotationMgr.h"
#include "ratings/provider/RatingCollection.h"
#include "ratings/search/AnnotationDataImpl.h"
#include "standins/host/core/Host.h"
#include "tests/ratings/annotation/FakeSearchPage.h"

#include <gmock/gmock.h>

namespace hexpane::test {

// Keeps each request for the test to answer, also after it has been cancelled.
class FakeProvider final : public CObject<ISiteRatingProvider> {
public:
    struct Request {
        std::vector<std::wstring> urls;
        std::wstring text;
        RefPtr<IRatingCallback> callback;
        uint64_t context1;
        uint64_t context2;

        // The ratings go to the URLs by position, so by default the first is safe and the second
        // unsafe. Nothing here looks at cancellation, and a request can be answered more than
        // once.
        HRESULT Answer(const std::vector<SafetyRating>& ratings = {SafetyRating::Safe, SafetyRating::Unsafe},
                       HRESULT status = S_OK) const
        {
            std::vector<RatingRecord> records(ratings.size());
            for (size_t i = 0; i < ratings.size(); ++i)
                records[i].safety = ratings[i];
            return callback->OnRatingsComplete(MakeObject<CRatingCollection>(records).Get(), status, context1,
                                               context2);
        }
    };

    // Returned by GetRatingsAsync unless it answers at once. A test sets a failure here to have
    // requests refused; they are recorded all the same.
    HRESULT result = kRatingUnderWay;
    bool answersAtOnce = false;
    std::vector<Request> requests; // their ids count from 1
    std::vector<RatingRequestId> cancelled;
    std::vector<RatingOwnerId> cancelledOwners;

    HRESULT GetRatingsAsync(RatingOwnerId, IStringList* urls, const wchar_t* text, IRatingCallback* callback,
                            uint64_t context1, uint64_t context2, RatingRequestId* id) override
    {
        Request request{{}, text, callback, context1, context2};
        // The number of URLs read so far is the next index, and the first index that fails ends
        // the loop. An empty list gives no URLs.
        for (Bstr url; SUCCEEDED(urls->GetAt(static_cast<uint32_t>(request.urls.size()), url.Put()));)
            request.urls.push_back(url.String());
        requests.push_back(request);
        *id = answersAtOnce ? kNoRatingRequest : static_cast<RatingRequestId>(requests.size());
        // An immediate answer comes from inside this call, after the id has been set to say that
        // nothing is pending. It goes through the local copy, because the callback may ask again
        // and so move the elements of requests.
        return answersAtOnce ? request.Answer() : result;
    }

    // Only notes the id. The request keeps its callback, which lets a test send an answer that
    // comes too late.
    HRESULT CancelRequest(RatingRequestId id, RatingOwnerId) override { return cancelled.push_back(id), S_OK; }
    HRESULT CancelRequestsOf(RatingOwnerId owner) override { return cancelledOwners.push_back(owner), S_OK; }

    // From here on the methods only complete the interface; a test that reaches one gets a
    // failure.
    HRESULT GetRatings(IStringList*, const wchar_t*, IRatingCollection**) override { return E_NOTIMPL; }
    HRESULT GetRating(const wchar_t*, SafetyRating*, BusinessRating*, IThreatInfo**, IShoppingInfo**, BSTR*,
                      IRatingResult**) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetRatingAsync(RatingOwnerId, const wchar_t*, IRatingCallback*, uint64_t, uint64_t,
                           RatingRequestId*) override
    {
        return E_NOTIMPL;
    }
    HRESULT SetInstanceText(RatingOwnerId, const wchar_t*) override { return E_NOTIMPL; }
    HRESULT GetInstanceText(RatingOwnerId, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetInstanceUrl(RatingOwnerId, const wchar_t*) override { return E_NOTIMPL; }
    HRESULT GetInstanceUrl(RatingOwnerId, BSTR*) override { return E_NOTIMPL; }
    HRESULT MatchSearchUrl(const wchar_t*, IAnnotationData**) override { return E_NOTIMPL; }
    HRESULT GetSearchEngine(const wchar_t*, IAnnotationData**) override { return E_NOTIMPL; }
    HRESULT MatchUrlList(const wchar_t*, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetReportServerUrl(BSTR*) override { return E_NOTIMPL; }
    HRESULT QueryServiceValue(const wchar_t*, BSTR*) override { return E_NOTIMPL; }
    HRESULT ShutdownService() override { return E_NOTIMPL; }
    HRESULT Uninit() override { return E_NOTIMPL; }
    HRESULT Init() override { return E_NOTIMPL; }
};

// A manager in a host of one browser kind. The kind is kept for the process, which is why each test has its own.
class AnnotationFixture : public testing::Test {
protected:
    static constexpr InstanceId kTab = 7;
    static constexpr PageNumber kPage = 9;

    explicit AnnotationFixture(BrowserKind kind = BrowserKind::FirstDom) : host(MakeObject<standin::Host>(kind))
    {
        // The provider and the page are in place before the manager is created at the end, so it
        // finds them from its first call.
        AcquireProcessHost(host.Get());
        host->SetService(ISiteRatingProvider::kIid, provider.Get());
        tab.Browser().SetDocument(page);
        CAnnotationDataImpl::CreateEntry({}, {L"$RESPROTOCOL$|$RESOURCES$|$RESOURCES$", true}, entry.Put());
        EXPECT_EQ(CSearchAnnotationMgr::Create(kTab, manager.Put()), S_OK);
    }

    ~AnnotationFixture() override
    {
        // The manager can be null, when creating it failed or a test has let go of it.
        if (manager)
            manager->Uninit();
        // Kept requests hold references to their callbacks; dropping them here lets those objects
        // go while the host is still there.
        provider->requests.clear();
        ReleaseProcessHost();
    }

    CollectRequest Request(PageKey key = kTopLevelPage, const RefPtr<FakeSearchPage>& frame = nullptr) const
    {
        return {.url = L"http://search.test/?q=a",
                .pageNumber = kPage,
                .pageKey = key,
                .entry = entry,
                .document = frame ? frame : page};
    }

    // Runs posts and timers until there are none, and gives their delays, with -1 for a post.
    std::vector<int> RunCallbacks(size_t limit = 100)
    {
        std::vector<int> delays;
        // Pending is asked again on each round, so callbacks queued by other callbacks run too. A
        // post that sets a timer of 50 ms gives {-1, 50}. The limit ends the loop for a timer that
        // keeps setting itself again.
        while (delays.size() < limit && !Pending().empty()) {
            delays.push_back(static_cast<int>(Pending().front().delayMs.value_or(-1)));
            host->Callbacks().RunNext(kTab);
        }
        return delays;
    }

    std::vector<standin::CallbackService::Call> Pending() const { return host->Callbacks().Pending(kTab); }

    // Must be declared before tab, whose initializer already uses it.
    const RefPtr<standin::Host> host;
    standin::Tab& tab = host->OpenTab(kTab);
    const RefPtr<FakeProvider> provider = MakeObject<FakeProvider>();
    const RefPtr<FakeSearchPage> page = MakeObject<FakeSearchPage>();
    RefPtr<IAnnotationData> entry;
    RefPtr<CSearchAnnotationMgr> manager;
};

} // namespace hexpane::test
