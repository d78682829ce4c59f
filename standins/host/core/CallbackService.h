#pragma once

#include "frame/ObjectBase.h"
#include "standins/host/core/Monitor.h"

#include <hexpane/Browser.h>

#include <functional>
#include <list>
#include <map>
#include <optional>
#include <vector>

namespace hexpane::standin {

// Keeps posts and timers until the thread of their browser instance asks for them to be run.
class CallbackService final : public CObject<IHostCallbackService> {
public:
    struct Call {
        uint32_t code = 0;
        uint64_t id = 0;
        uint8_t flag = 0;                // of a post
        std::optional<uint32_t> delayMs; // of a timer

        friend bool operator==(const Call&, const Call&) = default;
    };

    // Called on the caller's thread after each post and each new timer. Set it before the service is in use.
    void SetListener(std::function<void()> listener) { m_listener = std::move(listener); }

    bool IsRegistered(InstanceId instance) const;
    // In the order in which they are due.
    std::vector<Call> Pending(InstanceId instance) const;
    // Waits until a call is pending, due or not.
    bool WaitForPending(InstanceId instance, DWORD milliseconds = kHostPatience) const;
    // INFINITE when none is pending.
    DWORD TimeUntilDue(InstanceId instance) const;

    // Runs the first pending call on this thread, without waiting for its timer. False when there is none.
    bool RunNext(InstanceId instance);

    HRESULT Register(InstanceId instance, uint32_t* cookie) override;
    HRESULT Unregister(uint32_t cookie) override;
    HRESULT Post(uint32_t cookie, IHostCallback* callback, uint32_t code, uint64_t id, uint8_t flag) override;
    HRESULT SetTimer(uint32_t cookie, IHostCallback* callback, uint32_t code, uint64_t id, uint32_t delayMs,
                     uint32_t* timer) override;
    HRESULT KillTimer(uint32_t cookie, uint32_t timer) override;

private:
    struct Entry {
        Call call;
        RefPtr<IHostCallback> callback;
        InstanceId instance;
        uint32_t cookie;
        uint32_t number;
        uint64_t dueAt;
    };
    using Queue = std::list<Entry>;

    HRESULT Enqueue(uint32_t cookie, IHostCallback* callback, const Call& call, uint32_t* number);
    Queue::const_iterator First(InstanceId instance) const;
    // The caller drops what it gets after leaving the lock.
    template <class Predicate>
    Queue Extract(Predicate matches);

    std::function<void()> m_listener;
    mutable Monitor m_monitor;
    std::map<uint32_t, InstanceId> m_registrations;
    Queue m_queue; // by due time
    uint32_t m_lastNumber = 0;
};

} // namespace hexpane::standin
