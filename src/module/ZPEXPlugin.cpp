/*
 * Runs one phishing engine host for the plug-in and hands it to every instance that is created.
 * The engine starts only after the base holds the host and web protection is found to be on, and
 * it stops before the base removes the instances.
 */
#include "module/ZPEXPlugin.h"

#include "module/PluginSettings.h"

namespace hexpane {

HRESULT CZPEXPlugin::Initialize(IPluginHost* host)
{
    return Guarded(OnException{E_OUTOFMEMORY, E_FAIL}, [&] {
        const HRESULT initialized = CPluginImpl::Initialize(host);
        // With an engine already running, a repeated call changes nothing. Without one, it checks
        // the switch again.
        if (FAILED(initialized) || m_engineHost)
            return initialized;

        if (!IsWebProtectionEnabled(host)) {
            Trace(Severity::Warning, L"Web protection is turned off");
            return kComponentDisabled;
        }
        const HRESULT result = StartEngine();
        if (SUCCEEDED(result))
            m_forcedLookups = ReadForcedLookups(host);
        return result;
    });
}

HRESULT CZPEXPlugin::StartEngine()
{
    // Stays local until it is initialised, so m_engineHost is never set to a host that failed to
    // start.
    RefPtr<CZPEXEngineHost> engineHost = MakeObject<CZPEXEngineHost>();
    if (const HRESULT result = engineHost->Initialize(); FAILED(result)) {
        Trace(Severity::Error, L"Cannot initialise the engine host: {}", Hex(result));
        return result;
    }
    m_engineHost = std::move(engineHost);
    return S_OK;
}

HRESULT CZPEXPlugin::Uninitialize()
{
    // The engine stops first, so that no answer is under way when the instances go.
    if (const RefPtr<CZPEXEngineHost> engineHost = std::move(m_engineHost))
        Guarded([&] { engineHost->Shutdown(); });
    return CPluginImpl::Uninitialize();
}

HRESULT CZPEXPlugin::CreateInstance(InstanceId id)
{
    const HRESULT added = CPluginImpl::CreateInstance(id);
    // An id that exists already also counts as success; its instance is then given the settings
    // and the engine again.
    const RefPtr<CZPEXInstance> instance = SUCCEEDED(added) ? FindInstance(id) : nullptr;
    if (!instance)
        return added;

    instance->SetForcedLookups(m_forcedLookups);
    // The engine host is null here if the engine was not started. The instance stays in the map
    // even if this step fails.
    return Guarded(E_FAIL, [&] { return instance->SetEngineHost(m_engineHost.Get()); });
}

} // namespace hexpane
