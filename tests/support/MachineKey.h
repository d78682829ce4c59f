#pragma once

#include "base/platform/Handles.h"

#include <string>

namespace hexpane::test {

// A key of the product below HKEY_LOCAL_MACHINE with one string value, for as long as it lives.
class MachineKey {
public:
    MachineKey(const std::wstring& path, const wchar_t* name, const std::wstring& value)
    {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr,
                        m_key.Put(), nullptr);
        RegSetKeyValueW(m_key.Get(), nullptr, name, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    ~MachineKey() { RegDeleteKeyW(m_key.Get(), L""); }

private:
    UniqueRegistryKey m_key;
};

} // namespace hexpane::test
