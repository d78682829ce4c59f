#pragma once

#include "base/platform/CriticalSection.h"
#include "frame/ObjectBase.h"

#include <hexpane/Host.h>

#include <vector>

namespace hexpane::standin {

class EventBroker final : public CObject<IEventBrokerService> {
public:
    struct Subscription {
        InstanceId instance = kNoInstance;
        GUID event{};
        uint32_t priority = 0;
        RefPtr<ISubscriber> target;
        EventHandler handler = nullptr;
        RefPtr<IPublisher> list;
    };

    // Calls the handlers on this thread, the highest priority first. Gives the first result that is not S_OK.
    HRESULT Fire(InstanceId instance, const GUID& eventId, IObjectBase* event);

    // In the order in which they were attached.
    std::vector<Subscription> Subscriptions(InstanceId instance) const;

    HRESULT Attach(IPublisher* subscriptions) override; // E_FAIL for a list that is attached already
    HRESULT Detach(IPublisher* subscriptions) override; // E_FAIL for one that is not

private:
    bool IsAttached(IPublisher* list) const;

    mutable CriticalSection m_lock;
    std::vector<Subscription> m_subscriptions;
};

} // namespace hexpane::standin
