/*
 * Answers service queries at two levels: process-wide ones from a table that starts with the
 * host's own services and that plug-ins can add to, and per-instance ones by passing them to the
 * tab with that id. The map that owns the tabs is guarded by m_lock.
 */
#include "standins/host/core/Host.h"

#include "base/diagnostics/Guard.h"

#include <mutex>

namespace hexpane::standin {

Host::Host(BrowserKind kind) : m_kind(kind)
{
    SetService(IHostSettingsService::kIid, m_settings.Get());
    SetService(IEventBrokerService::kIid, m_broker.Get());
    SetService(IBrowserHelperService::kIid, m_helper.Get());
    SetService(IHostCallbackService::kIid, m_callbacks.Get());
}

Tab& Host::OpenTab(InstanceId id)
{
    const std::scoped_lock lock(m_lock);
    if (!m_tabs.contains(id))
        m_tabs.emplace(id, std::make_unique<Tab>(id, m_kind, m_broker, m_helper));
    return *m_tabs.at(id);
}

void Host::CloseTab(InstanceId id)
{
    // The tab leaves the map under the lock but is closed and destroyed after it, so objects
    // released by that do not run their code while the host is locked. An unknown id does nothing.
    std::unique_lock lock(m_lock);
    const auto closed = m_tabs.extract(id);
    lock.unlock();
    if (closed)
        closed.mapped()->Close();
}

HRESULT Host::RegisterService(const GUID& serviceId, IObjectBase* service)
{
    return Guarded(E_OUTOFMEMORY, [&] { return m_services.Add(serviceId, service); });
}

HRESULT Host::QueryInstanceService(InstanceId instance, const GUID& serviceId, void** service)
{
    if (!service)
        return E_INVALIDARG;
    *service = nullptr;
    // Held through the tab's own lookup, so that CloseTab cannot destroy the tab meanwhile.
    const std::scoped_lock lock(m_lock);
    const auto tab = m_tabs.find(instance);
    return tab == m_tabs.end() ? E_INVALIDARG : tab->second->QueryService(serviceId, service);
}

HRESULT Host::QueryService(const GUID& serviceId, void** service)
{
    return m_services.Find(serviceId, service);
}

HRESULT Host::UnregisterService(const GUID& serviceId, IObjectBase* service)
{
    return m_services.Remove(serviceId, service);
}

} // namespace hexpane::standin
