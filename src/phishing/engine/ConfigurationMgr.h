#pragma once

#include <string>

namespace hexpane {

class Configuration;
class IndicatorsData;

// Reads the configuration image from one of its sources, and marks the configuration as fully loaded.
//
// Every attempt needs a new, empty pair: other threads may be using what a failed one has read. The caller ends their
// waits with Configuration::Abandon. Nothing here throws.
class ConfigurationMgr {
public:
    // From the shared-memory section.
    static bool LoadConfigFromMemoryFile(Configuration& configuration, IndicatorsData& indicators);

    static bool LoadConfigFile(const std::wstring& path, Configuration& configuration, IndicatorsData& indicators);
};

} // namespace hexpane
