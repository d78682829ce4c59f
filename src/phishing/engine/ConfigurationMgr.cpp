/*
 * Loads a configuration and its indicators from one image, which comes either from shared memory
 * or from a file. Both loaders open the image with scrambled strings and leave the rest to
 * ReadImage, so the two sources share one format and one set of traces.
 */
#include "phishing/engine/ConfigurationMgr.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "phishing/config/Configuration.h"
#include "phishing/scoring/IndicatorsData.h"
#include "phishing/storage/MemoryFile.h"

namespace hexpane {
namespace {

bool ReadImage(MemoryFile& image, std::wstring_view source, Configuration& configuration, IndicatorsData& indicators)
{
    Trace(Severity::Information, L"Reading the configuration from {}", source);
    if (!configuration.Read(image)) {
        Trace(Severity::Error, L"Cannot read the configuration from {}", source);
        return false;
    }
    // Reads on in the same image, so the indicators must come after the configuration.
    if (!indicators.Read(image)) {
        Trace(Severity::Error, L"Cannot read the indicator set from {}", source);
        return false;
    }
    // Comes after both reads, so that a configuration marked as fully loaded has its indicators
    // too. A failure in either half returns before this.
    configuration.SetFullyLoaded();
    Trace(Severity::Information, L"Loaded the configuration from {}", source);
    return true;
}

} // namespace

bool ConfigurationMgr::LoadConfigFromMemoryFile(Configuration& configuration, IndicatorsData& indicators)
{
    const CExecutionTimeTrace timing(L"ConfigurationMgr::LoadConfigFromMemoryFile");
    MemoryFile image(MemoryFile::Mode::Read, MemoryFile::Strings::Scrambled);
    // ReadImage runs only if the section could be mapped; otherwise the result is false.
    return image.LoadMemoryMappedFile() && ReadImage(image, kConfigurationSectionName, configuration, indicators);
}

bool ConfigurationMgr::LoadConfigFile(const std::wstring& path, Configuration& configuration,
                                      IndicatorsData& indicators)
{
    const CExecutionTimeTrace timing(L"ConfigurationMgr::LoadConfigFile");
    MemoryFile image(MemoryFile::Mode::Read, MemoryFile::Strings::Scrambled);
    if (!image.LoadFile(path, MemoryFile::Loading::Streamed)) {
        Trace(Severity::Error, L"Cannot load the configuration file {}", path);
        return false;
    }
    return ReadImage(image, path, configuration, indicators);
}

} // namespace hexpane
