// Where the product lies and what it is called.

#include "base/platform/Module.h"
#include "base/platform/Path.h"
#include "standins/runtime/Profile.h"
#include "standins/runtime/qzL120U/NoThrow.h"

#include <cwchar>
#include <optional>

namespace hexpane {
namespace {

wchar_t g_silo[40];
wchar_t g_hive[100];

std::optional<std::wstring> Environment(const std::wstring& name)
{
    std::wstring value(GetEnvironmentVariableW(name.c_str(), nullptr, 0), L'\0');
    if (value.empty())
        return std::nullopt;
    value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size())));
    return value;
}

std::wstring RuntimeFolder()
{
    const std::wstring path = ModulePath(ThisModule());
    return Environment(L"HEXPANE_RUNTIMEDIR").value_or(std::wstring(SplitPath(path).folder));
}

std::optional<std::wstring> PathVariable(const std::wstring& name)
{
    if (std::optional<std::wstring> replaced = Environment(L"HEXPANE_" + name))
        return replaced;
    if (name == L"INSTALLDIR")
        return RuntimeFolder();
    if (name == L"INSTALLCACHEDIR")
        return JoinPath(RuntimeFolder(), L"Cache\\1.0.0");
    if (name == L"VLXDataDir")
        return JoinPath(RuntimeFolder(), L"Data");
    if (name == L"APPDATA")
        return Environment(name);
    return std::nullopt;
}

std::optional<std::wstring> Expand(std::wstring_view path)
{
    std::wstring expanded;
    for (;;) {
        const size_t open = path.find(L'%');
        const size_t close = open == std::wstring_view::npos ? open : path.find(L'%', open + 1);
        if (close == std::wstring_view::npos)
            return expanded.append(path);

        const std::optional<std::wstring> value = PathVariable(std::wstring(path.substr(open + 1, close - open - 1)));
        if (!value)
            return std::nullopt;
        expanded.append(path.substr(0, open)).append(*value);
        path.remove_prefix(close + 1);
    }
}

// A file for the user's language lies in a subfolder named after that language's number, such as "0409".
std::optional<std::wstring> Localize(const wchar_t* folder, const wchar_t* fileName)
{
    wchar_t language[5];
    std::swprintf(language, std::size(language), L"%04x", GetUserDefaultUILanguage());
    for (const std::wstring& path : {JoinPath(JoinPath(folder, language), fileName), JoinPath(folder, fileName)}) {
        if (PathExists(path))
            return path;
    }
    return std::nullopt;
}

uint32_t Give(const std::optional<std::wstring>& text, wchar_t* buffer, uint32_t size)
{
    if (!text) {
        SetLastError(ERROR_NOT_FOUND);
        return 0;
    }
    const auto needed = static_cast<uint32_t>(text->size() + 1);
    if (needed <= size)
        std::wmemcpy(buffer, text->c_str(), needed);
    return needed;
}

} // namespace

bool qzGetRuntimeDir(wchar_t* folder, uint32_t* size)
{
    return standin::NoThrow([&] {
        const uint32_t room = *size / sizeof(wchar_t);
        const uint32_t needed = Give(RuntimeFolder(), folder, room);
        *size = needed * sizeof(wchar_t);
        return needed <= room;
    });
}

uint32_t qzExpandPath(const wchar_t* path, wchar_t* buffer, uint32_t size)
{
    return standin::NoThrow([&] { return Give(Expand(path), buffer, size); });
}

uint32_t qzLocalizePath(const wchar_t* folder, const wchar_t* fileName, wchar_t* buffer, uint32_t size)
{
    return standin::NoThrow([&] { return Give(Localize(folder, fileName), buffer, size); });
}

uint32_t qzFormatText(const wchar_t* format, va_list arguments, wchar_t* buffer, uint32_t size)
{
    // On x86-64 Windows a va_list is a pointer, so each of these calls reads a copy of it.
    const int length = _vscwprintf(format, arguments);
    if (length >= 0 && static_cast<uint32_t>(length) < size)
        _vsnwprintf_s(buffer, size, _TRUNCATE, format, arguments);
    return length < 0 ? 0 : length + 1;
}

bool qzIs64BitWindows()
{
    return true;
}

const wchar_t* qzGetProductRegistryKey()
{
    return L"Software\\Quorvale\\Product";
}

const wchar_t* qzGetInstanceName()
{
    static wchar_t name[64];
    [[maybe_unused]] static const DWORD length = GetEnvironmentVariableW(L"HEXPANE_PROFILE", name, ARRAYSIZE(name));
    return name;
}

void qzSetIsolationSilo(const wchar_t* silo)
{
    lstrcpynW(g_silo, silo, ARRAYSIZE(g_silo));
}

void qzSetIsolationRegHive(const wchar_t* hive)
{
    lstrcpynW(g_hive, hive, ARRAYSIZE(g_hive));
}

const wchar_t* standin::qzStandInGetIsolationSilo()
{
    return g_silo;
}

const wchar_t* standin::qzStandInGetIsolationRegHive()
{
    return g_hive;
}

} // namespace hexpane
