#include "module/ZPEXPlugin.h"

namespace hexpane {

HRESULT CZPEXPlugin::Initialize(IPluginHost* host)
{
    return Guarded(OnException{E_OUTOFMEMORY, E_FAIL}, [&] {
        const HRESULT initialized = CPluginImpl::Initialize(host);
        if (FAILED(initialized))
            return initialized;

        if (!IsWebProtectionEnabled(host)) {
            Trace(Severity::Warning, L"Web protection is turned off");
            return kComponentDisabled;
        }
        m_forcedLookups = ReadForcedLookups(host);
        return E_NOTIMPL;
    });
}

} // namespace hexpane
