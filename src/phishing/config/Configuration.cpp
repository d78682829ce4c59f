/*
 * Reads the configuration section by section from a memory file and signals an event after each
 * group, so that other threads can use the early sections while the later ones still load.
 * CreateEvents has to come before the loading and the waits. Read stops at the first section that
 * fails, and neither signals the fully-loaded event nor abandons the others itself. Abandon
 * releases whoever still waits.
 */
#include "phishing/config/Configuration.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "phishing/storage/Record.h"

namespace hexpane {
namespace {

// A section that comes later in the file never has a shorter limit than an earlier one.
constexpr uint32_t kProxyPatternsTimeout = 5000;
constexpr uint32_t kBlockListTimeout = 5000;
constexpr uint32_t kSafeListsTimeout = 7500;
constexpr uint32_t kFullyLoadedTimeout = 10000;

// Returns true so that it can stand in the && chain of Read.
bool Announce(SectionEvent& section)
{
    section.SetLoaded();
    return true;
}

// Only the exact version is read; an older one is refused just like a newer one.
bool IsKnownVersion(uint8_t version)
{
    if (version != Configuration::kVersion)
        Trace(Severity::Error, L"The configuration has version {}, not {}", version, Configuration::kVersion);
    return version == Configuration::kVersion;
}

} // namespace

std::array<SectionEvent*, 5> Configuration::Events()
{
    // Abandon goes through this list in order, so the fully-loaded event must stay first.
    return {&m_fullyLoaded, &m_safeListsLoaded, &m_blockListLoaded, &m_proxyPatternsLoaded, &m_resourcesLoaded};
}

void Configuration::CreateEvents()
{
    for (SectionEvent* event : Events()) {
        // A failure is only logged, and the remaining events are still created.
        if (!event->Create())
            Trace(Severity::Error, L"Cannot create an event of the configuration: error {}", LastSystemError());
    }
}

void Configuration::Abandon()
{
    // The fully-loaded event comes first, so that whoever is woken sees IsAbandoned.
    for (SectionEvent* event : Events())
        event->Abandon();
}

bool Configuration::Read(MemoryFile& file)
{
    const CExecutionTimeTrace timing(L"Loading Configuration");
    RecordReader record(file, "Configuration::Read");
    // The label is for the timing trace only and plays no part in reading.
    const auto load = [&](const wchar_t* label, auto& section) {
        const CExecutionTimeTrace sectionTiming(label);
        return record.Fields(section);
    };

    // The && chain runs from left to right, which is the order of the file, so the lines must not
    // be rearranged. Each Announce is reached only if everything before it was read. After a
    // failure or an exception the result is false, but the events already signalled stay so. The
    // unused texts are read as well, because the sections behind them can be reached only past
    // them.
    return Guarded(false, [&] {
        uint8_t version = 0;
        // clang-format off
        return record.Fields(version) && IsKnownVersion(version) &&
               record.Fields(m_resources) && Announce(m_resourcesLoaded) &&
               load(L"Loading proxy patterns", m_proxyPatterns) && Announce(m_proxyPatternsLoaded) &&
               load(L"Loading Block List", m_blockList) && Announce(m_blockListLoaded) &&
               load(L"Loading Safe List", m_safeList) &&
               load(L"Loading exception domains", m_exceptionDomains) &&
               load(L"Loading fullURLDomains", m_fullUrlDomains) &&
               load(L"Loading search services", m_searchServices) &&
               load(L"Loading popular sites", m_popularSites) && Announce(m_safeListsLoaded) &&
               load(L"Loading web hosting sites", m_webHostingSites) &&
               load(L"Loading trusted Domain sites", m_trustedDomainSites) &&
               load(L"Loading URL Analysis Data", m_urlAnalysisData) &&
               record.StartBlock() && record.Fields(m_unusedTexts) && record.EndBlock() &&
               load(L"Loading trustedDomainInfoManager", m_trustedDomainInfo) &&
               load(L"Loading Copyright Strings", m_copyrightWords);
        // clang-format on
    });
}

bool Configuration::WaitOnProxyPatternsLoaded() const
{
    const CExecutionTimeTrace timing(L"WaitOnProxyPatternsLoaded");
    return m_proxyPatternsLoaded.Wait(m_stopEvent, kProxyPatternsTimeout);
}

bool Configuration::WaitOnBlocklistLoaded() const
{
    const CExecutionTimeTrace timing(L"WaitOnBlocklistLoaded");
    return m_blockListLoaded.Wait(m_stopEvent, kBlockListTimeout);
}

// Stands for five sections, from the safe list to the popular sites, and not for the safe list
// alone.
bool Configuration::WaitOnSafeListLoaded() const
{
    const CExecutionTimeTrace timing(L"WaitOnSafeListLoaded");
    return m_safeListsLoaded.Wait(m_stopEvent, kSafeListsTimeout);
}

// The sections after the popular sites have no event of their own, so whoever needs one of them
// has to wait here.
bool Configuration::WaitOnConfigFullyLoaded() const
{
    const CExecutionTimeTrace timing(L"WaitOnConfigFullyLoaded");
    return m_fullyLoaded.Wait(m_stopEvent, kFullyLoadedTimeout);
}

} // namespace hexpane
