#pragma once

#include "base/platform/Clock.h"
#include "frame/SettingsHelper.h"
#include "phishing/scoring/Verdict.h"

#include <string>

namespace hexpane {

// The lookup server's verdicts of one UTC day, in the machine-wide settings, so that they outlive the process:
//
//     VLX\ZPEX\2026-12-9    one DWORD for each URL, named by the URL's digest
//
// The day is that of the construction, however long the process runs.
class CZPEXVerdictCache {
public:
    explicit CZPEXVerdictCache(const Clock& clock = Clock::System());

    // Opens the store and deletes every other day, once. Until it has succeeded nothing is found or stored.
    HRESULT Init();

    // The URL is given as it may be shown (UrlData::ShownUrl): an unsalted digest of a URL with a password would let a
    // guessed password be confirmed from the store.
    bool Lookup(const std::wstring& url, Verdict& verdict);
    void Store(const std::wstring& url, Verdict verdict);

    static std::wstring MakeValueName(const std::wstring& url);

private:
    void PruneOldDays();

    const std::wstring m_today;
    const std::wstring m_dayKey;
    vxSettingsHelper m_settings;
    std::atomic<bool> m_isOpen{false};
};

} // namespace hexpane
