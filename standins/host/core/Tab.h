#pragma once

#include "standins/host/core/BrowserHelper.h"
#include "standins/host/core/BrowserService.h"
#include "standins/host/core/Document.h"
#include "standins/host/core/EventBroker.h"
#include "standins/host/core/Events.h"
#include "standins/host/core/PopupHost.h"
#include "standins/host/core/ServiceTable.h"
#include "standins/host/core/SiteStatusService.h"

namespace hexpane::standin {

// One browser instance: its services, and its events. Whichever thread fires them is the browser's thread.
class Tab {
public:
    Tab(InstanceId id, BrowserKind kind, RefPtr<EventBroker> broker, RefPtr<BrowserHelper> helper);

    InstanceId Id() const { return m_id; }
    SiteStatusService& Statuses() const { return *m_statuses; }
    BrowserService& Browser() const { return *m_browser; }
    PageDataService& PageData() const { return *m_pageData; }
    PopupHost& Popups() const { return *m_popups; }

    // Replaces one of the instance's services; null withholds it.
    void SetService(const GUID& id, IObjectBase* service) { m_services.Set(id, service); }
    HRESULT QueryService(const GUID& id, void** service) const { return m_services.Find(id, service); }

    // Each gives the first result of a handler that is not S_OK.
    HRESULT Fire(const GUID& eventId, IObjectBase* event) const { return m_broker->Fire(m_id, eventId, event); }
    HRESULT BeginNavigation(const std::wstring& url) const;
    // A top-level frame's document becomes the browser's.
    HRESULT FrameNavigateComplete(const Frame& frame) const;
    HRESULT UrlEvent(const Frame& frame) const;
    HRESULT NavigateComplete(const Frame& frame) const;
    HRESULT DocumentComplete(const Frame& frame, bool* collectionRequested = nullptr) const;
    HRESULT ScriptMessage(const std::wstring& name, const std::wstring& text, RefPtr<IHostDocument> frame,
                          uint32_t frameIndex = 0) const;
    HRESULT AnalysisDone(const std::wstring& url) const;
    HRESULT EndPage(const std::wstring& url) const;

    // A frame's events before DocumentComplete, in their order; only the top level has BeginNavigation.
    void Navigate(const Frame& frame) const;
    void ReportForms(const FormFields& forms) const { m_helper->ReportForms(m_id, forms); }

    // Withdraws the services and lets go of all that came from the module.
    void Close();

private:
    template <class Event, class... Arguments>
    HRESULT FireNew(Arguments&&... arguments) const;

    const InstanceId m_id;
    const RefPtr<EventBroker> m_broker;
    const RefPtr<BrowserHelper> m_helper;
    const RefPtr<SiteStatusService> m_statuses = MakeObject<SiteStatusService>();
    const RefPtr<BrowserService> m_browser = MakeObject<BrowserService>();
    const RefPtr<PageDataService> m_pageData = MakeObject<PageDataService>();
    const RefPtr<PopupHost> m_popups = MakeObject<PopupHost>();
    ServiceTable m_services;
};

} // namespace hexpane::standin
