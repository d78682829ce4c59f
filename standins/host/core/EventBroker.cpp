/*
 * Keeps the subscriptions of all attached lists and calls the handlers that match an instance and
 * an event. Attaching reads a list once into flat entries, so later changes to the list have no
 * effect here. Firing works on a copy of the entries, with no lock held during the handlers, so
 * these may attach or detach. A handler detached meanwhile can still be called by the round under
 * way.
 */
#include "standins/host/core/EventBroker.h"

#include "base/diagnostics/Guard.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace hexpane::standin {
namespace {

// It is all or nothing: one failing call discards the entries read so far, so a list is never
// attached in part.
std::optional<std::vector<EventBroker::Subscription>> Read(IPublisher& list)
{
    uint32_t count = 0;
    if (FAILED(list.GetCount(&count)))
        return std::nullopt;

    std::vector<EventBroker::Subscription> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        EventBroker::Subscription& entry = entries[i];
        RefPtr<ISubscriberAspect> aspect;
        if (FAILED(list.GetAt(i, aspect.Put())) || FAILED(aspect->GetInstanceId(&entry.instance)) ||
            FAILED(aspect->GetEventId(&entry.event)) || FAILED(aspect->GetPriority(&entry.priority)) ||
            FAILED(aspect->GetHandler(entry.target.Put(), &entry.handler)))
            return std::nullopt;
        // Marks where the entry came from, for Detach to find it, and keeps the list alive as long
        // as it is attached.
        entry.list = &list;
    }
    return entries;
}

} // namespace

HRESULT EventBroker::Fire(InstanceId instance, const GUID& eventId, IObjectBase* event)
{
    // Sorted by falling priority, with equal ones in the order of attaching. Priorities 1, 5 and 5
    // run as second, third, first.
    std::multimap<uint32_t, Subscription, std::greater<>> due;
    for (const Subscription& entry : Subscriptions(instance)) {
        if (entry.event == eventId)
            due.emplace(entry.priority, entry);
    }

    HRESULT first = S_OK;
    for (const auto& [priority, entry] : due) {
        const HRESULT result = entry.handler(entry.target.Get(), event);
        // A failure doesn't stop the round. Success codes other than S_OK count too: S_OK, S_FALSE
        // and E_FAIL in turn give S_FALSE.
        if (first == S_OK)
            first = result;
    }
    return first;
}

std::vector<EventBroker::Subscription> EventBroker::Subscriptions(InstanceId instance) const
{
    std::vector<Subscription> found;
    const std::scoped_lock lock(m_lock);
    std::ranges::copy_if(m_subscriptions, std::back_inserter(found),
                         [&](const Subscription& entry) { return entry.instance == instance; });
    return found;
}

HRESULT EventBroker::Attach(IPublisher* subscriptions)
{
    if (!subscriptions)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        // Read before the lock is taken, since this calls into the list's own code.
        const auto entries = Read(*subscriptions);
        const std::scoped_lock lock(m_lock);
        // Checked under the same lock as the insertion, so two threads can't both attach one list.
        if (!entries || IsAttached(subscriptions))
            return E_FAIL;
        m_subscriptions.insert(m_subscriptions.end(), entries->begin(), entries->end());
        return S_OK;
    });
}

HRESULT EventBroker::Detach(IPublisher* subscriptions)
{
    // The list holds the targets too, so nothing has its last Release under the lock.
    const RefPtr<IPublisher> list = subscriptions;
    const std::scoped_lock lock(m_lock);
    return std::erase_if(m_subscriptions, [&](const Subscription& entry) { return entry.list == list; }) ? S_OK
                                                                                                         : E_FAIL;
}

// The caller must hold the lock. A list is known only by its entries, so one without any doesn't
// count as attached.
bool EventBroker::IsAttached(IPublisher* list) const
{
    return std::ranges::any_of(m_subscriptions, [&](const Subscription& entry) { return entry.list.Get() == list; });
}

} // namespace hexpane::standin
