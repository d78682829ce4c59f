#pragma once

#include <hexpane/RuntimeExports.h>

#include <string>

// How the stand-in runtime is steered from outside, by environment variables:
//
//   HEXPANE_PROFILE=name    Processes with the same profile share settings, channels and event logs, and no others do.
//   HEXPANE_INSTALLDIR=...  Replaces a path variable; likewise HEXPANE_INSTALLCACHEDIR, _VLXDataDir and _APPDATA.
//   HEXPANE_RUNTIMEDIR=...  Replaces the folder of the runtime's libraries.
//   HEXPANE_TRACE=2..5      Writes traces up to that level, and error events, to standard error.
namespace hexpane::standin {

// The key below HKEY_CURRENT_USER that holds all that a profile stores. Deleting it gives fresh settings.
inline std::wstring ProfileRegistryKey()
{
    return std::wstring(L"Software\\Quorvale\\Profiles\\Profile") + qzGetInstanceName();
}

// Gets every trace up to a level, and every error event, as a line of text. An error event has the level 0.
using TraceListener = void (*)(void* context, uint32_t level, const wchar_t* text);

// Exports that only the stand-in has.
extern "C" {
void qzStandInSetTraceListener(uint32_t level, TraceListener listener, void* context);
// Waits until no worker has an item queued or running. False when one has made no progress for that long.
bool qzStandInWaitForIdleWorkers(DWORD milliseconds);
const wchar_t* qzStandInGetIsolationSilo();
const wchar_t* qzStandInGetIsolationRegHive();
}

} // namespace hexpane::standin
