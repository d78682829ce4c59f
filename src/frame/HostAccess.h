#pragma once

#include "base/platform/RefPtr.h"

#include <hexpane/Host.h>

// The one host of the process, and the way to its services.
namespace hexpane {

struct IBrowserHelperService;
struct IBrowserService;
enum class BrowserType : uint32_t;

// Borrowed. Null before the first plug-in is initialised and after the last is uninitialised.
IPluginHost* ProcessHost();

// A plug-in takes the host, with a reference: E_FAIL when another host is held, E_INVALIDARG for none at all.
HRESULT AcquireProcessHost(IPluginHost* host);
void ReleaseProcessHost();

// Unknown while the host does not say; it is asked until it does.
BrowserKind GetHostBrowserKind();

namespace detail {

template <class Service, class Ask>
HRESULT FetchService(RefPtr<Service>& holder, IPluginHost* host, Ask ask)
{
    holder.Reset();
    if (!host)
        return E_FAIL;
    void* service = nullptr;
    const HRESULT result = ask(&service);
    if (result == S_OK)
        holder = RefPtr<Service>::Adopt(static_cast<Service*>(service));
    return result;
}

} // namespace detail

// Each of the following empties the holder, fills it only when the host answers exactly S_OK, and gives the host's
// answer, or E_FAIL without a host. Test the holder: a host may also answer S_OK and give nothing.

template <class Service>
HRESULT QueryHostService(RefPtr<Service>& holder, IPluginHost* host)
{
    return detail::FetchService(holder, host, [&](void** out) { return host->QueryService(Service::kIid, out); });
}

template <class Service>
HRESULT QueryInstanceService(RefPtr<Service>& holder, IPluginHost* host, InstanceId instance)
{
    return detail::FetchService(holder, host,
                                [&](void** out) { return host->QueryInstanceService(instance, Service::kIid, out); });
}

inline HRESULT GetSettingsService(RefPtr<IHostSettingsService>& holder, IPluginHost* host)
{
    return QueryHostService(holder, host);
}

inline HRESULT GetEventBrokerService(RefPtr<IEventBrokerService>& holder, IPluginHost* host)
{
    return QueryHostService(holder, host);
}

inline HRESULT QuerySiteStatusService(RefPtr<ISiteStatusService>& holder, InstanceId instance)
{
    return QueryInstanceService(holder, ProcessHost(), instance);
}

HRESULT QueryBrowserHelperService(RefPtr<IBrowserHelperService>& holder, IPluginHost* host);
HRESULT QueryBrowserService(RefPtr<IBrowserService>& holder, IPluginHost* host, InstanceId instance);

// Whether the browser is of that type, in that major version or a later one. False when it does not say.
bool IsBrowserAtLeast(IBrowserService& browser, BrowserType type, uint32_t version);

} // namespace hexpane
