#pragma once

#include "base/platform/Clock.h"

#include <cstdint>

namespace hexpane {

// A handle that can be waited on, named without Windows' headers.
using WaitHandle = void*;

// True unless a wait on the handle runs out. So a null or closed handle counts as set.
bool IsStopSignalled(WaitHandle handle, uint32_t waitMilliseconds = 0);

// Tells long work when to stop. A look at the handle is a kernel call, so it is taken on the first question and then
// about once a millisecond. One object serves one thread; pass it down by reference.
class Cancellation {
public:
    explicit Cancellation(WaitHandle handle, const Clock& clock = Clock::System()) : m_handle(handle), m_clock(clock) {}

    // For work that nobody can stop: the handle -1.
    static Cancellation Never() { return Cancellation(NoHandle()); }
    static WaitHandle NoHandle() { return reinterpret_cast<WaitHandle>(intptr_t{-1}); }

    // Cheap enough to ask for every item of a list. Once true, it stays true.
    bool IsRequested()
    {
        if (!m_requested && m_questions++ % kQuestionsPerClockReading == 0)
            LookWhenDue();
        return m_requested;
    }

    WaitHandle Handle() const { return m_handle; }

private:
    static constexpr uint32_t kQuestionsPerClockReading = 8;

    void LookWhenDue();

    WaitHandle m_handle;
    const Clock& m_clock;
    int64_t m_nextLook = 0;
    uint32_t m_questions = 0;
    bool m_requested = false;
};

} // namespace hexpane
