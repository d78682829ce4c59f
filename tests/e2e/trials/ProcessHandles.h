#pragma once

#include <windows.h>

#include <set>
#include <string>

namespace hexpane::test {

// The process's handles. GetProcessHandleCount gives 0 under Wine, so they are taken from the system's list.
std::set<HANDLE> HandlesOfThisProcess();

// The type and the name of a handle, for a message.
std::string DescribeHandle(HANDLE handle);

} // namespace hexpane::test
