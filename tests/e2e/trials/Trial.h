#pragma once

#include <windows.h>

namespace hexpane::test {

// Each trial has a short form, which takes seconds, and a long one, which HEXPANE_LONG_TRIALS=1 selects.
inline bool IsLongTrial()
{
    return GetEnvironmentVariableW(L"HEXPANE_LONG_TRIALS", nullptr, 0) != 0;
}

} // namespace hexpane::test
