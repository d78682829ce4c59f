/*
 * Follows one browser instance from page to page, asks the provider to rate its URLs and publishes
 * the result to the host. A top-level navigation raises m_page and clears the levels; a URL event
 * then starts a look-up that carries the page number, and the answer brings that number back, so a
 * late one can be told from a current one. Handlers and answers may overlap, so page, levels and
 * pending request change under m_lock, which the same thread may take again in nested calls.
 * Annotations and form protection are reset along with the page.
 */
#include "ratings/instance/WGInstance.h"

#include "base/diagnostics/Trace.h"
#include "base/platform/Errors.h"
#include "frame/HostAccess.h"
#include "frame/SiteStatus.h"
#include "ratings/instance/EventReading.h"

namespace hexpane {
namespace {

HRESULT GetRatingProviderService(RefPtr<ISiteRatingProvider>& provider, IPluginHost* host)
{
    return QueryHostService(provider, host);
}

// Fails only when the status cannot be made.
HRESULT SetStatus(ISiteStatusService& service, StatusType type, StatusSource source, StatusLevel level, uint8_t flag,
                  IStatusDetail* detail)
{
    RefPtr<ISiteStatus> status;
    if (const HRESULT result = CSiteStatus::Create(type, source, level, flag, detail, status.Put()); FAILED(result))
        return result;
    // A refusal is only logged. The caller sees success, so the business status still goes out
    // after a refused safety status.
    if (const HRESULT result = service.SetStatus(status.Get()); FAILED(result))
        Trace(Severity::Error, L"The host refused the status of type {}: {}", type, Hex(result));
    return S_OK;
}

} // namespace

// The cast matters because the result is an untyped pointer: it must point at the IRatingCallback
// part of the object, for both ids.
void* CWGInstance::FindInterface(const GUID& iid)
{
    return iid == kObjectBaseIid || iid == IRatingCallback::kIid ? static_cast<IRatingCallback*>(this) : nullptr;
}

HRESULT CWGInstance::Initialize(InstanceId instance)
{
    m_instance = instance;
    return Guarded(OnException{E_OUTOFMEMORY, E_UNEXPECTED}, [&] {
        if (const HRESULT result = ConnectToHost(); FAILED(result)) {
            Trace(Severity::Error, L"Cannot set up the ratings of instance {}: {}", instance, Hex(result));
            return result;
        }
        const HRESULT subscribed = SubscriberInitialize();
        if (FAILED(subscribed))
            return subscribed;

        ReadSkipFlag();
        PublishSiteStatus({}, RatingState::Awaited);

        const auto formProtection = MakeObject<PIIHelper>();
        {
            // Events are already subscribed, so a navigation can raise m_page at this point.
            // Telling the page and storing the helper under one lock leaves no gap in which the
            // helper would miss the new number.
            const qzScopedLock lock(m_lock);
            formProtection->OnNewPage(m_page);
            m_formProtection = formProtection;
        }
        // Pages are rated all the same when their forms cannot be protected.
        formProtection->Init(instance);
        return subscribed;
    });
}

// What an earlier call obtained is kept, so a repeated call asks only for what is lacking. The
// pointer decides, not the code: a success that brought no object still ends the set-up.
HRESULT CWGInstance::ConnectToHost()
{
    if (const HRESULT result = m_provider ? S_OK : GetRatingProviderService(m_provider, ProcessHost()); !m_provider)
        return AsFailure(result);
    if (const HRESULT result = m_siteStatus ? S_OK : QuerySiteStatusService(m_siteStatus, m_instance); !m_siteStatus)
        return AsFailure(result);
    return m_annotations ? S_OK : CSearchAnnotationMgr::Create(m_instance, m_annotations.Put());
}

HRESULT CWGInstance::SubscriberInitialize()
{
    static constexpr Subscription kSubscriptions[] = {
        {IFrameNavigateCompleteEvent::kIid, HandlerOf<CWGInstance, &CWGInstance::OnFrameNavigateComplete>},
        {INavigateCompleteEvent::kIid, HandlerOf<CWGInstance, &CWGInstance::OnNavigateComplete>},
        {IUrlEvent::kIid, HandlerOf<CWGInstance, &CWGInstance::OnUrlEvent>},
        {IDocumentCompleteEvent::kIid, HandlerOf<CWGInstance, &CWGInstance::OnDocumentComplete>},
        {IBeginNavigationEvent::kIid, HandlerOf<CWGInstance, &CWGInstance::OnBeginNavigation>},
    };
    return m_subscriptions.Subscribe(L"CWGInstance::SubscriberInitialize", this, m_instance, kSubscriptions, kPriority);
}

// When the service or the flag cannot be read, the flag counts as unset and URL events are rated.
void CWGInstance::ReadSkipFlag()
{
    RefPtr<IHostSettingsService> settings;
    GetSettingsService(settings, ProcessHost());
    uint8_t flag = 0;
    m_skipUrlEvent = settings && SUCCEEDED(settings->GetInstanceFlag(m_instance, &flag)) && flag != 0;
}

HRESULT CWGInstance::Uninitialize()
{
    // A rating may be on its way in, so members are taken away under the lock and shut down outside it.
    const auto take = [this](auto& member) {
        // The returned pointer outlives the lock, so even a member that is merely dropped is
        // released after the lock is free.
        const qzScopedLock lock(m_lock);
        return std::move(member);
    };

    Guarded([&] {
        // Events are cut off first, so that no handler starts new work on members that are about
        // to go.
        m_subscriptions.Unsubscribe();
        if (const auto annotations = take(m_annotations))
            annotations->Uninit();
        take(m_siteStatus);
        // Has to come before the provider is taken, since without a provider nothing is cancelled.
        CancelPageRating();
        take(m_provider);
        if (const auto formProtection = take(m_formProtection))
            formProtection->Uninit();
    });
    return S_OK;
}

HRESULT CWGInstance::OnBeginNavigation(IObjectBase* object)
{
    // Before Initialize has stored the helper, and after Uninitialize has taken it, the event is
    // passed over with success.
    const auto formProtection = Hold(m_formProtection);
    return formProtection ? formProtection->OnBeginNavigation(object) : S_OK;
}

// Only a top-level navigation begins a new page. One in a sub-frame keeps the page number and the
// levels and touches just the annotation state, and an event whose flag cannot be read changes
// nothing.
HRESULT CWGInstance::OnFrameNavigateComplete(IObjectBase* object)
{
    const auto event = Query<IFrameNavigateCompleteEvent>(object);
    const auto topLevel = event ? ReadTopLevelFlag(*event) : std::nullopt;
    if (!topLevel)
        return S_OK;

    if (!*topLevel) {
        ResetAnnotationPageState();
        if (ReadFrameKey(*event))
            CountFrameNavigation();
        return S_OK;
    }

    Guarded([&] {
        ResetPageStatus();
        if (const auto url = GetBrowserKind() == BrowserKind::SecondDom ? ReadUrl(*event) : std::nullopt)
            m_lastFrameUrl = url->View();
    });
    return S_OK;
}

HRESULT CWGInstance::OnUrlEvent(IObjectBase* object)
{
    const auto event = Query<IUrlEvent>(object);
    // The flag is optional, and comparing it with true turns away an unreadable flag as well as a
    // sub-frame.
    if (!event || ReadTopLevelFlag(*event) != true)
        return S_OK;

    if (const auto url = ReadUrl(*event)) {
        // The skip flag suppresses the rating only; the annotation state is reset either way.
        if (!m_skipUrlEvent)
            Guarded([&] { RateUrl(url->Get()); });
        ResetAnnotationPageState();
    }
    return S_OK;
}

void CWGInstance::RateUrl(const wchar_t* url)
{
    // A URL without a host name leaves m_ratingRequested as it was and does not cancel a look-up
    // under way.
    if (!GetUrlHostName(url))
        return;
    m_ratingRequested = true;
    if (const HRESULT result = StartPageRatingLookup(url); FAILED(result))
        Trace(Severity::Error, L"Cannot ask for the rating of {}: {}", url, Hex(result));
}

HRESULT CWGInstance::StartPageRatingLookup(const wchar_t* url)
{
    // Held across the request, so that an answer on another thread waits in ForgetRequest until
    // the id is stored. Otherwise the id would be written after it was forgotten, and a later
    // cancel would use a finished request.
    const qzScopedLock lock(m_lock);
    const auto provider = m_provider;
    if (!provider)
        return E_FAIL;

    // When a page shows a second URL, a slow answer for the first must not replace a quick one for the second.
    CancelPageRating();
    provider->SetInstanceUrl(m_instance, url);
    const HRESULT result = provider->GetRatingAsync(m_instance, url, this, 0, m_page, &m_pendingRequest);
    return result == kRatingUnderWay ? S_OK : result;
}

void CWGInstance::CancelPageRating()
{
    const qzScopedLock lock(m_lock);
    // The id is cleared as it is handed over, so a second call does not cancel the same request
    // again.
    if (m_provider && m_pendingRequest != kNoRatingRequest)
        m_provider->CancelRequest(std::exchange(m_pendingRequest, kNoRatingRequest), m_instance);
}

// Without a usable rating the levels stay as they are, Neutral after a reset, but the host still
// hears that the answer has come. The form protection gets the page number too and judges for
// itself whether the rating counts.
HRESULT CWGInstance::OnRatingsComplete(IRatingCollection* ratings, HRESULT result, uint64_t, uint64_t pageNumber)
{
    const auto page = static_cast<PageNumber>(pageNumber);
    Guarded([&] {
        ForgetRequest(page);
        if (uint32_t count = 0; SUCCEEDED(result) && ratings && SUCCEEDED(ratings->GetCount(&count)) && count > 0)
            StoreRating(*ratings, page);
        else
            Trace(Severity::Warning, L"Page {} of instance {} has no rating: {}", page, m_instance, Hex(result));

        RepublishSiteStatus(RatingState::Answered);
        if (const auto formProtection = Hold(m_formProtection))
            formProtection->OnRatingResult(ratings, page);
    });
    return S_OK;
}

// A restarted service may give an answered request's id to another requester, whom the next page must not cancel.
void CWGInstance::ForgetRequest(PageNumber page)
{
    const qzScopedLock lock(m_lock);
    // An answer for page 4 that arrives during page 5 must leave the id alone, because it then
    // belongs to page 5's request.
    if (page == m_page)
        m_pendingRequest = kNoRatingRequest;
}

void CWGInstance::StoreRating(IRatingCollection& ratings, PageNumber page)
{
    const qzScopedLock lock(m_lock);
    // Checked under the lock that also covers the store below, so the page cannot change between
    // the two.
    if (page != m_page) {
        Trace(Severity::Information, L"The rating of page {} has come during page {}", page, m_page);
        return;
    }

    SafetyRating safety = SafetyRating::Untested;
    BusinessRating business = BusinessRating::Untested;
    RefPtr<IThreatInfo> threats;
    RefPtr<IShoppingInfo> shopping;
    // Only the first entry is used. If it cannot be read, the levels stay untouched.
    if (const HRESULT result = ratings.GetAt(0, &safety, &business, threats.Put(), shopping.Put()); FAILED(result)) {
        Trace(Severity::Error, L"Cannot read the page's rating: {}", Hex(result));
        return;
    }
    m_levels = ComputeSiteStatusLevels(safety, business, threats.Get(), shopping.Get());

    if (Bstr site; m_provider && SUCCEEDED(ratings.GetSite(0, site.Put())) && !site.IsNull()) {
        if (const HRESULT result = m_provider->SetInstanceText(m_instance, site.Get()); FAILED(result))
            Trace(Severity::Error, L"Cannot tell the provider the rated site: {}", Hex(result));
    }
}

void CWGInstance::ResetPageStatus()
{
    {
        const qzScopedLock lock(m_lock);
        m_ratingRequested = false;
        m_levels = {};
        // The old request is cancelled while its id is still the pending one. The provider's URL
        // and text are then emptied, so they do not describe the page that was left.
        CancelPageRating();
        if (m_provider) {
            m_provider->SetInstanceUrl(m_instance, L"");
            m_provider->SetInstanceText(m_instance, L"");
        }
        // Stops the timers of the page that is left, cancels its look-ups and lets go of its documents.
        if (m_annotations)
            m_annotations->ResetAllPages(false);
        m_subFrameSeen = false;
        // Cancelling may come too late to stop an answer. If the request carried 7 and the page is
        // now 8, StoreRating drops it.
        ++m_page;
        if (m_formProtection)
            m_formProtection->OnNewPage(m_page);
    }
    RepublishSiteStatus(RatingState::Awaited);
}

// The host is called under the lock, or one page's levels could reach it after the next page has begun. A host that
// navigates from inside that call still overtakes it, and is then told again, which makes the last word the right one.
void CWGInstance::RepublishSiteStatus(RatingState state)
{
    const qzScopedLock lock(m_lock);
    m_ratingState = state;
    ++m_publications;

    // Say the count has just become 6. The loop notes 6 and publishes; if the host navigates
    // inside that call, the nested call makes it 7 and publishes the new page. Back here 6 differs
    // from 7, so the current levels are sent once more and the loop ends.
    for (uint64_t published = 0; published != m_publications;) {
        published = m_publications;
        // The levels are copied because a nested navigation overwrites m_levels while the host is
        // still being called. A failure ends the loop, as when Uninitialize has taken the service.
        if (const SiteStatusLevels levels = m_levels; FAILED(PublishSiteStatus(levels, m_ratingState)))
            break;
    }
}

// Safety goes first, and the business status is not sent when the safety status cannot be made.
// Both carry the same state flag.
HRESULT CWGInstance::PublishSiteStatus(const SiteStatusLevels& levels, RatingState state)
{
    const auto service = Hold(m_siteStatus);
    if (!service)
        return E_FAIL;

    const auto flag = static_cast<uint8_t>(state);
    const HRESULT result =
        SetStatus(*service, StatusType::Safety, StatusSource::SafetyRating, levels.safety, flag, levels.threats.Get());
    if (FAILED(result))
        return result;
    return SetStatus(*service, StatusType::Business, StatusSource::BusinessRating, levels.business, flag,
                     levels.shopping.Get());
}

} // namespace hexpane
