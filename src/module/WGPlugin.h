#pragma once

#include "module/PluginImpl.h"
#include "module/PluginSettings.h"
#include "ratings/instance/WGInstance.h"

namespace hexpane {

// The plug-in that rates sites and marks search results.
class CWGPlugin final : public CPluginImpl<CWGInstance> {
public:
    HRESULT Initialize(IPluginHost* host) override;
    HRESULT Uninitialize() override;

private:
    HRESULT StartProvider();
    void StopProvider();

    RefPtr<ISiteRatingProvider> m_provider;
    RefPtr<IPluginHost> m_host; // set together with the provider
    RefPtr<CSettingsWriter> m_settingsWriter;
};

} // namespace hexpane
