#pragma once

#include "frame/ObjectBase.h"
#include "ratings/annotation/AnnotationPageState.h"
#include "ratings/pane/StatusPaneListener.h"

#include <hexpane/Host.h>
#include <hexpane/Popup.h>
#include <hexpane/Runtime.h>

#include <map>
#include <memory>

namespace hexpane {

class CStatusPanePopupWindow;

struct AnnotateOptions {
    bool delayed = false;    // leave the collection to a timer or a post
    uint32_t delayMs = 0;    // of that timer, and of the one that follows a failed collection
    bool skipCheck = false;  // collect even when the page is annotated already
    bool keepPages = false;  // reset nothing first
    bool keepFrames = false; // when the top-level document is reset, leave the sub-frames of the same page alone
};

struct AnnotateOutcome {
    RefPtr<IHostDocument> document; // set when the results came from another document than the one asked for
    bool started = false;           // the ratings have been asked for
};

// Marks the results of a browser instance's search pages with their ratings, and opens the status pane over them:
//
//     Annotate -> [timer or post] -> collect URLs -> provider -> OnRatingsComplete -> [post] -> images -> OnPageEvent
//
// It is entered from the browser's thread, the host's callbacks and the provider's worker. Its lock comes after the
// rating instance's and before the provider's. A call into the page or the popup may come back into the manager and
// reset it, so page states and requests are shared with whoever is working on them. No public operation throws.
class CSearchAnnotationMgr final : public CObject<IRatingCallback, IHostCallback, IPageEventSink>,
                                   public IStatusPaneListener {
public:
    static HRESULT Create(InstanceId instance, CSearchAnnotationMgr** manager);

    // Pages, timers and the provider hold the manager until this has been called.
    void Uninit();

    HRESULT Annotate(const CollectRequest& request, const AnnotateOptions& options, AnnotateOutcome* outcome = nullptr);

    // Cancels every look-up and forgets every document. Unless `all` is set, the top-level one keeps an empty state.
    void ResetAllPages(bool all);
    void ResetPage(PageKey key);
    void ClearRequests();
    void KillAllTimers();
    void HideStatusPane();

    // The host's kind, asked once a process; asked again while the host has not answered.
    static BrowserKind GetBrowserKind();

    // Whether annotated pages are watched for a while, and annotated again when they have dropped their images.
    bool GetWatchResults();
    void SetWatchResults(bool watch);

    HRESULT OnRatingsComplete(IRatingCollection* ratings, HRESULT result, uint64_t pageNumber,
                              uint64_t pageKey) override;
    HRESULT OnPosted(uint64_t code, uint64_t id) override;
    HRESULT OnPageEvent(BSTR name, VARIANT* arguments, uint32_t count, IHostElement* element) override;

    void OnStatusPaneClosed() override;
    void OnStatusPaneCommand(const wchar_t* elementId, PaneState state, bool& close) override;
    bool AllowsStateHint() override { return true; }

private:
    using RequestId = uint32_t;
    using CollectedUrls = std::vector<std::optional<std::wstring>>; // nothing stands for an item that is no text
    using PagePtr = std::shared_ptr<AnnotationPageState>;
    using RequestPtr = std::shared_ptr<CollectRequest>;

    // The codes of posts and timers whose id is a request's. Any other code is a page number, with the page key as id.
    enum class Callback : uint32_t {
        Collect = 0x10000,
        Watch = 0x20000,
    };

    CSearchAnnotationMgr();
    ~CSearchAnnotationMgr() override;
    void Destroy() override { delete this; }
    void FinalRelease() override { Uninit(); }

    // SearchAnnotationMgr.cpp: life cycle, page table, resets.
    HRESULT Init(InstanceId instance);
    HRESULT ConnectToHost(IPluginHost& host, InstanceId instance);
    HRESULT RegisterForCallbacks(IPluginHost& host, InstanceId instance);
    static bool UsesMessages();
    RefPtr<IBrowserService> GetBrowser();
    BrowserType GetBrowserType();
    PagePtr FindPage(PageKey key);
    PagePtr CreatePageState(PageKey key, IAnnotationData& entry, IHostDocument& document, bool rightToLeft);
    void CancelLookup(const AnnotationPageState& page);
    void ResetPages(bool all, std::optional<PageNumber> spared);
    void ResetFor(PageKey key, std::optional<PageNumber> spared = std::nullopt);
    void ResetTimersAndPane();

    // SearchAnnotationCollect.cpp: from a search page to the request for its ratings.
    HRESULT AnnotateDocument(const CollectRequest& request, const AnnotateOptions& options, AnnotateOutcome& outcome);
    HRESULT CollectAndLookUp(const CollectRequest& request, uint32_t retryDelayMs, AnnotateOutcome& outcome);
    HRESULT CollectFromCurrentDocument(const CollectRequest& request, RefPtr<IHostDocument>& document,
                                       CollectedUrls& urls);
    HRESULT StartLookup(const CollectRequest& request, IHostDocument& document, const CollectedUrls& urls,
                        AnnotateOutcome& outcome);
    HRESULT LookupUrls(const CollectRequest& request, AnnotationPageState& page, const CollectedUrls& urls);
    HRESULT AttachToPage(IHostDocument& document);

    // SearchAnnotationCallbacks.cpp: posts and timers.
    HRESULT ScheduleCollect(const CollectRequest& request, uint32_t tries, uint32_t delayMs);
    uint32_t GetCallbackCookie();
    HRESULT Post(uint32_t code, uint64_t id, uint8_t flag);
    HRESULT StartTimer(Callback callback, RequestId id, uint32_t delayMs);
    RequestPtr FindRequest(RequestId id);
    CollectRequest Snapshot(const CollectRequest& request);
    void RunCollection(CollectRequest& request, bool skipCheck);
    void RunWatch(RequestId id, CollectRequest& request);
    HRESULT HandOverResults(PageNumber number, PageKey key);
    void RunResultStep(PageNumber number, PageKey key);
    void FollowUpResults(PageNumber number, PageKey key, HRESULT answer);

    // SearchAnnotationPage.cpp: the two ways of talking to a page.
    HRESULT EnsureScript(IAnnotationData& entry, IHostDocument& document, std::optional<bool> hasScript);
    HRESULT BuildScript(IAnnotationData& entry, IHostDocument& document);
    bool ElementExists(IHostDocument& document, const wchar_t* id);
    bool HasScripts(const CollectRequest& request, std::optional<bool>& hasScript);
    static HRESULT GetPageDirection(IHostDocument& document, bool& rightToLeft);
    bool IsRightToLeft(IHostDocument& document);
    HRESULT CollectUrls(IHostDocument& document, const CollectRequest& request, bool rescan, CollectedUrls& urls);
    HRESULT CollectByFunction(IHostDocument& document, const CollectRequest& request, bool rescan, CollectedUrls& urls);
    HRESULT CollectByMessage(IHostDocument& document, const CollectRequest& request, bool rescan, CollectedUrls& urls);
    HRESULT SetResults(IHostDocument& document, const std::wstring& xml);

    // SearchAnnotationEvents.cpp: page events and the status pane. All of these run under the lock.
    HRESULT HandlePageEvent(std::wstring_view name, const VARIANT* arguments, uint32_t count, IHostElement* element);
    HRESULT OnResultPointedAt(std::span<const VARIANT> arguments, IHostElement& element, IBrowserService& browser);
    HRESULT OnResultMouseUp(const VARIANT* arguments, uint32_t count, IHostElement& element);
    HRESULT OpenReportOfResult(const VARIANT& pageKey, IHostElement& element);
    static HRESULT GetAnchor(const VARIANT& pointerOffset, IHostElement& element, IBrowserService& browser,
                             RECT& anchor);
    void ShowPane(const AnnotationResult& result, const RECT& anchor, bool rightToLeft);
    bool IsPaneOpen();
    void ClosePane(bool scrolled);
    std::optional<std::wstring> GetUrlOfResult(PageKey key, std::wstring_view elementId);
    HRESULT OpenFullReport(const std::wstring& url);
    HMODULE GetResourceModule();
    void SetOpenPane(PageKey key, std::wstring elementId);
    void ForgetOpenPane();

    // Set by Init, and never changed.
    InstanceId m_instance = kNoInstance;
    RefPtr<IHostCallbackService> m_callbacks;

    qzCriticalSection m_lock; // guards all that follows

    RefPtr<ISiteRatingProvider> m_provider;
    RefPtr<IBrowserService> m_browser;
    RefPtr<IPopupHostService> m_popupHost;
    uint32_t m_callbackCookie = 0; // 0 while not registered
    qzModuleHolder m_urlMon;

    std::map<PageKey, PagePtr> m_pages;
    std::map<RequestId, RequestPtr> m_requests;
    std::vector<uint32_t> m_timers; // those that have run included
    bool m_listRefused = false;
    bool m_watchResults = false;
    bool m_repliedRightToLeft = false; // what the last complete reply to a collection message said

    RefPtr<CStatusPanePopupWindow> m_pane;
    PageKey m_openPaneKey = kNoPage;
    std::wstring m_openPaneElement;
};

} // namespace hexpane
