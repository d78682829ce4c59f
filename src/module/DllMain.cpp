// The module's entry point and its two exports.

#include "base/diagnostics/TraceReceivers.h"
#include "frame/ObjectFactory.h"
#include "module/DelayLoader.h"
#include "module/WGPlugin.h"
#include "module/ZPEXPlugin.h"

namespace hexpane {
namespace {

// Made before every other global of the module, in this order, and destroyed after them.
[[gnu::init_priority(101)]] const CDelayLoader g_delayLoader;
[[gnu::init_priority(102)]] const RuntimeTraceLog g_traceLog;

template <class Plugin>
using CPluginFactory = CObjectFactory<Plugin>;

} // namespace

extern "C" HRESULT GetFactory(const GUID* objectId, IObjectFactory** factory)
{
    if (!objectId || !factory)
        return kBadArgument;
    if (*objectId == kPhishingPluginId)
        return CPluginFactory<CZPEXPlugin>::Create(factory);
    if (*objectId == kRatingsPluginId)
        return CPluginFactory<CWGPlugin>::Create(factory);
    return kBadArgument;
}

extern "C" uint32_t GetObjectCount()
{
    return ModuleObjectCount::Get();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) {
        RegisterTraceProvider();
        DisableThreadLibraryCalls(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterTraceProvider();
    }
    return TRUE;
}

} // namespace hexpane
