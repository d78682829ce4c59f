#pragma once

#include "base/platform/CriticalSection.h"
#include "frame/ObjectBase.h"

#include <hexpane/Host.h>

#include <vector>

namespace hexpane {

// A subscriber's list of subscriptions. It holds the subscriber, which therefore lives while the broker has the list.
class CPublisherImpl final : public CObject<IPublisher> {
public:
    static HRESULT CreateInstance(RefPtr<CPublisherImpl>& list, ISubscriber* target, InstanceId instance);

    CPublisherImpl(ISubscriber* target, InstanceId instance) : m_target(target), m_instance(instance) {}

    HRESULT Add(const GUID& eventId, EventHandler handler, uint32_t priority);
    HRESULT AddAspect(ISubscriberAspect* aspect);
    void Clear();

    // Hand the list to the host's event broker, and take it back.
    HRESULT Register(IPluginHost* host);
    HRESULT Unregister(IPluginHost* host);

    HRESULT GetCount(uint32_t* count) override;
    HRESULT GetAt(uint32_t index, ISubscriberAspect** aspect) override;

private:
    void FinalRelease() override { Clear(); }
    HRESULT CallBroker(IPluginHost* host, HRESULT (IEventBrokerService::*operation)(IPublisher*));

    const RefPtr<ISubscriber> m_target;
    const InstanceId m_instance;
    CriticalSection m_lock;
    std::vector<RefPtr<ISubscriberAspect>> m_entries;
};

} // namespace hexpane
