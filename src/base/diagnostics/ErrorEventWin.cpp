/*
 * Logs a code with its caller's address; inlined, it would give the caller's caller.
 */
#include "base/diagnostics/ErrorEvent.h"

#include <hexpane/RuntimeExports.h>

namespace hexpane {

[[gnu::noinline]] void ReportErrorEvent(uint32_t code, const wchar_t* moduleName)
{
    qzErrorEvent(moduleName, __builtin_return_address(0), code);
}

} // namespace hexpane
