#pragma once

#include "standins/host/core/CallbackService.h"
#include "standins/host/core/HostSettings.h"
#include "standins/host/core/Tab.h"

#include <map>
#include <memory>

namespace hexpane::standin {

// The host, for the tests and for the host program. Any thread may use it.
//
//     const auto host = MakeObject<Host>(BrowserKind::Chrome);
//     host->Settings().Install();
//     LoadedModule module(*host);    // or initialise a plug-in object or an instance with it
//     Tab& tab = module.OpenTab(1);  // without the DLL: host->OpenTab(1)
//     tab.Navigate(Frame::Top(L"http://a.test/"));
//     tab.Statuses().WaitForFlagged(StatusType::Safety, StatusSource::SafetyRating);
class Host final : public CObject<IPluginHost> {
public:
    explicit Host(BrowserKind kind = BrowserKind::FirstDom);

    HostSettings& Settings() const { return *m_settings; }
    EventBroker& Broker() const { return *m_broker; }
    BrowserHelper& Helper() const { return *m_helper; }
    CallbackService& Callbacks() const { return *m_callbacks; }

    // Replaces a process-wide service; null withholds it.
    void SetService(const GUID& id, IObjectBase* service) { m_services.Set(id, service); }

    // One of the host's own, or one that a plug-in has registered. Null when there is none.
    template <class Interface>
    RefPtr<Interface> Service() const
    {
        RefPtr<Interface> service;
        m_services.Find(Interface::kIid, service.PutVoid());
        return service;
    }

    // Gives the tab with that id, new if need be, without telling the plug-ins. It lives until it is closed.
    Tab& OpenTab(InstanceId id);
    void CloseTab(InstanceId id);

    HRESULT RegisterService(const GUID& serviceId, IObjectBase* service) override;
    HRESULT QueryInstanceService(InstanceId instance, const GUID& serviceId, void** service) override;
    HRESULT QueryService(const GUID& serviceId, void** service) override;
    // This host gives no cookies.
    HRESULT UnregisterServiceByCookie(uint32_t, const GUID&, IObjectBase*) override { return E_INVALIDARG; }
    HRESULT UnregisterService(const GUID& serviceId, IObjectBase* service) override;

private:
    const BrowserKind m_kind;
    const RefPtr<HostSettings> m_settings = MakeObject<HostSettings>(m_kind);
    const RefPtr<EventBroker> m_broker = MakeObject<EventBroker>();
    const RefPtr<BrowserHelper> m_helper = MakeObject<BrowserHelper>();
    const RefPtr<CallbackService> m_callbacks = MakeObject<CallbackService>();
    ServiceTable m_services;

    CriticalSection m_lock;
    std::map<InstanceId, std::unique_ptr<Tab>> m_tabs;
};

} // namespace hexpane::standin
