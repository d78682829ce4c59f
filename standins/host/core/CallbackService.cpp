/*
 * Holds posts and timers in one queue, sorted by due time, until somebody runs them for an
 * instance. A client registers an instance, gets a cookie and uses it for all further calls; each
 * queued entry remembers both. Entries leave the queue by being moved to a separate list, so
 * callbacks are run and released without the lock. New entries wake the waiting threads and then
 * inform the listener.
 */
#include "standins/host/core/CallbackService.h"

#include "base/diagnostics/Guard.h"
#include "frame/OutParameter.h"

#include <algorithm>
#include <mutex>

namespace hexpane::standin {

// Moves the matching entries out in queue order. Splicing relinks the list nodes, so it neither
// allocates nor copies or releases a callback. Unregister calls this with the lock already held,
// so the monitor must let a thread enter twice.
template <class Predicate>
CallbackService::Queue CallbackService::Extract(Predicate matches)
{
    Queue extracted;
    const std::scoped_lock lock(m_monitor);
    for (auto next = m_queue.begin(); next != m_queue.end();) {
        // The iterator moves on before the splice, because afterwards the entry belongs to the
        // other list and its successor would be found there.
        if (const auto entry = next++; matches(*entry))
            extracted.splice(extracted.end(), m_queue, entry);
    }
    return extracted;
}

bool CallbackService::IsRegistered(InstanceId instance) const
{
    const std::scoped_lock lock(m_monitor);
    return std::ranges::any_of(m_registrations, [&](const auto& entry) { return entry.second == instance; });
}

std::vector<CallbackService::Call> CallbackService::Pending(InstanceId instance) const
{
    std::vector<Call> calls;
    const std::scoped_lock lock(m_monitor);
    for (const Entry& entry : m_queue) {
        if (entry.instance == instance)
            calls.push_back(entry.call);
    }
    return calls;
}

bool CallbackService::WaitForPending(InstanceId instance, DWORD milliseconds) const
{
    const std::scoped_lock lock(m_monitor);
    return m_monitor.Wait(milliseconds, [&] { return First(instance) != m_queue.end(); });
}

DWORD CallbackService::TimeUntilDue(InstanceId instance) const
{
    const std::scoped_lock lock(m_monitor);
    const auto first = First(instance);
    if (first == m_queue.end())
        return INFINITE;
    const uint64_t now = GetTickCount64();
    // The times are unsigned, so they are compared before subtracting. Due at 1500 with now at
    // 1200 gives 300; due at 1000 gives 0 and not a huge number.
    return first->dueAt > now ? static_cast<DWORD>(first->dueAt - now) : 0;
}

bool CallbackService::RunNext(InstanceId instance)
{
    bool found = false;
    // The flag lets only the first match through, and it is set only once the instance matches.
    // With entries for the instances 7, 8 and 8, running 8 takes the second and leaves the third.
    const Queue taken =
        Extract([&](const Entry& entry) { return entry.instance == instance && !std::exchange(found, true); });
    // The entry is already out of the queue and the lock is free, so the callback may post, set
    // timers or unregister.
    for (const Entry& entry : taken)
        entry.callback->OnPosted(entry.call.code, entry.call.id);
    return found;
}

HRESULT CallbackService::Register(InstanceId instance, uint32_t* cookie)
{
    if (!cookie)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        const std::scoped_lock lock(m_monitor);
        // Cookies and entry numbers share one counter that is raised before use: the first
        // Register gives 1 and a post after it takes 2. An instance may hold several cookies.
        m_registrations[++m_lastNumber] = instance;
        return CopyOut(m_lastNumber, cookie);
    });
}

HRESULT CallbackService::Unregister(uint32_t cookie)
{
    // Declared before the lock and so destroyed after it, which keeps the callbacks' last Release
    // outside.
    Queue dropped;
    const std::scoped_lock lock(m_monitor);
    dropped = Extract([&](const Entry& entry) { return entry.cookie == cookie; });
    return m_registrations.erase(cookie) ? S_OK : E_INVALIDARG;
}

HRESULT CallbackService::Post(uint32_t cookie, IHostCallback* callback, uint32_t code, uint64_t id, uint8_t flag)
{
    // Enqueue insists on a place for the number, but a post's caller never learns it. A post
    // leaves the queue only by being run or through Unregister.
    uint32_t unused = 0;
    return Enqueue(cookie, callback, {code, id, flag, std::nullopt}, &unused);
}

HRESULT CallbackService::SetTimer(uint32_t cookie, IHostCallback* callback, uint32_t code, uint64_t id,
                                  uint32_t delayMs, uint32_t* timer)
{
    return Enqueue(cookie, callback, {code, id, 0, delayMs}, timer);
}

HRESULT CallbackService::KillTimer(uint32_t cookie, uint32_t timer)
{
    // A timer that has already run or never existed is no error. Both numbers must match, so one
    // client can't stop another's timer.
    Extract([&](const Entry& entry) { return entry.cookie == cookie && entry.number == timer; });
    return S_OK;
}

HRESULT CallbackService::Enqueue(uint32_t cookie, IHostCallback* callback, const Call& call, uint32_t* number)
{
    if (!callback || !number)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        {
            const std::scoped_lock lock(m_monitor);
            const auto registration = m_registrations.find(cookie);
            if (registration == m_registrations.end())
                return E_INVALIDARG;

            const uint64_t dueAt = GetTickCount64() + call.delayMs.value_or(0);
            // Goes before the first entry that is strictly later, so calls due at the same time
            // stay in order. With entries due at 100 and 250, a new one for 100 lands between
            // them.
            const auto later = std::ranges::find_if(m_queue, [&](const Entry& entry) { return entry.dueAt > dueAt; });
            m_queue.insert(later, {call, callback, registration->second, cookie, ++m_lastNumber, dueAt});
            *number = m_lastNumber;
            m_monitor.NotifyAll();
        }
        // Called after the inner block has released the lock, so the listener may query the
        // service or run calls.
        if (m_listener)
            m_listener();
        return S_OK;
    });
}

// Since the queue is sorted, the first match is also the earliest due. The caller must hold the
// lock while it uses the iterator.
CallbackService::Queue::const_iterator CallbackService::First(InstanceId instance) const
{
    return std::ranges::find(m_queue, instance, &Entry::instance);
}

} // namespace hexpane::standin
