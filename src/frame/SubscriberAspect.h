#pragma once

#include "frame/ObjectBase.h"

#include <hexpane/Plugin.h>

namespace hexpane {

// One subscription. It never changes, so it needs no lock.
class CSubscriberAspect final : public CObject<ISubscriberAspect> {
public:
    CSubscriberAspect(const GUID& eventId, ISubscriber* target, EventHandler handler, InstanceId instance,
                      uint32_t priority);

    HRESULT GetInstanceId(InstanceId* instance) override;
    HRESULT GetEventId(GUID* eventId) override;
    bool IsEqual(IEventAspect* other) override;
    HRESULT GetPriority(uint32_t* priority) override;
    HRESULT GetHandler(ISubscriber** target, EventHandler* handler) override;
    bool IsSameHandler(ISubscriberAspect* other) override;

private:
    void* FindInterface(const GUID& iid) override;

    const InstanceId m_instance;
    const GUID m_eventId;
    const uint32_t m_priority;
    const RefPtr<ISubscriber> m_target;
    const EventHandler m_handler;
};

} // namespace hexpane
