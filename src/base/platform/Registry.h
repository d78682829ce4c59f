#pragma once

#include "base/platform/Handles.h"

#include <optional>
#include <string>

namespace hexpane {

// Opens a key below HKEY_LOCAL_MACHINE for reading, in the 32-bit view, where the product keeps its keys.
LSTATUS OpenProductRegistryKey(const wchar_t* path, UniqueRegistryKey& key);

// Nothing unless the value is a REG_SZ that fits that many characters.
std::optional<std::wstring> ReadRegistryString(HKEY key, const wchar_t* name, size_t size);

} // namespace hexpane
