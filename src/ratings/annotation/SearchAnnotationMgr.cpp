#include "ratings/annotation/SearchAnnotationMgr.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Errors.h"
#include "frame/HostAccess.h"
#include "ratings/pane/StatusPanePopupWindow.h"

namespace hexpane {
namespace {

HRESULT Failed(const wchar_t* step, HRESULT result)
{
    Trace(Severity::Error, L"Search annotation cannot get {}: {}", step, Hex(result));
    return AsFailure(result);
}

} // namespace

CSearchAnnotationMgr::CSearchAnnotationMgr() = default;
CSearchAnnotationMgr::~CSearchAnnotationMgr() = default;

HRESULT CSearchAnnotationMgr::Create(InstanceId instance, CSearchAnnotationMgr** manager)
{
    if (!manager)
        return E_INVALIDARG;
    *manager = nullptr;

    return Guarded(E_OUTOFMEMORY, [&] {
        RefPtr made(new CSearchAnnotationMgr);
        const HRESULT result = made->Init(instance);
        if (SUCCEEDED(result))
            *manager = made.Detach();
        return result;
    });
}

HRESULT CSearchAnnotationMgr::Init(InstanceId instance)
{
    const qzScopedLock lock(m_lock);
    IPluginHost* host = ProcessHost();
    if (!host)
        return Failed(L"the host", E_FAIL);

    if (const HRESULT result = ConnectToHost(*host, instance); FAILED(result))
        return result;
    m_pane = MakeObject<CStatusPanePopupWindow>();
    if (const HRESULT result = m_pane->InitStates(GetResourceModule()); FAILED(result))
        return Failed(L"the pane's states", result);
    if (const HRESULT result = RegisterForCallbacks(*host, instance); FAILED(result))
        return result;

    m_urlMon.Reset(LoadSystemLibrary(L"UrlMon.dll"));
    m_instance = instance;
    return S_OK;
}

HRESULT CSearchAnnotationMgr::ConnectToHost(IPluginHost& host, InstanceId instance)
{
    HRESULT result = QueryHostService(m_provider, &host);
    if (!m_provider)
        return Failed(L"the rating provider", result);

    result = QueryBrowserService(m_browser, &host, instance);
    if (FAILED(result))
        return Failed(L"the browser service", result);

    result = QueryInstanceService(m_popupHost, &host, instance);
    if (!m_popupHost) {
        Failed(L"the popup host", result);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CSearchAnnotationMgr::RegisterForCallbacks(IPluginHost& host, InstanceId instance)
{
    HRESULT result = QueryHostService(m_callbacks, &host);
    if (!m_callbacks)
        return Failed(L"the callback service", result);

    uint32_t cookie = 0;
    result = m_callbacks->Register(instance, &cookie);
    if (FAILED(result))
        return Failed(L"a callback registration", result);
    m_callbackCookie = cookie;
    return S_OK;
}

void CSearchAnnotationMgr::Uninit()
{
    const RefPtr self(this);
    const qzScopedLock lock(m_lock);
    ResetAllPages(true);
    // A request holds its document, which may hold the manager as its event sink.
    ClearRequests();
    m_urlMon.Reset();

    if (const auto pane = std::move(m_pane))
        pane->Close(0, 0);
    m_browser.Reset();
    m_popupHost.Reset();

    if (const uint32_t cookie = std::exchange(m_callbackCookie, 0))
        m_callbacks->Unregister(cookie);
    if (const auto provider = std::move(m_provider); provider && m_instance != kNoInstance)
        provider->CancelRequestsOf(m_instance);
}

BrowserKind CSearchAnnotationMgr::GetBrowserKind()
{
    return GetHostBrowserKind();
}

bool CSearchAnnotationMgr::UsesMessages()
{
    return GetBrowserKind() == BrowserKind::Chrome;
}

RefPtr<IBrowserService> CSearchAnnotationMgr::GetBrowser()
{
    const qzScopedLock lock(m_lock);
    return m_browser;
}

BrowserType CSearchAnnotationMgr::GetBrowserType()
{
    const auto browser = GetBrowser();
    BrowserType type = BrowserType::Unknown;
    return browser && SUCCEEDED(browser->GetBrowserType(&type)) ? type : BrowserType::Unknown;
}

bool CSearchAnnotationMgr::GetWatchResults()
{
    const qzScopedLock lock(m_lock);
    return m_watchResults;
}

void CSearchAnnotationMgr::SetWatchResults(bool watch)
{
    const qzScopedLock lock(m_lock);
    m_watchResults = watch;
}

CSearchAnnotationMgr::PagePtr CSearchAnnotationMgr::FindPage(PageKey key)
{
    const qzScopedLock lock(m_lock);
    const auto found = m_pages.find(key);
    return found != m_pages.end() ? found->second : nullptr;
}

CSearchAnnotationMgr::PagePtr CSearchAnnotationMgr::CreatePageState(PageKey key, IAnnotationData& entry,
                                                                    IHostDocument& document, bool rightToLeft)
{
    const qzScopedLock lock(m_lock);
    PagePtr page = FindPage(key);
    if (!page) {
        page = std::make_shared<AnnotationPageState>();
        m_pages.emplace(key, page);
    } else if (page->entry) {
        // Its answer would be taken for that of the new list.
        CancelLookup(*page);
    }

    *page = {};
    page->entry = &entry;
    page->document = &document;
    page->rightToLeft = rightToLeft;
    return page;
}

void CSearchAnnotationMgr::CancelLookup(const AnnotationPageState& page)
{
    if (m_provider && page.ratingRequest)
        m_provider->CancelRequest(*page.ratingRequest, m_instance);
}

void CSearchAnnotationMgr::ResetAllPages(bool all)
{
    ResetPages(all, std::nullopt);
}

// Leaves the sub-frames of the spared page alone.
void CSearchAnnotationMgr::ResetPages(bool all, std::optional<PageNumber> spared)
{
    const RefPtr self(this);
    const qzScopedLock lock(m_lock);
    ResetTimersAndPane();

    // The next state is looked up afresh each time, since releasing a document calls out.
    for (auto next = m_pages.begin(); next != m_pages.end();) {
        const auto [key, page] = *next;
        if (key == kTopLevelPage || page->pageNumber != spared) {
            if (all || key != kTopLevelPage)
                m_pages.erase(next);
            CancelLookup(*page);
            *page = {};
        }
        next = m_pages.upper_bound(key);
    }
}

void CSearchAnnotationMgr::ResetPage(PageKey key)
{
    const RefPtr self(this);
    const qzScopedLock lock(m_lock);
    ResetTimersAndPane();

    const PagePtr page = FindPage(key);
    if (!page) {
        Trace(Severity::Information, L"Page {} has no state to reset", key);
        return;
    }
    CancelLookup(*page);
    *page = {};
}

void CSearchAnnotationMgr::ResetFor(PageKey key, std::optional<PageNumber> spared)
{
    if (key == kTopLevelPage)
        ResetPages(false, spared);
    else
        ResetPage(key);
}

void CSearchAnnotationMgr::ResetTimersAndPane()
{
    m_listRefused = false;
    KillAllTimers();
    ForgetOpenPane();
    if (m_pane)
        m_pane->SetListener(nullptr);
    ClosePane(false);
}

void CSearchAnnotationMgr::ClearRequests()
{
    decltype(m_requests) dropped;
    const qzScopedLock lock(m_lock);
    dropped.swap(m_requests);
}

void CSearchAnnotationMgr::KillAllTimers()
{
    const qzScopedLock lock(m_lock);
    for (const uint32_t timer : std::exchange(m_timers, {})) {
        if (m_callbackCookie)
            m_callbacks->KillTimer(m_callbackCookie, timer);
        else
            Trace(Severity::Error, L"Cannot stop timer {} without a callback registration", timer);
    }
}

void CSearchAnnotationMgr::HideStatusPane()
{
    const RefPtr self(this);
    const qzScopedLock lock(m_lock);
    if (const auto pane = m_pane; pane && pane->IsOpen()) {
        pane->Close(0, 0);
        pane->SetListener(nullptr);
    }
}

} // namespace hexpane
