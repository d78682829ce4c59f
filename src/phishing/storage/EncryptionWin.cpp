#include "phishing/storage/Encryption.h"

#include "frame/SettingsHelper.h"

namespace hexpane {

std::optional<std::wstring> ReadConfigurationKeySetting()
{
    vxSettingsHelper settings;
    std::wstring key;
    if (FAILED(settings.Initialize()) ||
        settings.GetString(SettingsScope::Machine, kEngineKey, L"ConfigurationKey", key) != S_OK)
        return std::nullopt;
    return key;
}

} // namespace hexpane
