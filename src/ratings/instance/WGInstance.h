#pragma once

#include "frame/SubscriberBase.h"
#include "ratings/annotation/SearchAnnotationMgr.h"
#include "ratings/instance/PIIHelper.h"
#include "ratings/instance/SiteStatusLevels.h"

#include <hexpane/BrowserEvents.h>

namespace hexpane {

// The table of the target that the host finds in the instance's subscriptions. An event that lacks its own interface is
// ignored.
struct IRatingSubscriber : ISubscriber {
    // The owner operations are spelt out here because more follow them.
    virtual IObjectOwner* GetOwner() = 0;                 // 5
    virtual void SetOwner(IObjectOwner* owner) = 0;       // 6
    virtual HRESULT AttachOwner(IObjectOwner* owner) = 0; // 7

    virtual HRESULT OnFrameNavigateComplete(IObjectBase* object) = 0; // 8
    virtual HRESULT OnNavigateComplete(IObjectBase* object) = 0;      // 9
    virtual HRESULT OnUrlEvent(IObjectBase* object) = 0;              // 10
    virtual HRESULT OnDocumentComplete(IObjectBase* object) = 0;      // 11
    virtual HRESULT OnBeginNavigation(IObjectBase* object) = 0;       // 12: the only one that can fail
};

// The site-rating plug-in's object for one browser instance. It has each page rated, tells the host and the form-data
// protection what came of it, and hands search pages to the annotation manager.
//
// Events come on the host's thread. A rating comes on the provider's worker or, when it is known at once, from within
// the request. The instance's lock comes before those of the annotation manager, the form-data protection and the
// provider, none of which calls the instance while it holds its own.
class CWGInstance final : public CSubscriberBase<IRatingSubscriber, IRatingCallback> {
public:
    HRESULT Initialize(InstanceId instance) override;
    HRESULT Uninitialize() override;

    HRESULT OnFrameNavigateComplete(IObjectBase* object) override;
    HRESULT OnNavigateComplete(IObjectBase* object) override;
    HRESULT OnUrlEvent(IObjectBase* object) override;
    HRESULT OnDocumentComplete(IObjectBase* object) override;
    HRESULT OnBeginNavigation(IObjectBase* object) override;

    HRESULT OnRatingsComplete(IRatingCollection* ratings, HRESULT result, uint64_t, uint64_t pageNumber) override;

private:
    static constexpr uint32_t kPriority = 200;

    // The flag of the two statuses.
    enum class RatingState : uint8_t { Awaited = 0, Answered = 1 };

    // Whether an engine's sub-frame pattern occurs in the page's host name.
    enum class ListMatch { NotAsked, Matched, NotMatched };

    // How to tell which engine a page and its sub-frames belong to.
    struct SearchCheck {
        std::wstring url;
        std::wstring entryName;                // when not empty, it decides in place of the URL
        const wchar_t* engineFilter = nullptr; // when set, every other engine is left alone

        // What FindEntry gave. A page chooses the length of its URL and the number of its frames, so it is asked once.
        std::optional<HRESULT> found{};
        RefPtr<IAnnotationData> entry{};
    };

    void FinalRelease() override { Uninitialize(); }
    void* FindInterface(const GUID& iid) override;

    // A member that Uninitialize may take away on another thread.
    template <class T>
    RefPtr<T> Hold(const RefPtr<T>& member)
    {
        const qzScopedLock lock(m_lock);
        return member;
    }

    // WGInstance.cpp: life cycle and page rating.
    HRESULT ConnectToHost();
    HRESULT SubscriberInitialize();
    void ReadSkipFlag();
    void RateUrl(const wchar_t* url);
    HRESULT StartPageRatingLookup(const wchar_t* url);
    void CancelPageRating();
    void ForgetRequest(PageNumber page);
    void StoreRating(IRatingCollection& ratings, PageNumber page);
    void ResetPageStatus();
    void RepublishSiteStatus(RatingState state);
    HRESULT PublishSiteStatus(const SiteStatusLevels& levels, RatingState state);

    // WGInstanceSearch.cpp: search pages.
    void ResetAnnotationPageState();
    void CountFrameNavigation();
    void MatchHostName(IFrameEventBase& event, bool topLevel, const wchar_t* url);
    void HandleNavigateComplete(IFrameEventBase& event, const wchar_t* url);
    void HandleDocumentComplete(IFrameEventBase& event, const wchar_t* url);
    RefPtr<IHostDocument> DocumentToAnnotate(IFrameEventBase& event, const wchar_t* url);
    SearchCheck ChooseCheck(const wchar_t* url, IHostDocument& document);
    void CheckSubFrames(SearchCheck& check, IHostDocument& document);
    void CheckSearchPage(SearchCheck& check, IHostDocument& document, PageKey key);
    HRESULT AnnotateIfSearchPage(SearchCheck& check, IHostDocument& document, PageKey key);
    HRESULT FindEntry(const SearchCheck& check, RefPtr<IAnnotationData>& entry);
    HRESULT MatchSearchPageByRegex(std::wstring_view url, RefPtr<IAnnotationData>& entry);
    AnnotateOptions ChooseDelay(IAnnotationData& entry, const std::wstring& url);
    bool IsMarkupEnabled();
    // The host's kind, asked once a process; asked again while the host has not answered.
    static BrowserKind GetBrowserKind();
    uint32_t GetBrowserVersion() const;
    bool IsIE8OrLater();

    InstanceId m_instance = kNoInstance;

    qzCriticalSection m_lock;
    RefPtr<ISiteRatingProvider> m_provider;
    RefPtr<ISiteStatusService> m_siteStatus;
    RefPtr<CSearchAnnotationMgr> m_annotations;
    RefPtr<PIIHelper> m_formProtection;
    PageNumber m_page = 0;
    RatingRequestId m_pendingRequest = kNoRatingRequest;
    SiteStatusLevels m_levels;
    RatingState m_ratingState = RatingState::Awaited;
    uint64_t m_publications = 0; // how often the statuses have been due
    bool m_subFrameSeen = false;

    // Only event handlers touch these, so they need no lock.
    bool m_ratingRequested = false;
    bool m_skipUrlEvent = false;
    std::optional<bool> m_markupEnabled;
    ListMatch m_listMatch = ListMatch::NotAsked;
    std::wstring m_matchedEntryName;
    PageNumber m_annotationStatePage = 0; // the page that the two members above belong to
    std::wstring m_lastNavigatedUrl;      // these two only in BrowserKind::SecondDom
    std::wstring m_lastFrameUrl;
};

} // namespace hexpane
