#pragma once

#include "module/PluginImpl.h"
#include "module/PluginSettings.h"
#include "module/UnavailableInstance.h"

namespace hexpane {

// The plug-in that rates sites and marks search results.
class CWGPlugin final : public CPluginImpl<UnavailableInstance> {
public:
    HRESULT Initialize(IPluginHost* host) override;

private:
    RefPtr<CSettingsWriter> m_settingsWriter;
};

} // namespace hexpane
