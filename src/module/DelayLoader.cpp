#include "module/DelayLoader.h"

#include "base/platform/Module.h"
#include "base/platform/Path.h"
#include "module/Isolation.h"

#include <hexpane/RuntimeExports.h>

#include <new>
#include <utility>

namespace hexpane {
namespace {

constexpr char kRuntimeImport[] = "qzL120U.dll";
constexpr std::wstring_view kRuntimeFile = L"qzL120U.dll";

// Plain arrays, since they are filled before any other global has been constructed.
wchar_t g_silo[kSiloIdRoom];
wchar_t g_hive[kRegistryHiveRoom];

HMODULE LoadRuntimeFrom(std::wstring_view folder)
{
    return LoadLibraryExW(JoinPath(folder, kRuntimeFile).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadIsolatedRuntime(const std::wstring& modulePath)
{
    std::wstring silo, hive;
    if (GetSiloId(modulePath, silo) != ERROR_SUCCESS)
        return nullptr;
    silo.copy(g_silo, std::size(g_silo) - 1);
    if (GetRegistryHive(modulePath, hive) != ERROR_SUCCESS)
        return nullptr;
    hive.copy(g_hive, std::size(g_hive) - 1);

    // Room for a backslash is counted whether or not the root ends with one.
    const std::optional<std::wstring> root = GetRuntimeRoot(hive, silo);
    if (!root || root->empty() || root->size() + 1 + kRuntimeFile.size() >= MAX_PATH)
        return nullptr;
    return LoadRuntimeFrom(*root);
}

HMODULE LoadRuntime()
{
    const std::wstring modulePath = ModulePath(ThisModule());
    if (const HMODULE isolated = LoadIsolatedRuntime(modulePath))
        return isolated;
    if (const HMODULE ordinary = LoadLibraryA(kRuntimeImport))
        return ordinary;
    // The ordinary search begins in the host's folder and never comes to the module's own.
    return modulePath.empty() ? nullptr : LoadRuntimeFrom(SplitPath(modulePath).folder);
}

} // namespace

CDelayLoader::~CDelayLoader()
{
    __pfnDliNotifyHook2 = m_previousNotifyHook;
    __pfnDliFailureHook2 = m_previousFailureHook;
}

void CDelayLoader::Install()
{
    m_previousNotifyHook = std::exchange(__pfnDliNotifyHook2, OnDelayLoadNotify);
    m_previousFailureHook =
        std::exchange(__pfnDliFailureHook2, [](unsigned, DelayLoadInfo*) -> FARPROC { return nullptr; });

    if (FAILED(__HrLoadAllImportsForDll(kRuntimeImport)))
        return;
    if (g_silo[0])
        qzSetIsolationSilo(g_silo);
    if (g_hive[0])
        qzSetIsolationRegHive(g_hive);
}

FARPROC CDelayLoader::OnDelayLoadNotify(unsigned notification, DelayLoadInfo* information)
{
    // Null leaves the load, and its failure, to the delayed-import loader.
    if (notification != dliNotePreLoadLibrary || _stricmp(information->szDll, kRuntimeImport) != 0)
        return nullptr;

    // The guard would report through the very library that is not loaded yet.
    try {
        return reinterpret_cast<FARPROC>(LoadRuntime());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace hexpane
