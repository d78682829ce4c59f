/*
 * Turns the engine's answers about one tab into the site status that the host shows. An answer
 * goes through TakeAnswer, which drops it if its cookie names another page than the frame table
 * does, marks its frame done, and hands the verdict by way of a table to UpdateSiteStatus, which
 * refuses a level below the one already sent. The page object, the services, the frame table and
 * the level are shared by the browser's thread and the answering threads under m_lock. Several
 * methods take that lock again while a caller holds it, so it has to stay recursive.
 */
#include "phishing/engine/ZPEXInstance.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/Errors.h"
#include "base/text/NullableText.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "frame/HostAccess.h"
#include "frame/SiteStatus.h"

#include <hexpane/Ratings.h>

#include <mutex>

// The instance's life, and the way from an answer to a site status. The way from an event to a request is in
// ZPEXInstanceEvents.cpp.
namespace hexpane {
namespace {

constexpr uint32_t kSubscriptionPriority = 400;

struct VerdictStatus {
    Verdict verdict;
    StatusLevel level;
    EngineStatusCode code;
};

// Undecided shares the status of SuspectedPhishing, and a verdict without a row sends no status at
// all.
constexpr VerdictStatus kVerdictStatuses[] = {
    {Verdict::Trusted, StatusLevel::Neutral, EngineStatusCode::Trusted},
    {Verdict::NotPhishing, StatusLevel::Neutral, EngineStatusCode::NotPhishing},
    {Verdict::SuspectedPhishing, StatusLevel::Unsafe, EngineStatusCode::SuspectedPhishing},
    {Verdict::Undecided, StatusLevel::Unsafe, EngineStatusCode::SuspectedPhishing},
    {Verdict::XssAttack, StatusLevel::Unsafe, EngineStatusCode::XssAttack},
    {Verdict::KnownPhishing, StatusLevel::KnownPhishing, EngineStatusCode::KnownPhishing},
};

// A result that will not tell its verdict counts as Undecided, which the table above turns into an
// Unsafe level.
Verdict VerdictOf(IZPEXScanResult& result)
{
    Verdict verdict{};
    return SUCCEEDED(result.GetVerdict(&verdict)) ? verdict : Verdict::Undecided;
}

void LogServerQuery(IZPEXScanResult& result)
{
    Bstr url;
    if (FAILED(result.GetServerQueryURL(url.Put())) || url.IsEmpty()) {
        Trace(Severity::Error, L"The result does not say what the server was asked about");
        return;
    }
    // Only KnownPhishing has a code of its own here. A SuspectedPhishing answer from the server is
    // logged as Plain.
    const bool phishing = VerdictOf(result) == Verdict::KnownPhishing;
    CZPEXEngineHost::LogSiteEvent(url.View(), phishing ? SiteEvent::KnownPhishing : SiteEvent::Plain);
}

} // namespace

// The object base can be reached through more than one interface of this class. Naming one of them
// in the cast gives each query for the base the same pointer, by which objects are compared.
void* CZPEXInstance::FindInterface(const GUID& iid)
{
    return iid == kObjectBaseIid ? static_cast<IZPEXScanSink*>(this) : CSubscriberBase::FindInterface(iid);
}

HRESULT CZPEXInstance::Initialize(InstanceId instance)
{
    m_instance = instance;
    // With a list already in place the subscription is skipped and only the service is fetched
    // anew. Any result but S_OK ends the call, even another success code.
    if (!m_subscriptions.HasList()) {
        if (const HRESULT result = SubscriberInitialize(instance); result != S_OK) {
            Trace(Severity::Error, L"Instance {} cannot subscribe to browser events: {}", instance, Hex(result));
            return result;
        }
    }

    RefPtr<ISiteStatusService> service;
    // A missing service is traced but fails nothing: the instance stays subscribed, and handlers
    // that use ActivePageObject report it as inactive.
    if (const HRESULT result = QuerySiteStatusService(service, instance); !service)
        Trace(Severity::Error, L"Instance {} has no site-status service: {}", instance, Hex(result));

    const std::scoped_lock lock(m_lock);
    m_statusService = std::move(service);
    // Reset before the call below, which would otherwise measure Neutral against a level left from
    // earlier use.
    m_currentLevel = StatusLevel::Neutral;
    UpdateSiteStatus(StatusLevel::Neutral, EngineStatusCode::PageBegun, false);
    return S_OK;
}

HRESULT CZPEXInstance::SubscriberInitialize(InstanceId instance)
{
    using Self = CZPEXInstance;
    // An event reaches its handler only through a row here, which pairs the interface's id with
    // the member function.
    static constexpr Subscription kSubscriptions[] = {
        {IBeginNavigationEvent::kIid, HandlerOf<Self, &Self::OnBeginNavigation>},
        {IEndPageEvent::kIid, HandlerOf<Self, &Self::OnEndPage>},
        {IFrameNavigateCompleteEvent::kIid, HandlerOf<Self, &Self::OnFrameNavigateComplete>},
        {INavigateCompleteEvent::kIid, HandlerOf<Self, &Self::OnNavigateComplete>},
        {IDocumentCompleteEvent::kIid, HandlerOf<Self, &Self::OnDocumentComplete>},
        {IAnalysisDoneEvent::kIid, HandlerOf<Self, &Self::OnAnalysisDone>},
        {IScriptMessageEvent::kIid, HandlerOf<Self, &Self::OnScriptMessage>},
    };
    return m_subscriptions.Subscribe(L"CZPEXInstance", this, instance, kSubscriptions, kSubscriptionPriority);
}

HRESULT CZPEXInstance::SetEngineHost(CZPEXEngineHost* engineHost)
{
    if (!engineHost)
        return E_INVALIDARG;

    RefPtr<IZPEXControl> control;
    RefPtr<IZPEXPage> page;
    HRESULT result = engineHost->GetControl(control.Put());
    if (SUCCEEDED(result))
        result = control->CreatePage(page.Put());
    // The pointer is tested, not the result, so a success that brings no page is also turned into
    // a failure. The host is stored even then, with a null page.
    if (!page) {
        Trace(Severity::Error, L"Instance {} gets no page object: {}", m_instance, Hex(result));
        result = AsFailure(result);
    }

    // What was held goes after the lock: the last reference to the engine waits for its threads.
    RefPtr<CZPEXEngineHost> host = engineHost;
    // The two locals were declared before the lock, so they are destroyed after it. Moving the
    // lock above them would release the old objects while it is held.
    const std::scoped_lock lock(m_lock);
    std::swap(m_engineHost, host);
    std::swap(m_page, page);
    return result;
}

HRESULT CZPEXInstance::Uninitialize()
{
    // Both the releases and the broker may wait for a thread that needs the lock.
    RefPtr<IZPEXPage> page;
    RefPtr<ISiteStatusService> statusService;
    RefPtr<IBrowserHelperService> browserHelper;
    {
        // Once this block ends, ActivePageObject gives null and an answer still on its way finds
        // no service to send a status to, even before the subscriptions are gone.
        const std::scoped_lock lock(m_lock);
        m_frames.Reset();
        std::swap(m_page, page);
        std::swap(m_statusService, statusService);
        std::swap(m_browserHelper, browserHelper);
    }
    m_subscriptions.Unsubscribe();
    return S_OK;
}

void CZPEXInstance::OnScanError(RequestId id, ScanError code, const wchar_t* text)
{
    Trace(Severity::Error, L"Request {} ended with error {}: {}", Hex(id), code, text ? text : L"null");
}

void CZPEXInstance::OnURLResult(RequestId id, IZPEXScanResult* result)
{
    Guarded([&] { TakeAnswer(FrameCookie::FromRequestId(id), FrameCheck::Url, result); });
}

void CZPEXInstance::OnPageResult(RequestId id, IZPEXScanResult* result)
{
    // An id of 0 names no page to compare, so such an answer skips the test for a page that was
    // left.
    const auto cookie = id == 0 ? std::nullopt : std::optional(FrameCookie::FromRequestId(id));
    Guarded([&] { TakeAnswer(cookie, FrameCheck::Page, result); });
}

// An answer without a cookie is taken for the current page, and for none of its frames.
void CZPEXInstance::TakeAnswer(std::optional<FrameCookie> cookie, FrameCheck check, IZPEXScanResult* result)
{
    {
        const std::scoped_lock lock(m_lock);
        // If the tab has gone from page 7 to page 8, an answer with a cookie for page 7 stops here
        // and changes neither frames nor status.
        if (cookie && cookie->page != m_frames.Page()) {
            Trace(Severity::Information, L"Dropping an answer to page {} on page {}", cookie->page, m_frames.Page());
            return;
        }

        // The frame is marked before the verdict is applied, so that the status sent below already
        // says whether this answer completed the page. A null result still marks its frame, but
        // sends no status.
        if (cookie)
            MarkFrameDone(*cookie, check);
        else
            CheckPageCompletion();
        if (!result)
            return;
        ApplyScanVerdict(VerdictOf(*result));
        if (!m_engineHost)
            return;
    }
    // Logged after the lock is let go, so that writing the log holds up no event or other answer.
    if (result->WasServerQueried())
        LogServerQuery(*result);
}

// Serves frames for which no request goes out. A frame that the table does not know is passed
// over.
void CZPEXInstance::FinishFrame(FrameKey frame, FrameCheck check)
{
    const std::scoped_lock lock(m_lock);
    if (const std::optional<FrameCookie> cookie = m_frames.GetFrameCookie(frame))
        MarkFrameDone(*cookie, check);
}

// A cookie without a frame has no state to set and only has completion looked at again. A frame
// whose URL check never began is traced and left alone, whichever check is meant, and a second
// answer to the same check changes nothing.
void CZPEXInstance::MarkFrameDone(FrameCookie cookie, FrameCheck check)
{
    const std::scoped_lock lock(m_lock);
    if (cookie.frame == FrameCookie::kNoFrame) {
        CheckPageCompletion();
    } else if (m_frames.GetFrameState(cookie, FrameCheck::Url) == CheckState::None) {
        Trace(Severity::Warning, L"Frame {} of page {} is not being checked", cookie.frame, cookie.page);
    } else if (m_frames.GetFrameState(cookie, check) != CheckState::Done) {
        m_frames.SetFrameState(cookie, check, CheckState::Done);
        CheckPageCompletion();
    }
}

// This and the next two need the lock held.
void CZPEXInstance::CheckPageCompletion()
{
    // Only the top-level document's frame counts; other frames may still be waiting. An answer
    // that comes before the document has loaded finds m_pagePending false, so a later one has to
    // complete the page.
    if (m_pagePending && m_topCookie && m_frames.IsAnswered(*m_topCookie)) {
        m_pageComplete = true;
        m_pagePending = false;
    }
}

void CZPEXInstance::ApplyScanVerdict(Verdict verdict)
{
    for (const VerdictStatus& status : kVerdictStatuses) {
        if (status.verdict == verdict)
            UpdateSiteStatus(status.level, status.code, m_pageComplete);
    }
}

// Needs the lock held. An equal level is sent again, so that a new detail or the completed page
// still reaches the host; after Unsafe, a Neutral is held back and S_OK returned.
HRESULT CZPEXInstance::UpdateSiteStatus(StatusLevel level, EngineStatusCode code, bool pageComplete)
{
    // This reference keeps the service alive if the host, from inside the call, makes this thread
    // clear m_statusService.
    const RefPtr<ISiteStatusService> service = m_statusService;
    if (!service) {
        Trace(Severity::Error, L"Instance {} has no site-status service", m_instance);
        return E_FAIL;
    }
    if (level < m_currentLevel) {
        Trace(Severity::Information, L"Level {} is not sent after level {}", level, m_currentLevel);
        return S_OK;
    }

    // A warning without its detail is better than none.
    const auto detail = Guarded(nullptr, [&] { return MakeObject<CStatusDetail>(static_cast<uint32_t>(code)); });
    RefPtr<ISiteStatus> status;
    HRESULT result = CSiteStatus::Create(StatusType::Safety, StatusSource::PhishingEngine, level, pageComplete,
                                         detail.Get(), status.Put());
    const PageId page = m_frames.Page();
    if (SUCCEEDED(result))
        result = service->SetStatus(status.Get());

    // A failed send leaves m_currentLevel as it was, so a level that the host never got holds back
    // no later one.
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot send level {} for instance {}: {}", level, m_instance, Hex(result));
    else if (page == m_frames.Page()) // The host may have left the page from inside the call, for its warning.
        m_currentLevel = std::max(m_currentLevel, level);
    return result;
}

// The host pointer is copied under the lock and asked outside it. Without a host only the password
// is taken out of the URL.
std::wstring CZPEXInstance::TracedUrl(Severity severity, const wchar_t* url) const
{
    if (!IsTracing(severity))
        return {};
    RefPtr<CZPEXEngineHost> engineHost;
    {
        const std::scoped_lock lock(m_lock);
        engineHost = m_engineHost;
    }
    const std::wstring_view text = NullableText(url);
    return engineHost ? engineHost->ShownUrl(text) : Guarded(std::wstring(), [&] { return UrlWithoutPassword(text); });
}

RefPtr<IZPEXPage> CZPEXInstance::PageObject() const
{
    const std::scoped_lock lock(m_lock);
    return m_page;
}

// Stricter than PageObject: without a status service a verdict could not be shown, so no page is
// given.
RefPtr<IZPEXPage> CZPEXInstance::ActivePageObject() const
{
    const std::scoped_lock lock(m_lock);
    if (m_statusService && m_page)
        return m_page;
    Trace(Severity::Error, L"Instance {} is not active", m_instance);
    return nullptr;
}

RefPtr<ISiteStatusService> CZPEXInstance::StatusService() const
{
    const std::scoped_lock lock(m_lock);
    return m_statusService;
}

RefPtr<IBrowserHelperService> CZPEXInstance::BrowserHelper()
{
    const std::scoped_lock lock(m_lock);
    // Fetched at first use and kept until Uninitialize. A failed query leaves it null, and the
    // next call tries again.
    if (!m_browserHelper)
        QueryBrowserHelperService(m_browserHelper, ProcessHost());
    return m_browserHelper;
}

PageId CZPEXInstance::CurrentPage() const
{
    const std::scoped_lock lock(m_lock);
    return m_frames.Page();
}

// Whether the other plug-in's rating of the page counts phishing threats.
std::optional<bool> CZPEXInstance::IsServerLookupRequested() const
{
    const RefPtr<ISiteStatusService> service = StatusService();
    RefPtr<ISiteStatus> rating;
    RefPtr<IStatusDetail> detail;
    uint32_t phishingCount = 0;

    // An unreadable rating gives nothing, whereas a successful call without a rating, or a detail
    // without threat counts, leaves the count at 0 and gives false. OnAnalysisDone depends on the
    // difference.
    HRESULT result =
        service ? service->GetStatus(StatusType::Safety, StatusSource::SafetyRating, rating.Put()) : E_FAIL;
    if (SUCCEEDED(result) && rating)
        result = rating->GetDetail(detail.Put());
    if (const auto threats = Query<IThreatInfo>(detail); SUCCEEDED(result) && threats)
        result = threats->GetPhishingCount(&phishingCount);

    if (FAILED(result)) {
        Trace(Severity::Warning, L"Cannot read the rating of instance {}: {}", m_instance, Hex(result));
        return std::nullopt;
    }
    return phishingCount != 0;
}

std::optional<StatusLevel> CZPEXInstance::GetCurrentStatusLevel() const
{
    const RefPtr<ISiteStatusService> service = StatusService();
    RefPtr<ISiteStatus> status;
    StatusLevel level{};
    // Asks for the current safety status without naming a source, so the level need not be one
    // that this instance sent.
    if (service && SUCCEEDED(service->GetCurrentStatus(StatusType::Safety, status.Put())) && status &&
        SUCCEEDED(status->GetLevel(&level)))
        return level;
    Trace(Severity::Error, L"Cannot read the site status of instance {}", m_instance);
    return std::nullopt;
}

} // namespace hexpane
