#pragma once

#include "base/platform/Handles.h"

namespace hexpane::test {

// How long a test waits for something that should happen at once, on a busy machine.
inline constexpr DWORD kPatience = 30'000;

// An event that stays set, for one thread of a test to wait for another; also a cancel handle.
class Signal {
public:
    void Set() const { SetEvent(Handle()); }
    void Reset() const { ResetEvent(Handle()); }
    bool IsSet() const { return Wait(0); }
    bool Wait(DWORD milliseconds = kPatience) const { return WaitForSingleObject(Handle(), milliseconds) == 0; }
    HANDLE Handle() const { return m_event.Get(); }

private:
    UniqueHandle m_event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

} // namespace hexpane::test
