#pragma once

#include "module/PluginImpl.h"
#include "module/PluginSettings.h"
#include "module/UnavailableInstance.h"

namespace hexpane {

// The plug-in that warns of phishing pages.
class CZPEXPlugin final : public CPluginImpl<UnavailableInstance> {
public:
    HRESULT Initialize(IPluginHost* host) override;

private:
    ForcedLookups m_forcedLookups;
};

} // namespace hexpane
