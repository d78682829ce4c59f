/*
 * Plays one browser tab: offers its services to the plug-ins and fires page events in its name.
 * The event methods build an event object and pass it to Fire under the id of its interface, and
 * Navigate strings several of them together in a fixed order. The browser's document follows the
 * top-level frame until Close drops it.
 */
#include "standins/host/core/Tab.h"

namespace hexpane::standin {

Tab::Tab(InstanceId id, BrowserKind kind, RefPtr<EventBroker> broker, RefPtr<BrowserHelper> helper)
    : m_id(id), m_broker(std::move(broker)), m_helper(std::move(helper))
{
    // This host's three browsers have the types that are numbered like their kinds.
    m_browser->traits.type = static_cast<BrowserType>(kind);

    SetService(ISiteStatusService::kIid, m_statuses.Get());
    SetService(IBrowserService::kIid, m_browser.Get());
    SetService(IPageDataService::kIid, m_pageData.Get());
    SetService(IPopupHostService::kIid, m_popups.Get());
}

template <class Event, class... Arguments>
HRESULT Tab::FireNew(Arguments&&... arguments) const
{
    // The temporary keeps the event alive until Fire has returned.
    return Fire(Event::kIid, MakeObject<Event>(std::forward<Arguments>(arguments)...).Get());
}

HRESULT Tab::BeginNavigation(const std::wstring& url) const
{
    return FireNew<PageEvent<IBeginNavigationEvent>>(url);
}

HRESULT Tab::FrameNavigateComplete(const Frame& frame) const
{
    // Set before the event is fired, so that a handler which asks the browser finds the new
    // document. Subframes leave it alone.
    if (frame.topLevel)
        m_browser->SetDocument(frame.document);
    return FireNew<FrameNavigateCompleteEvent>(frame);
}

HRESULT Tab::UrlEvent(const Frame& frame) const
{
    return FireNew<FrameEvent<IUrlEvent>>(frame);
}

HRESULT Tab::NavigateComplete(const Frame& frame) const
{
    return FireNew<FrameEvent<INavigateCompleteEvent>>(frame);
}

HRESULT Tab::DocumentComplete(const Frame& frame, bool* collectionRequested) const
{
    // Held here instead of going through FireNew, because the event is read again after Fire. The
    // caller may pass null when the answer does not matter.
    const auto event = MakeObject<FrameEvent<IDocumentCompleteEvent>>(frame);
    const HRESULT result = Fire(IDocumentCompleteEvent::kIid, event.Get());
    if (collectionRequested)
        *collectionRequested = event->IsCollectionRequested();
    return result;
}

HRESULT Tab::ScriptMessage(const std::wstring& name, const std::wstring& text, RefPtr<IHostDocument> frame,
                           uint32_t frameIndex) const
{
    return FireNew<ScriptMessageEvent>(name, text, std::move(frame), frameIndex);
}

HRESULT Tab::AnalysisDone(const std::wstring& url) const
{
    return FireNew<PageEvent<IAnalysisDoneEvent>>(url);
}

HRESULT Tab::EndPage(const std::wstring& url) const
{
    return FireNew<PageEvent<IEndPageEvent>>(url);
}

void Tab::Navigate(const Frame& frame) const
{
    // A subframe skips this event and starts with FrameNavigateComplete. The results are dropped,
    // so a failure does not keep the later events from being fired. DocumentComplete is not among
    // them; the caller fires it separately.
    if (frame.topLevel)
        BeginNavigation(frame.url);
    FrameNavigateComplete(frame);
    UrlEvent(frame);
    NavigateComplete(frame);
}

void Tab::Close()
{
    // The services go first, so that later queries no longer find them. Others may still hold
    // references to them, so they are emptied as well: otherwise they would keep the module's
    // statuses and the document alive.
    m_services.Clear();
    m_statuses->ReleaseStatuses();
    m_browser->SetDocument(nullptr);
    m_pageData->Hold(nullptr);
}

} // namespace hexpane::standin
