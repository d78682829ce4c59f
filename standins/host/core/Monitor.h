#pragma once

#include <windows.h>

#include <cstdint>

namespace hexpane::standin {

// How long the host waits for something that should happen at once, on a busy machine.
inline constexpr DWORD kHostPatience = 30'000;

// A re-entrant lock, held with std::scoped_lock, under which a thread can wait for another's change.
class Monitor {
public:
    Monitor() { InitializeCriticalSection(&m_section); }
    ~Monitor() { DeleteCriticalSection(&m_section); }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    void lock() { EnterCriticalSection(&m_section); }
    void unlock() { LeaveCriticalSection(&m_section); }

    void NotifyAll() { WakeAllConditionVariable(&m_changed); }

    // The caller holds the lock exactly once. False when the time ran out.
    template <class Condition>
    bool Wait(DWORD milliseconds, Condition condition)
    {
        const uint64_t deadline = GetTickCount64() + milliseconds;
        while (!condition()) {
            const uint64_t now = GetTickCount64();
            if (now >= deadline)
                return false;
            SleepConditionVariableCS(&m_changed, &m_section, static_cast<DWORD>(deadline - now));
        }
        return true;
    }

private:
    CRITICAL_SECTION m_section;
    CONDITION_VARIABLE m_changed{};
};

} // namespace hexpane::standin
