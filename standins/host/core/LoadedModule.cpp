/*
 * Loads the module, takes its factory and object counter from the exports, then creates and
 * initialises both plug-ins. Opening a tab goes from the host to the plug-ins, closing it from the
 * plug-ins to the host. Unload goes through tabs, plug-ins and library in that order, because the
 * module's code must stay mapped while its objects exist.
 */
#include "standins/host/core/LoadedModule.h"

#include <fmt/format.h>

#include <mutex>
#include <stdexcept>

namespace hexpane::standin {
namespace {

void Check(HRESULT result, const char* step)
{
    if (FAILED(result))
        throw std::runtime_error(fmt::format("{} failed with {:#010x}", step, static_cast<uint32_t>(result)));
}

RefPtr<IPluginObject> CreatePlugin(GetFactoryFunction getFactory, const GUID& id)
{
    RefPtr<IObjectFactory> factory;
    RefPtr<IPluginObject> plugin;
    Check(getFactory(&id, factory.Put()), "GetFactory");
    Check(factory->CreateInstance(IPluginObject::kIid, plugin.PutVoid()), "Creating a plug-in object");
    return plugin;
}

} // namespace

// When this throws, the destructor does not run. The members then go in reverse order of
// declaration, so the plug-in objects are released before the library.
LoadedModule::LoadedModule(Host& host, const std::wstring& path) : m_host(&host), m_library(LoadLibraryW(path.c_str()))
{
    Check(m_library ? S_OK : HRESULT_FROM_WIN32(GetLastError()), "Loading the module");
    const auto getFactory = FindExport<GetFactoryFunction>(Handle(), "GetFactory");
    m_getObjectCount = FindExport<GetObjectCountFunction>(Handle(), "GetObjectCount");
    Check(getFactory && m_getObjectCount ? S_OK : kExportMissing, "Finding the exports");

    m_plugins[0].object = CreatePlugin(getFactory, kPhishingPluginId);
    m_plugins[1].object = CreatePlugin(getFactory, kRatingsPluginId);
    for (Plugin& plugin : m_plugins)
        plugin.initialized = plugin.object->Initialize(&host);
}

Tab& LoadedModule::OpenTab(InstanceId id)
{
    {
        // The id is noted before the plug-ins are told, so that Unload still closes the tab when
        // one of them refuses and Check throws.
        const std::scoped_lock lock(m_lock);
        m_tabs.insert(id);
    }
    Tab& tab = m_host->OpenTab(id);
    for (const Plugin& plugin : m_plugins) {
        if (SUCCEEDED(plugin.initialized))
            Check(plugin.object->CreateInstance(id), "CreateInstance");
    }
    return tab;
}

void LoadedModule::CloseTab(InstanceId id)
{
    // The plug-ins end their instances while the tab and its services are still there.
    for (const Plugin& plugin : m_plugins) {
        if (SUCCEEDED(plugin.initialized))
            plugin.object->DestroyInstance(id);
    }
    m_host->CloseTab(id);
    const std::scoped_lock lock(m_lock);
    m_tabs.erase(id);
}

uint32_t LoadedModule::Unload(DWORD milliseconds)
{
    // The handle is empty after either outcome below, so a second call, such as the destructor's,
    // does nothing and gives 0.
    if (!m_library)
        return 0;

    while (!m_tabs.empty())
        CloseTab(*m_tabs.begin());
    for (Plugin& plugin : m_plugins) {
        plugin.object->Uninitialize();
        plugin.object.Reset();
    }

    // Work in flight may still hold objects, and the module offers no event for its end.
    const uint64_t deadline = GetTickCount64() + milliseconds;
    while (ObjectCount() != 0 && GetTickCount64() < deadline)
        Sleep(5);

    const uint32_t left = ObjectCount();
    // With objects left, Detach gives up the handle without freeing the library, so that threads
    // still at work in the module keep their code.
    if (left == 0)
        m_library.Reset();
    else
        static_cast<void>(m_library.Detach());
    return left;
}

} // namespace hexpane::standin
