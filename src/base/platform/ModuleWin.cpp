#include "base/platform/Module.h"

// The linker's name for the start of the image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace hexpane {

HMODULE ThisModule()
{
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

std::wstring ModulePath(HMODULE module)
{
    for (std::wstring path(MAX_PATH, L'\0');; path.resize(path.size() * 2)) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size())
            return path.substr(0, length);
    }
}

HMODULE LoadSystemLibrary(const wchar_t* name)
{
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::optional<std::string_view> FindResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    const HRSRC resource = FindResourceW(module, name, type);
    const HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return std::nullopt;
    return std::string_view(static_cast<const char*>(bytes), SizeofResource(module, resource));
}

std::wstring_view FindResourceString(HMODULE module, unsigned id)
{
    // With a size of 0, LoadStringW gives a pointer into the resource instead of a copy.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring_view(text, length) : std::wstring_view();
}

} // namespace hexpane
