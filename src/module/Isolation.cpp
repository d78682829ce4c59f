/*
 * Looks for the nearest isolate.ini from the module's folder upwards and turns its two entries
 * into a silo id and a registry hive. GetSiloId and GetRegistryHive each search and read the file
 * for themselves and share no state; GetRuntimeRoot then joins their results into the key that
 * holds the runtime's folder. An error of the search is passed on unchanged, so
 * ERROR_FILE_NOT_FOUND from either of the two means that there is no isolation file.
 */
#include "module/Isolation.h"

#include "base/platform/Path.h"
#include "base/platform/Registry.h"
#include "base/text/IniReader.h"

#include <shlwapi.h>

#include <algorithm>

namespace hexpane {
namespace {

constexpr wchar_t kIsolationFile[] = L"isolate.ini";
constexpr wchar_t kSection[] = L"isolation";
constexpr wchar_t kDefaultHive[] = L"Software\\Quorvale\\Isolation";

DWORD FindIsolationFile(const std::wstring& modulePath, std::wstring& file)
{
    // The path must fit the buffer below with its null, so 259 characters are the most that is
    // taken.
    if (modulePath.empty() || modulePath.size() >= MAX_PATH)
        return ERROR_INSUFFICIENT_BUFFER;

    // copy() writes no terminator; the zeroed buffer supplies it.
    wchar_t folder[MAX_PATH] = {};
    modulePath.copy(folder, modulePath.size());
    // Each round cuts off the last part of the path. For C:\A\B\m.dll the folders tried are
    // C:\A\B, C:\A and C:\, where nothing is left to cut. A bare \\server and an emptied relative
    // path end the walk too.
    while (PathRemoveFileSpecW(folder) && folder[0] && !PathIsUNCServerW(folder)) {
        file = JoinPath(folder, kIsolationFile);
        if (file.size() > MAX_PATH)
            return ERROR_INTERNAL_ERROR;
        if (PathExists(file))
            return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

// The lengths must match as well, so only a text of exactly 38 characters passes.
bool IsBracedGuid(std::wstring_view text)
{
    constexpr std::wstring_view kShape = L"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    constexpr std::wstring_view kDigits = L"0123456789ABCDEFabcdef";
    return std::ranges::equal(text, kShape, [&](wchar_t found, wchar_t wanted) {
        return wanted == L'x' ? kDigits.find(found) != std::wstring_view::npos : found == wanted;
    });
}

} // namespace

DWORD GetSiloId(const std::wstring& modulePath, std::wstring& silo)
{
    silo.clear();
    std::wstring file;
    if (const DWORD error = FindIsolationFile(modulePath, file))
        return error;

    wchar_t value[kSiloIdRoom];
    // A count of 39 is taken as a text that was cut off. A braced GUID has 38 characters and stays
    // below that.
    if (ReadIniValue(kSection, L"silo", L"", value, file) == std::size(value) - 1)
        return ERROR_INSUFFICIENT_BUFFER;
    if (!IsBracedGuid(value))
        return ERROR_INVALID_DATA;
    silo = value;
    return ERROR_SUCCESS;
}

DWORD GetRegistryHive(const std::wstring& modulePath, std::wstring& hive)
{
    hive.clear();
    std::wstring file;
    if (const DWORD error = FindIsolationFile(modulePath, file)) {
        // A missing file just means no isolation, so it is returned without a message.
        if (error == ERROR_INTERNAL_ERROR)
            OutputDebugStringW(L"CDelayLoader::GetRegistryHive(): returning ERROR_INTERNAL_ERROR");
        else if (error != ERROR_FILE_NOT_FOUND)
            OutputDebugStringW(L"CDelayLoader::GetRegistryHive(): GetModuleFileName() failed");
        return error;
    }

    wchar_t value[kRegistryHiveRoom];
    if (ReadIniValue(kSection, L"reghive", kDefaultHive, value, file) == std::size(value) - 1) {
        OutputDebugStringW(L"CDelayLoader::GetRegistryHive(): returning ERROR_INSUFFICIENT_BUFFER");
        return ERROR_INSUFFICIENT_BUFFER;
    }

    // The key is opened only to test the name, and closes again at the end of the switch. A key
    // that is missing or denied still has a usable name; any other error refuses the text.
    switch (UniqueRegistryKey key; OpenProductRegistryKey(value, key)) {
    case ERROR_SUCCESS:
        break;
    case ERROR_ACCESS_DENIED:
        OutputDebugStringW(L"CDelayLoader::GetRegistryHive(): RegOpenKeyEx() returned ERROR_ACCESS_DENIED");
        break;
    case ERROR_FILE_NOT_FOUND:
        OutputDebugStringW(L"CDelayLoader::GetRegistryHive(): RegOpenKeyEx() returned ERROR_FILE_NOT_FOUND");
        break;
    default:
        return ERROR_INVALID_DATA;
    }
    hive = value;
    return ERROR_SUCCESS;
}

std::optional<std::wstring> GetRuntimeRoot(const std::wstring& hive, const std::wstring& silo)
{
    UniqueRegistryKey key;
    if (OpenProductRegistryKey((hive + L'\\' + silo + L"\\Ferrovane").c_str(), key) != ERROR_SUCCESS)
        return std::nullopt;
    return ReadRegistryString(key.Get(), L"QZRootX64", MAX_PATH);
}

} // namespace hexpane
