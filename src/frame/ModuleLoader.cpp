#include "frame/ModuleLoader.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/CriticalSection.h"
#include "base/platform/Path.h"

#include <hexpane/Runtime.h>

#include <atomic>
#include <mutex>

namespace hexpane {
namespace {

// The module's one reference, which goes when the module unloads.
class LoaderSlot {
public:
    IModuleLoader* Get()
    {
        if (!m_published) {
            const std::scoped_lock lock(m_lock);
            if (!m_loader)
                m_loader = RefPtr<IModuleLoader>::Adopt(qzCreateModuleLoader());
            m_published = m_loader.Get();
        }
        return m_published;
    }

private:
    CriticalSection m_lock;
    RefPtr<IModuleLoader> m_loader;
    std::atomic<IModuleLoader*> m_published{nullptr};
};

HRESULT PathInFolder(std::wstring_view folder, const wchar_t* library, std::wstring& path)
{
    path = JoinPath(folder, library);
    return path.size() < MAX_PATH ? kOk : kPathTooLong;
}

} // namespace

IModuleLoader* GetModuleLoader()
{
    static LoaderSlot slot;
    return slot.Get();
}

HRESULT RuntimeLibraryPath(const wchar_t* library, std::wstring& path)
{
    wchar_t folder[MAX_PATH + 1] = {};
    uint32_t size = sizeof folder;
    if (!qzGetRuntimeDir(folder, &size))
        return kLibraryNotFound;
    return Guarded(kOutOfMemory, [&] { return PathInFolder(folder, library, path); });
}

HRESULT InstalledLibraryPath(const wchar_t* library, std::wstring& path)
{
    return Guarded(kOutOfMemory, [&] {
        std::wstring folder;
        return qzExpandPathVariable(L"%INSTALLDIR%", folder) ? PathInFolder(folder, library, path) : kLibraryNotFound;
    });
}

HRESULT CreateSettingsManager(IModuleLoader* loader, RefPtr<ISettingsStore>& store)
{
    return CreateObjectFromRuntime(kSettingsLibrary, kSettingsManagerClass, store, loader);
}

HRESULT CreateSettingsDataManager(IModuleLoader* loader, RefPtr<ISettingsStore>& store)
{
    return CreateObjectFromRuntime(kSettingsLibrary, kSettingsDataManagerClass, store, loader);
}

HRESULT CreateSettingsManagerFromModule(const wchar_t* library, uint32_t flags, IModuleLoader* loader,
                                        RefPtr<ISettingsManager>& manager)
{
    return CreateObjectFromRuntime(library, kSettingsManagerClass, manager, loader, flags | kModuleLoaderFlags);
}

} // namespace hexpane
