#pragma once

#include "phishing/config/Configuration.h"
#include "phishing/scoring/IndicatorsData.h"
#include "phishing/storage/MemoryFile.h"
#include "standins/services/publisher/Description.h"

namespace hexpane::standin {

// Reads an image in memory into an empty pair, as the engine reads one from its sources.
inline bool ReadImage(std::span<const uint8_t> image, Configuration& configuration, IndicatorsData& indicators)
{
    MemoryFile file(MemoryFile::Mode::Read, MemoryFile::Strings::Scrambled);
    file.LoadBytes(image);
    if (!configuration.Read(file) || !indicators.Read(file))
        return false;
    configuration.SetFullyLoaded();
    return true;
}

// For tests, benchmarks and fuzzers:
//
//     const LoadedConfiguration loaded(R"({"blockList": ["evil.test"]})");
struct LoadedConfiguration {
    explicit LoadedConfiguration(std::string_view json)
    {
        if (!ReadImage(CompileDescription(json), configuration, indicators))
            throw std::runtime_error("the compiled image does not load");
    }

    Configuration configuration;
    IndicatorsData indicators;
};

} // namespace hexpane::standin
