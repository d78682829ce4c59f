#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

// A product that is installed in isolation has a file "isolate.ini" in the module's folder or above it. That names a
// silo and a registry hive, and the two together name the folder that the shared runtime must come from.
//
// All this runs before the runtime is there, so it cannot trace. The results are Windows errors, and an out-parameter
// is empty after a failure.
namespace hexpane {

// The buffers, with their terminating null, that the two texts are read into: a longer text is refused.
inline constexpr size_t kSiloIdRoom = 40;
inline constexpr size_t kRegistryHiveRoom = 100;

// A braced GUID.
DWORD GetSiloId(const std::wstring& modulePath, std::wstring& silo);

// A key below HKEY_LOCAL_MACHINE, which need not exist.
DWORD GetRegistryHive(const std::wstring& modulePath, std::wstring& hive);

std::optional<std::wstring> GetRuntimeRoot(const std::wstring& hive, const std::wstring& silo);

} // namespace hexpane
