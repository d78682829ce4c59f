#pragma once

#include "base/platform/Cancellation.h"

#include <cstdint>

namespace hexpane {

// The event with which another thread can end a build. Null and the handle -1 both mean that there is none.
class AbortEvent {
public:
    AbortEvent() = default;
    AbortEvent(WaitHandle event) : m_event(event == Cancellation::NoHandle() ? nullptr : event) {}

    // A build in the background gives way to other work by waiting for a while.
    bool IsSet(int32_t waitMilliseconds = 0) const
    {
        return m_event && IsStopSignalled(m_event, waitMilliseconds > 0 ? waitMilliseconds : 0);
    }

private:
    WaitHandle m_event = nullptr;
};

} // namespace hexpane
