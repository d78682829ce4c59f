#include "frame/ResourceModule.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Module.h"
#include "base/platform/Path.h"
#include "base/text/IniReader.h"

#include <hexpane/Runtime.h>

#include <mutex>

namespace hexpane {
namespace {

constexpr wchar_t kBrandingList[] = L"stdres.dat";
constexpr wchar_t kModulesSection[] = L"MODULES";
constexpr wchar_t kBrandingKey[] = L"branding.loc";

void LocalizeWhenNeeded(std::wstring& path)
{
    const PathParts parts = SplitPath(path);
    if (_wcsicmp(std::wstring(parts.extension).c_str(), L".loc") == 0)
        qzFindLocalizedFile(std::wstring(parts.folder).c_str(), std::wstring(parts.fileName).c_str(), path);
}

} // namespace

HMODULE LoadResourceModule()
{
    return Guarded(nullptr, []() -> HMODULE {
        std::wstring folder;
        if (!qzExpandPathVariable(L"%INSTALLDIR%", folder) || folder.size() >= MAX_PATH) {
            Trace(Severity::Error, L"Cannot find the install folder: {}", folder);
            return nullptr;
        }
        const std::wstring list = JoinPath(folder, kBrandingList);
        if (list.size() >= MAX_PATH) {
            Trace(Severity::Error, L"The path {} is too long", list);
            return nullptr;
        }

        wchar_t listed[MAX_PATH];
        if (ReadIniValue(kModulesSection, kBrandingKey, nullptr, listed, list) == 0) {
            Trace(Severity::Error, L"{} has no {}", list, kBrandingKey);
            return nullptr;
        }
        std::wstring path = listed;
        qzExpandPathVariable(listed, path);
        LocalizeWhenNeeded(path);

        const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module)
            Trace(Severity::Error, L"Cannot load the branding module {}: error {}", path, GetLastError());
        return module;
    });
}

ResourceModules& ResourceModules::Instance()
{
    static ResourceModules modules;
    return modules;
}

ResourceModules::ResourceModules()
{
    if (UniqueModule branding(LoadResourceModule()); branding)
        Add(std::move(branding));
}

void ResourceModules::Add(UniqueModule module)
{
    // A null module would stand for the program.
    if (!module)
        return;
    const std::scoped_lock lock(m_lock);
    m_entered.push_back(std::move(module));
}

std::wstring_view ResourceModules::FindString(HMODULE current, unsigned id)
{
    if (current) {
        if (const auto text = FindResourceString(current, id); !text.empty())
            return text;
    }
    if (const auto text = FindResourceString(ThisModule(), id); !text.empty())
        return text;

    const std::scoped_lock lock(m_lock);
    for (const UniqueModule& module : m_entered) {
        if (const auto text = FindResourceString(module.Get(), id); !text.empty())
            return text;
    }
    return {};
}

} // namespace hexpane
