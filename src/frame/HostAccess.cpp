#include "frame/HostAccess.h"

#include "base/diagnostics/Trace.h"
#include "base/platform/CriticalSection.h"

#include <hexpane/Browser.h>

#include <atomic>
#include <mutex>

namespace hexpane {
namespace {

CriticalSection g_hostLock; // taken by the two plug-ins, which may start and stop on different threads
int g_initializedPlugins = 0;
std::atomic<IPluginHost*> g_host{nullptr};
std::atomic<BrowserKind> g_browserKind{BrowserKind::Unknown};

} // namespace

IPluginHost* ProcessHost()
{
    return g_host;
}

HRESULT AcquireProcessHost(IPluginHost* host)
{
    const std::scoped_lock lock(g_hostLock);
    if (g_host && g_host != host) {
        Trace(Severity::Error, L"The module already serves the host {}, not {}", g_host.load(), host);
        return E_FAIL;
    }
    if (!host)
        return E_INVALIDARG;

    g_host = host;
    host->AddRef();
    ++g_initializedPlugins;
    return S_OK;
}

void ReleaseProcessHost()
{
    // Let go of after the lock: the host's last release may wait for a thread of its own that starts a plug-in.
    RefPtr<IPluginHost> reference;
    const std::scoped_lock lock(g_hostLock);
    reference = RefPtr<IPluginHost>::Adopt(g_host);
    if (--g_initializedPlugins < 1)
        g_host = nullptr;
}

BrowserKind GetHostBrowserKind()
{
    if (g_browserKind == BrowserKind::Unknown) {
        RefPtr<IHostSettingsService> settings;
        GetSettingsService(settings, ProcessHost());
        if (BrowserKind kind{}; settings && SUCCEEDED(settings->GetBrowserType(&kind)))
            g_browserKind = kind;
    }
    return g_browserKind;
}

HRESULT QueryBrowserHelperService(RefPtr<IBrowserHelperService>& holder, IPluginHost* host)
{
    return QueryHostService(holder, host);
}

HRESULT QueryBrowserService(RefPtr<IBrowserService>& holder, IPluginHost* host, InstanceId instance)
{
    return QueryInstanceService(holder, host, instance);
}

bool IsBrowserAtLeast(IBrowserService& browser, BrowserType type, uint32_t version)
{
    BrowserType actual = BrowserType::Unknown;
    uint32_t major = 0;
    uint32_t minor = 0;
    return SUCCEEDED(browser.GetBrowserType(&actual)) && actual == type &&
           SUCCEEDED(browser.GetBrowserVersion(&major, &minor)) && major >= version;
}

} // namespace hexpane
