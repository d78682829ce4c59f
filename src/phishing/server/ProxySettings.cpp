#include "phishing/server/ProxySettings.h"

#include "base/diagnostics/Trace.h"
#include "frame/ModuleLoader.h"

namespace hexpane {
namespace {

constexpr wchar_t kProxyKey[] = L"Connections\\Proxy\\HTTP";

bool IsOn(ISettingsKey& key, const wchar_t* name)
{
    uint32_t value = 0;
    return SUCCEEDED(key.GetDword(name, &value)) && value != 0;
}

HRESULT ReadText(ISettingsKeyEx& key, const wchar_t* name, std::wstring& text)
{
    RefPtr<ITextItem> item;
    const HRESULT result = key.GetText(name, item.Put());
    if (FAILED(result))
        return result;
    if (!item)
        return E_FAIL;
    text = item->GetText() ? item->GetText() : L"";
    return result;
}

HRESULT ReadManualProxy(ISettingsKeyEx& key, std::optional<ManualProxy>& manual)
{
    const auto isBroken = [](HRESULT result) {
        const bool broken = FAILED(result) && result != kSettingNotFound;
        if (broken)
            Trace(Severity::Error, L"Cannot read the settings of the manual proxy: {}", Hex(result));
        return broken;
    };

    ManualProxy proxy;
    const HRESULT server = ReadText(key, L"Manual_Proxy_Server", proxy.server);
    if (server == kSettingNotFound)
        return S_OK;
    if (isBroken(server))
        return E_FAIL;

    uint32_t port = 0;
    const HRESULT portRead = key.GetDword(L"Manual_Proxy_Port", &port);
    if (SUCCEEDED(portRead))
        proxy.port = port;
    else if (portRead == kSettingNotFound)
        Trace(Severity::Warning, L"The manual proxy has no port; using {}", proxy.port);

    if (isBroken(portRead) || isBroken(ReadText(key, L"Username", proxy.userName)) ||
        isBroken(ReadText(key, L"Password", proxy.password)))
        return E_FAIL;

    Trace(Severity::Information, L"The manual proxy is {}, port {}, user {}", proxy.server, proxy.port, proxy.userName);
    manual = std::move(proxy);
    return S_OK;
}

HRESULT ReadProxySettings(ISettingsKey* plainKey, ProxySettings& settings)
{
    const auto key = Query<ISettingsKeyEx>(plainKey);
    if (!key)
        return E_INVALIDARG;

    if (IsOn(*key, L"Auto_Config_Enabled"))
        ReadText(*key, L"Auto_Config_URL", settings.autoConfigUrl);
    settings.autoDetect = IsOn(*key, L"Auto_Detect_DHCP_Enabled");
    return IsOn(*key, L"Manual_Proxy_Enabled") ? ReadManualProxy(*key, settings.manual) : S_OK;
}

} // namespace

std::wstring ManualProxy::Address() const
{
    return port == 0 ? server : server + L':' + std::to_wstring(port);
}

HRESULT LoadProxySettings(ProxySettings& settings)
{
    settings = {};
    RefPtr<ISettingsManager> manager;
    CreateSettingsManagerFromModule(kSettingsLibrary, 0, GetModuleLoader(), manager);
    if (!manager)
        return S_OK;

    RefPtr<ISettingsKey> key;
    if (const HRESULT result = manager->OpenKey(kProxyKey, key.Put()); FAILED(result)) {
        Trace(Severity::Information, L"Cannot open the key {}: {}", kProxyKey, Hex(result));
        return E_FAIL;
    }

    ProxySettings read;
    const HRESULT result = ReadProxySettings(key.Get(), read);
    if (SUCCEEDED(result))
        settings = std::move(read);
    return result;
}

} // namespace hexpane
