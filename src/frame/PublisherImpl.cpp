#include "frame/PublisherImpl.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Errors.h"
#include "frame/HostAccess.h"
#include "frame/OutParameter.h"
#include "frame/SubscriberAspect.h"

#include <algorithm>
#include <mutex>

namespace hexpane {

HRESULT CPublisherImpl::CreateInstance(RefPtr<CPublisherImpl>& list, ISubscriber* target, InstanceId instance)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        list = MakeObject<CPublisherImpl>(target, instance);
        return S_OK;
    });
}

HRESULT CPublisherImpl::Add(const GUID& eventId, EventHandler handler, uint32_t priority)
{
    if (!m_target) {
        Trace(Severity::Error, L"The subscriber list has no target");
        return E_FAIL;
    }
    return Guarded(E_OUTOFMEMORY, [&] {
        return AddAspect(MakeObject<CSubscriberAspect>(eventId, m_target.Get(), handler, m_instance, priority).Get());
    });
}

HRESULT CPublisherImpl::AddAspect(ISubscriberAspect* aspect)
{
    if (!aspect) {
        Trace(Severity::Error, L"No subscription to add");
        return E_FAIL;
    }

    return Guarded(E_FAIL, [&] {
        const std::scoped_lock lock(m_lock);
        GUID eventId{};
        InstanceId instance = kNoInstance;
        aspect->GetEventId(&eventId);
        aspect->GetInstanceId(&instance);
        Trace(Severity::Information, L"Subscribing to {} for instance {}", eventId, instance);

        if (std::ranges::find(m_entries, aspect, &RefPtr<ISubscriberAspect>::Get) != m_entries.end()) {
            Trace(Severity::Error, L"That subscription is in the list already");
            return E_FAIL;
        }
        m_entries.emplace_back(aspect);
        return S_OK;
    });
}

void CPublisherImpl::Clear()
{
    const std::scoped_lock lock(m_lock);
    m_entries.clear();
}

HRESULT CPublisherImpl::Register(IPluginHost* host)
{
    if (!host) {
        Trace(Severity::Error, L"No host to register with");
        return E_INVALIDARG;
    }
    if (uint32_t count = 0; FAILED(GetCount(&count)) || count == 0) {
        Trace(Severity::Error, L"No subscriptions to register");
        return E_FAIL;
    }
    return CallBroker(host, &IEventBrokerService::Attach);
}

HRESULT CPublisherImpl::Unregister(IPluginHost* host)
{
    return host ? CallBroker(host, &IEventBrokerService::Detach) : E_FAIL;
}

HRESULT CPublisherImpl::GetCount(uint32_t* count)
{
    const std::scoped_lock lock(m_lock);
    return CopyOut(static_cast<uint32_t>(m_entries.size()), count);
}

HRESULT CPublisherImpl::GetAt(uint32_t index, ISubscriberAspect** aspect)
{
    const std::scoped_lock lock(m_lock);
    if (index >= m_entries.size()) {
        Trace(Severity::Error, L"No subscription {} among {}", index, m_entries.size());
        return E_FAIL;
    }
    return CopyOut(m_entries[index], aspect);
}

HRESULT CPublisherImpl::CallBroker(IPluginHost* host, HRESULT (IEventBrokerService::*operation)(IPublisher*))
{
    RefPtr<IEventBrokerService> broker;
    const HRESULT result = GetEventBrokerService(broker, host);
    if (!broker) {
        Trace(Severity::Error, L"The host has no event broker: {}", Hex(result));
        return AsFailure(result);
    }
    return (*broker.*operation)(this);
}

} // namespace hexpane
