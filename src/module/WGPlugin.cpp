/*
 * Offers the site-rating provider to the host as a service for as long as the plug-in is
 * initialised. Initialize lets the base acquire the host, settles the switches and then creates
 * and registers the provider; Uninitialize goes the opposite way.
 */
#include "module/WGPlugin.h"

#include "ratings/provider/WGRatingProvider.h"

namespace hexpane {

HRESULT CWGPlugin::Initialize(IPluginHost* host)
{
    return Guarded(OnException{E_OUTOFMEMORY, E_FAIL}, [&] {
        const HRESULT initialized = CPluginImpl::Initialize(host);
        if (FAILED(initialized))
            return initialized;

        // The base stays initialised on this path, so the host is held until Uninitialize.
        if (!ReadWayguardSettings(host, m_settingsWriter)) {
            Trace(Severity::Error, L"Site ratings are turned off");
            return kComponentDisabled;
        }
        // A repeated call leaves a running provider alone, but starts one if the switch was off
        // before.
        return m_provider ? initialized : StartProvider();
    });
}

HRESULT CWGPlugin::Uninitialize()
{
    // The provider goes while the base still holds the host. The guard makes sure that the base is
    // uninitialised even after an exception.
    Guarded([&] { StopProvider(); });
    return CPluginImpl::Uninitialize();
}

HRESULT CWGPlugin::StartProvider()
{
    if (const HRESULT result = CWGRatingProvider::Create(m_provider.Put()); FAILED(result) || !m_provider) {
        Trace(Severity::Error, L"Cannot create the rating provider: {}", Hex(result));
        // A success that delivers no provider is turned into a failure.
        return FAILED(result) ? result : E_FAIL;
    }

    m_host = ProcessHost();
    const HRESULT result = m_host->RegisterService(ISiteRatingProvider::kIid, m_provider.Get());
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot register the rating provider: {}", Hex(result));
    return result;
}

void CWGPlugin::StopProvider()
{
    if (!m_provider)
        return;

    // The host gives no cookies, so the service is taken back by its id.
    m_host->UnregisterService(ISiteRatingProvider::kIid, m_provider.Get());
    m_provider->ShutdownService();
    // Detach hands over the plug-in's reference, so that Release can tell how many others remain.
    if (const uint64_t left = m_provider.Detach()->Release(); left > 0)
        Trace(Severity::Error, L"The rating provider still has {} references", left);
    m_host.Reset();
}

} // namespace hexpane
