/*
 * Reads and writes two values under the engine's key in machine scope, each call through a
 * settings helper that it creates and initializes for itself. The readers turn a failure into
 * nullopt, so a caller cannot tell an absent value from a store that did not open; of these cases
 * ReadTestSwitch traces the failed opening.
 */
#include "phishing/scoring/ScoringSettings.h"

#include "base/diagnostics/Trace.h"
#include "frame/SettingsHelper.h"

namespace hexpane {
namespace {

constexpr wchar_t kTestSwitchValue[] = L"CauseException";
constexpr wchar_t kRememberedSiteValue[] = L"WHITELIST";

} // namespace

std::optional<uint32_t> ScoringSettings::ReadTestSwitch()
{
    vxSettingsHelper settings;
    if (const HRESULT result = settings.Initialize(); FAILED(result)) {
        Trace(Severity::Error, L"Cannot open the settings to read {}: {}", kTestSwitchValue, Hex(result));
        return std::nullopt;
    }

    uint32_t value = 0;
    // Only S_OK counts as a value. Another success code would pass a FAILED test, but gives
    // nullopt here.
    if (settings.GetDword(SettingsScope::Machine, kEngineKey, kTestSwitchValue, value) != S_OK)
        return std::nullopt;
    return value;
}

std::optional<std::wstring> ScoringSettings::ReadRememberedSite()
{
    vxSettingsHelper settings;
    std::wstring digest;
    if (FAILED(settings.Initialize()) ||
        settings.GetString(SettingsScope::Machine, kEngineKey, kRememberedSiteValue, digest) != S_OK)
        return std::nullopt;
    return digest;
}

void ScoringSettings::WriteRememberedSite(const std::wstring& digest)
{
    if (vxSettingsHelper settings; SUCCEEDED(settings.Initialize()))
        settings.SetString(SettingsScope::Machine, kEngineKey, kRememberedSiteValue, digest.c_str());
}

} // namespace hexpane
