#pragma once

#include "base/platform/RefPtr.h"

#include <hexpane/RuntimeExports.h>
#include <hexpane/Settings.h>

#include <string>

// Objects that live in the product's other libraries, made through the shared runtime's module loader.
namespace hexpane {

inline constexpr uint32_t kModuleLoaderFlags = 3;

// Borrowed, and good until the module unloads. Null when the runtime cannot make one.
IModuleLoader* GetModuleLoader();

// kBadArgument, with the object left alone, for a null loader or path; otherwise the loader's result.
template <class Interface>
HRESULT CreateObjectFromModule(const wchar_t* path, const GUID& classId, const GUID& iid, uint32_t flags,
                               IModuleLoader* loader, RefPtr<Interface>& object)
{
    if (!loader || !path)
        return kBadArgument;
    return loader->CreateObject(path, classId, iid, flags, object.PutVoid());
}

// The full path of a library in the runtime's folder, or in the product's install folder.
// kOk; kLibraryNotFound without that folder; kPathTooLong; kOutOfMemory.
HRESULT RuntimeLibraryPath(const wchar_t* library, std::wstring& path);
HRESULT InstalledLibraryPath(const wchar_t* library, std::wstring& path);

template <class Interface>
HRESULT CreateObjectFromRuntime(const wchar_t* library, const GUID& classId, RefPtr<Interface>& object,
                                IModuleLoader* loader = GetModuleLoader(), uint32_t flags = kModuleLoaderFlags)
{
    std::wstring path;
    if (const HRESULT result = RuntimeLibraryPath(library, path); FAILED(result))
        return result;
    return CreateObjectFromModule(path.c_str(), classId, Interface::kIid, flags, loader, object);
}

template <class Interface>
HRESULT CreateObjectFromProduct(const wchar_t* library, const GUID& classId, RefPtr<Interface>& object)
{
    std::wstring path;
    if (const HRESULT result = InstalledLibraryPath(library, path); FAILED(result))
        return result;
    return CreateObjectFromModule(path.c_str(), classId, Interface::kIid, kModuleLoaderFlags, GetModuleLoader(),
                                  object);
}

HRESULT CreateSettingsManager(IModuleLoader* loader, RefPtr<ISettingsStore>& store);
HRESULT CreateSettingsDataManager(IModuleLoader* loader, RefPtr<ISettingsStore>& store);
HRESULT CreateSettingsManagerFromModule(const wchar_t* library, uint32_t flags, IModuleLoader* loader,
                                        RefPtr<ISettingsManager>& manager);

} // namespace hexpane
