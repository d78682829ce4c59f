/*
 * Reads the plug-ins' start-up switches through the host's settings service and fills in missing
 * ones from the install options. Web protection and the forced lookups are only read. The ratings
 * switches go through WayguardSwitches, which takes a stored value first, then the install option,
 * and writes the outcome back so that the next start finds it stored. Failures are logged or
 * answered with a default and do not reach the caller as errors.
 */
#include "module/PluginSettings.h"

#include "base/diagnostics/Trace.h"
#include "frame/HostAccess.h"
#include "frame/ModuleLoader.h"

#include <optional>

namespace hexpane {
namespace {

constexpr wchar_t kFormProtectionDataKey[] = L"KDX\\VLX\\WGKDX\\QuelvixPIIFormProtection";
constexpr wchar_t kDisableRatingsOption[] = L"DisableVarnoxDefault";
constexpr wchar_t kHideMarkupOption[] = L"HideSearchEngineMarkupDefault";

RefPtr<IHostSettingsKey> OpenKey(IHostSettingsService& settings, const wchar_t* path)
{
    RefPtr<IHostSettingsKey> key;
    return SUCCEEDED(settings.OpenKey(path, key.Put())) ? key : nullptr;
}

RefPtr<IHostSettingsKey> OpenWebProtectionKey(IPluginHost* host)
{
    RefPtr<IHostSettingsService> settings;
    GetSettingsService(settings, host);
    // The pointer decides, not the result of the call: without a service there is no key.
    return settings ? OpenKey(*settings, kWebProtectionKey) : nullptr;
}

// A missing value and one that cannot be read look the same to the callers.
std::optional<uint32_t> ReadDword(IHostSettingsKey& key, const wchar_t* name)
{
    uint32_t value = 0;
    return SUCCEEDED(key.GetDword(name, &value)) ? std::optional(value) : std::nullopt;
}

// Holds references to the caller's service and writer, so it must not outlive them. A writer
// fetched for one switch stays with the caller and serves the next.
class WayguardSwitches {
public:
    WayguardSwitches(IHostSettingsService& settings, RefPtr<CSettingsWriter>& writer)
        : m_settings(settings), m_writer(writer)
    {}

    bool SettleComponent() { return Settle(kWayguardKey, kDisableRatingsOption); }
    void SettleMarkup() { Settle(kMarkupKey, kHideMarkupOption); }

    void SettleFormProtection()
    {
        // This tests whether there is an answer, not whether it is on: a stored 0 ends here as
        // well, and so does a missing key.
        if (ReadSwitch(kFormProtectionKey))
            return;
        const RefPtr<IHostSettingsKey> data = OpenKey(m_settings, kFormProtectionDataKey);
        if (!data)
            return;
        // Only a stored 0 stops the default. A missing value does not equal 0, so it goes on to
        // WriteDefault.
        if (ReadDword(*data, kEnabledValue) == 0U)
            Trace(Severity::Information, L"The settings data turn the form-data protection off");
        else
            WriteDefault(kFormProtectionKey, kDisableRatingsOption);
    }

private:
    // Gives the state in force: the stored one if there is one, else the default just chosen.
    bool Settle(const wchar_t* path, const wchar_t* offOption)
    {
        const std::optional<bool> stored = ReadSwitch(path);
        return stored ? *stored : WriteDefault(path, offOption);
    }

    // Nothing when the key is there but its value is not. A missing key counts as on, and is left missing.
    std::optional<bool> ReadSwitch(const wchar_t* path)
    {
        const RefPtr<IHostSettingsKey> key = OpenKey(m_settings, path);
        if (!key) {
            Trace(Severity::Error, L"Cannot open the key {}", path);
            return true;
        }
        const std::optional<uint32_t> value = ReadDword(*key, kEnabledValue);
        // Any value but 0 is on here, whereas IsWebProtectionEnabled accepts only 1.
        return value ? std::optional(*value != 0) : std::nullopt;
    }

    bool WriteDefault(const wchar_t* path, const wchar_t* offOption)
    {
        const RefPtr<IHostSettingsKey> options = OpenKey(m_settings, kInstallOptionsKey);
        // Without install options the switch counts as on and nothing is written.
        if (!options)
            return true;

        // The option says "disable", so its sense is turned round: a missing option or 0 gives on,
        // 1 gives off.
        const bool enabled = ReadDword(*options, offOption).value_or(0) == 0;
        if (!m_writer)
            m_writer = CSettingsWriter::GetInstance(GetModuleLoader());
        // A failed write does not change the answer. The value is still missing then, so the next
        // start tries again.
        if (!m_writer || FAILED(m_writer->WriteEnabled(path, enabled)))
            Trace(Severity::Error, L"Cannot write the default {} of {}", enabled, path);
        return enabled;
    }

    IHostSettingsService& m_settings;
    RefPtr<CSettingsWriter>& m_writer;
};

} // namespace

bool IsWebProtectionEnabled(IPluginHost* host)
{
    const RefPtr<IHostSettingsKey> key = OpenWebProtectionKey(host);
    if (!key)
        return false;

    uint32_t enabled = 0;
    const HRESULT result = key->GetDword(kEnabledValue, &enabled);
    // Only a value that is really absent defaults to on; any other failure gives off in the last
    // line.
    if (result == kSettingNotFound)
        return true;
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot read whether web protection is on: {}", Hex(result));
    return SUCCEEDED(result) && enabled == 1;
}

ForcedLookups ReadForcedLookups(IPluginHost* host)
{
    const RefPtr<IHostSettingsKey> key = OpenWebProtectionKey(host);
    if (!key)
        return {};

    const auto isSet = [&](const wchar_t* name) {
        const std::optional<uint32_t> value = ReadDword(*key, name);
        if (!value)
            Trace(Severity::Information, L"Cannot read {}", name);
        // Only 1 forces a lookup. A missing value or 2 does not.
        return value == 1U;
    };
    return {isSet(L"ForcePhishingLookup_OnContentLoaded"), isSet(L"ForcePhishingLookup_OnAnalysisDone")};
}

bool ReadWayguardSettings(IPluginHost* host, RefPtr<CSettingsWriter>& writer)
{
    RefPtr<IHostSettingsService> settings;
    // The result serves only the message; the missing service is what ends the call.
    if (const HRESULT result = GetSettingsService(settings, host); !settings) {
        Trace(Severity::Error, L"The host has no settings service: {}", Hex(result));
        return false;
    }

    WayguardSwitches switches(*settings, writer);
    // The component's switch alone is returned, but the other two are settled even when it is off,
    // so that they get their defaults.
    const bool enabled = switches.SettleComponent();
    switches.SettleMarkup();
    switches.SettleFormProtection();
    return enabled;
}

} // namespace hexpane
