#pragma once

#include "module/PluginImpl.h"
#include "phishing/engine/ZPEXInstance.h"

namespace hexpane {

// The plug-in that warns of phishing pages.
class CZPEXPlugin final : public CPluginImpl<CZPEXInstance> {
public:
    HRESULT Initialize(IPluginHost* host) override;
    HRESULT Uninitialize() override;
    HRESULT CreateInstance(InstanceId id) override;

private:
    HRESULT StartEngine();

    RefPtr<CZPEXEngineHost> m_engineHost;
    ForcedLookups m_forcedLookups;
};

} // namespace hexpane
