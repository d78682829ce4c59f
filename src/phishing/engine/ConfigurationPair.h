#pragma once

#include "base/platform/RefPtr.h"
#include "phishing/engine/ConfigurationHolder.h"
#include "phishing/engine/IndicatorsDataHolder.h"

namespace hexpane {

// The two halves of one configuration image. They are published and taken together.
struct ConfigurationPair {
    RefPtr<ConfigurationHolder> configuration;
    RefPtr<IndicatorsDataHolder> indicators;
};

} // namespace hexpane
