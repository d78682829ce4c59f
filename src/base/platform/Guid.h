#pragma once

#include <windows.h>

#include <string>

namespace hexpane {

// The braced form, in lower case.
std::wstring GuidToString(const GUID& guid);

} // namespace hexpane
