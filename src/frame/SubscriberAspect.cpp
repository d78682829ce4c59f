#include "frame/SubscriberAspect.h"

#include "base/diagnostics/Trace.h"
#include "frame/OutParameter.h"

namespace hexpane {

CSubscriberAspect::CSubscriberAspect(const GUID& eventId, ISubscriber* target, EventHandler handler,
                                     InstanceId instance, uint32_t priority)
    : m_instance(instance), m_eventId(eventId), m_priority(priority), m_target(target), m_handler(handler)
{}

HRESULT CSubscriberAspect::GetInstanceId(InstanceId* instance)
{
    return CopyOut(m_instance, instance);
}

HRESULT CSubscriberAspect::GetEventId(GUID* eventId)
{
    return CopyOut(m_eventId, eventId);
}

bool CSubscriberAspect::IsEqual(IEventAspect* other)
{
    InstanceId instance = kNoInstance;
    GUID eventId{};
    return other && SUCCEEDED(other->GetInstanceId(&instance)) && instance == m_instance &&
           SUCCEEDED(other->GetEventId(&eventId)) && eventId == m_eventId;
}

HRESULT CSubscriberAspect::GetPriority(uint32_t* priority)
{
    return CopyOut(m_priority, priority);
}

HRESULT CSubscriberAspect::GetHandler(ISubscriber** target, EventHandler* handler)
{
    if (!m_target || !m_handler) {
        Trace(Severity::Error, L"The subscription to {} has no handler", m_eventId);
        return E_FAIL;
    }
    const HRESULT result = CopyOut(m_handler, handler);
    return FAILED(result) ? result : CopyOut(m_target, target);
}

bool CSubscriberAspect::IsSameHandler(ISubscriberAspect* other)
{
    RefPtr<ISubscriber> target;
    EventHandler handler = nullptr;
    return other && SUCCEEDED(other->GetHandler(target.Put(), &handler)) && target == m_target &&
           handler == m_handler && IsEqual(other);
}

void* CSubscriberAspect::FindInterface(const GUID& iid)
{
    return iid == IEventAspect::kIid ? static_cast<IEventAspect*>(this) : CObject::FindInterface(iid);
}

} // namespace hexpane
