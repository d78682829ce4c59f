#include "frame/SubscriberBase.h"

#include "base/diagnostics/Trace.h"
#include "frame/HostAccess.h"

namespace hexpane {
namespace {

void TracePublisherFailure(const wchar_t* label, const GUID& eventId, HRESULT result)
{
    Trace(Severity::Error, L"{} CPublisherImpl::Add() EventId:  FAILED. hr : {} {}", label, eventId, Hex(result));
}

} // namespace

HRESULT CPublisherHolder::Subscribe(const wchar_t* label, ISubscriber* target, InstanceId instance,
                                    std::span<const Subscription> subscriptions, uint32_t priority)
{
    if (m_list)
        return E_FAIL;

    HRESULT result = CPublisherImpl::CreateInstance(m_list, target, instance);
    if (FAILED(result)) {
        Trace(Severity::Error, L"{} CPublisherImpl::CreateInstance() FAILED. hr : {}", label, Hex(result));
        return result;
    }

    for (const auto& [eventId, handler] : subscriptions) {
        result = m_list->Add(eventId, handler, priority);
        if (FAILED(result)) {
            TracePublisherFailure(label, eventId, result);
            return result;
        }
    }

    result = m_list->Register(ProcessHost());
    if (FAILED(result))
        Trace(Severity::Error, L"{} CPublisherImpl::Register() FAILED. hr : {}", label, Hex(result));
    return result;
}

void CPublisherHolder::Unsubscribe()
{
    if (const RefPtr<CPublisherImpl> list = std::move(m_list))
        list->Unregister(ProcessHost());
}

} // namespace hexpane
