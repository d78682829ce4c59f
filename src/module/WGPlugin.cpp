#include "module/WGPlugin.h"

namespace hexpane {

HRESULT CWGPlugin::Initialize(IPluginHost* host)
{
    return Guarded(OnException{E_OUTOFMEMORY, E_FAIL}, [&] {
        const HRESULT initialized = CPluginImpl::Initialize(host);
        if (FAILED(initialized))
            return initialized;

        if (!ReadWayguardSettings(host, m_settingsWriter)) {
            Trace(Severity::Error, L"Site ratings are turned off");
            return kComponentDisabled;
        }
        return E_NOTIMPL;
    });
}

} // namespace hexpane
