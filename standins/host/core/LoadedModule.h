#pragma once

#include "base/platform/Handles.h"
#include "standins/host/core/Host.h"
#include "standins/host/core/ProductLibraries.h"

#include <array>
#include <set>
#include <string>

namespace hexpane::standin {

// Hexpane.dll as a host knows it: through its two exports, with both plug-ins initialised.
class LoadedModule {
public:
    struct Plugin {
        RefPtr<IPluginObject> object;
        HRESULT initialized = E_FAIL; // what Initialize gave. One that failed gets no instances.
    };

    // Throws std::runtime_error when the library or a plug-in object cannot be had.
    explicit LoadedModule(Host& host, const std::wstring& path = ProductPath(L"Hexpane.dll"));
    ~LoadedModule() { Unload(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    HMODULE Handle() const { return m_library.Get(); }
    const Plugin& Phishing() const { return m_plugins[0]; }
    const Plugin& Ratings() const { return m_plugins[1]; }
    uint32_t ObjectCount() const { return m_library ? m_getObjectCount() : 0; }

    // The host's tab, with an instance in each plug-in. Throws std::runtime_error when one of them refuses.
    Tab& OpenTab(InstanceId id);
    void CloseTab(InstanceId id);

    // Closes the tabs and uninitialises the plug-ins. Gives the number of the module's objects that are still there
    // after the wait; the library is freed only when that is 0.
    uint32_t Unload(DWORD milliseconds = kHostPatience);

private:
    const RefPtr<Host> m_host;
    UniqueModule m_library;
    GetObjectCountFunction m_getObjectCount = nullptr;
    std::array<Plugin, 2> m_plugins;

    CriticalSection m_lock;
    std::set<InstanceId> m_tabs;
};

} // namespace hexpane::standin
