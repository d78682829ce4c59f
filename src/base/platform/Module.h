#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace hexpane {

// The DLL or program that this code is linked into.
HMODULE ThisModule();

// Empty on failure.
std::wstring ModulePath(HMODULE module);

// Loads one of Windows' own libraries, from the system folder only. The caller owns the handle; null on failure.
HMODULE LoadSystemLibrary(const wchar_t* name);

template <class Function>
Function FindExport(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// These views live as long as the module stays loaded.
std::optional<std::string_view> FindResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type);
std::wstring_view FindResourceString(HMODULE module, unsigned id); // empty when there is none

} // namespace hexpane
