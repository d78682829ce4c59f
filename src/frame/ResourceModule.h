#pragma once

#include <windows.h>

namespace hexpane {

// Loads, as a data file, the branding module that the install folder's "stdres.dat" names.
// The caller owns the handle; null on failure.
HMODULE LoadResourceModule();

} // namespace hexpane
