#pragma once

#include "base/platform/Cancellation.h"

#include <atomic>
#include <cstdint>

namespace hexpane {

// Tells other threads that a section of the configuration has been read, or that it never will be.
// Once either is so, no question costs a kernel call.
class SectionEvent {
public:
    SectionEvent() = default;
    ~SectionEvent() { CloseEvent(); }
    SectionEvent(const SectionEvent&) = delete;
    SectionEvent& operator=(const SectionEvent&) = delete;

    // Without it, a wait does not wait.
    bool Create();

    // Of these two, the first to be called holds.
    void SetLoaded() { Settle(State::Loaded); }
    void Abandon() { Settle(State::Abandoned); }

    bool IsLoaded() const { return m_state == State::Loaded; }
    bool IsAbandoned() const { return m_state == State::Abandoned; }

    // Whether the section has been read. Pumps window messages while it waits. The stop event may be null.
    bool Wait(WaitHandle stopEvent, uint32_t milliseconds) const
    {
        if (m_state == State::Pending && !WaitForEvent(stopEvent, milliseconds))
            return false;
        return IsLoaded();
    }

private:
    enum class State { Pending, Loaded, Abandoned };

    void Settle(State state)
    {
        if (State expected = State::Pending; m_state.compare_exchange_strong(expected, state))
            SignalEvent();
    }

    void SignalEvent();
    bool WaitForEvent(WaitHandle stopEvent, uint32_t milliseconds) const;
    void CloseEvent();

    std::atomic<State> m_state{State::Pending};
    [[maybe_unused]] WaitHandle m_event = nullptr;
};

} // namespace hexpane
