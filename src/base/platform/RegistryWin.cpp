#include "base/platform/Registry.h"

#include <vector>

namespace hexpane {

LSTATUS OpenProductRegistryKey(const wchar_t* path, UniqueRegistryKey& key)
{
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_32KEY, key.Put());
}

std::optional<std::wstring> ReadRegistryString(HKEY key, const wchar_t* name, size_t size)
{
    // The registry does not promise a terminator.
    std::vector<wchar_t> buffer(size + 1);
    auto bytes = static_cast<DWORD>(size * sizeof(wchar_t));
    DWORD type = REG_NONE;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    return buffer.data();
}

} // namespace hexpane
