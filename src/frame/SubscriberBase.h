#pragma once

#include "base/diagnostics/Guard.h"
#include "frame/PublisherImpl.h"

#include <span>

namespace hexpane {

// How a plug-in drives its object for one browser instance.
struct IPluginInstance {
    virtual ~IPluginInstance() = default;

    virtual HRESULT Initialize(InstanceId instance) = 0; // only S_OK is success
    virtual HRESULT Uninitialize() = 0;                  // follows a failed Initialize too
};

struct Subscription {
    GUID eventId;
    EventHandler handler;
};

// Turns a method into an event handler that lets no exception out: HandlerOf<CFoo, &CFoo::OnEndPage>.
template <class Subscriber, HRESULT (Subscriber::*Method)(IObjectBase* event)>
HRESULT HandlerOf(ISubscriber* target, IObjectBase* event)
{
    return Guarded(OnException{E_OUTOFMEMORY, E_UNEXPECTED},
                   [&] { return (static_cast<Subscriber*>(target)->*Method)(event); });
}

// Keeps a subscriber's list while the host's event broker has it.
class CPublisherHolder {
public:
    // Makes the list and registers it with the process's host. The label names the subscriber in traces.
    // E_FAIL when a list is held already. After any other failure the list is held until Unsubscribe.
    HRESULT Subscribe(const wchar_t* label, ISubscriber* target, InstanceId instance,
                      std::span<const Subscription> subscriptions, uint32_t priority);
    void Unsubscribe();

    bool HasList() const { return static_cast<bool>(m_list); }

private:
    RefPtr<CPublisherImpl> m_list;
};

// The base of a plug-in's object for one browser instance, which may extend ISubscriber and implement further
// interfaces.
template <std::derived_from<ISubscriber> Primary = ISubscriber, class... Others>
class CSubscriberBase : public CObject<Primary, Others...>, public IPluginInstance {
public:
    HRESULT Reserved3() override { return S_OK; }
    void Destroy() override { delete this; }

protected:
    CPublisherHolder m_subscriptions;
};

} // namespace hexpane
