#include "frame/ProductInfo.h"

#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Errors.h"
#include "base/platform/Module.h"
#include "base/platform/Path.h"
#include "base/platform/Registry.h"
#include "frame/ModuleLoader.h"
#include "frame/ResourceModule.h"
#include "frame/SettingsKeys.h"

#include <hexpane/Runtime.h>

#include <mutex>

namespace hexpane {
namespace {

constexpr wchar_t kProductKey[] = L"VLX\\Product";
constexpr size_t kRegistryNameSize = 256;

HRESULT OpenProductKey(RefPtr<ISettingsKeyEx>& extended)
{
    RefPtr<ISettingsManager> manager;
    HRESULT result = CreateSettingsManagerFromModule(kSettingsLibrary, 0, GetModuleLoader(), manager);
    if (FAILED(result) || !manager)
        return AsFailure(result);

    RefPtr<ISettingsKey> key;
    result = manager->OpenKey(kProductKey, key.Put());
    if (FAILED(result))
        return result;
    extended = Query<ISettingsKeyEx>(key);
    return extended ? S_OK : E_NOINTERFACE;
}

void LocalizeHelpFile(std::wstring& path)
{
    const PathParts parts = SplitPath(path);
    if (parts.fileName.empty())
        return;
    if (!qzFindLocalizedFile(std::wstring(parts.folder).c_str(), std::wstring(parts.fileName).c_str(), path))
        Trace(Severity::Error, L"There is no localised {}: error {}", path, GetLastError());
}

bool ReadStandalone()
{
    RefPtr<ISettingsStore> store;
    RefPtr<ISettingsKey> key;
    if (FAILED(CreateSettingsManager(GetModuleLoader(), store)) || !store ||
        FAILED(store->OpenKey(kInstallOptionsKey, key.Put())) || !key)
        return false;

    uint32_t standalone = 0;
    if (const HRESULT result = key->GetDword(L"StandaloneVaultix", &standalone); FAILED(result)) {
        Trace(Severity::Verbose, L"Cannot read whether the product stands alone: {}", Hex(result));
        return false;
    }
    return standalone != 0;
}

} // namespace

ProductInfo& ProductInfo::Instance()
{
    static ProductInfo instance;
    return instance;
}

std::optional<std::wstring> ProductInfo::GetProductName()
{
    const std::scoped_lock lock(m_lock);
    if (SUCCEEDED(LoadProductSettings()))
        return m_productName;
    if (GetProductNameFromRegistry())
        return m_registryProductName;
    return std::nullopt;
}

std::wstring ProductInfo::GetVersion()
{
    const std::scoped_lock lock(m_lock);
    if (m_version.empty()) {
        if (std::wstring folder; qzExpandPathVariable(L"%INSTALLCACHEDIR%", folder)) {
            m_version = folder.substr(folder.rfind(L'\\') + 1);
        } else {
            Trace(Severity::Error, L"Cannot find the install cache folder: error {}", GetLastError());
            ReportErrorEvent(GetLastError());
        }
    }
    return m_version;
}

bool ProductInfo::IsStandalone()
{
    // Two first callers may both read the store; they find the same.
    if (m_standalone == Standalone::NotRead)
        m_standalone = ReadStandalone() ? Standalone::Yes : Standalone::No;
    return m_standalone == Standalone::Yes;
}

HRESULT ProductInfo::LoadProductSettings()
{
    if (m_loaded)
        return S_OK;

    HRESULT result = ReadProductKey();
    if (SUCCEEDED(result)) {
        m_brandingModule = UniqueModule(LoadResourceModule());
        result = m_brandingModule ? S_OK : LastErrorAsFailure();
    }
    if (FAILED(result)) {
        Trace(Severity::Error, L"Cannot load the product's settings and branding: {}", Hex(result));
        ReportErrorEvent(result);
        return E_FAIL;
    }

    m_loaded = LoadBranding();
    return m_loaded ? S_OK : E_FAIL;
}

HRESULT ProductInfo::ReadProductKey()
{
    RefPtr<ISettingsKeyEx> key;
    HRESULT result = OpenProductKey(key);
    if (SUCCEEDED(result))
        result = key->GetDword(L"ProductID", &m_productId);

    RefPtr<ITextItem> helpFile;
    if (SUCCEEDED(result))
        result = key->GetText(L"HelpFile", helpFile.Put());
    if (FAILED(result))
        return result;
    m_helpFile = helpFile && helpFile->GetText() ? helpFile->GetText() : L"";
    LocalizeHelpFile(m_helpFile);

    result = key->GetDword(L"NameResID", &m_nameResourceId);
    return FAILED(result) ? result : key->GetDword(L"IconResID", &m_iconResourceId);
}

bool ProductInfo::LoadBranding()
{
    m_productName = FindResourceString(m_brandingModule.Get(), m_nameResourceId);
    if (m_productName.empty())
        return false;
    Trace(Severity::Information, L"The product is {}", m_productName);

    // The icon that LoadIconW gives is shared, and is not ours to destroy.
    const HICON icon = LoadIconW(m_brandingModule.Get(), MAKEINTRESOURCEW(m_iconResourceId));
    m_icon = UniqueIcon(icon ? CopyIcon(icon) : nullptr);
    return static_cast<bool>(m_icon);
}

bool ProductInfo::GetProductNameFromRegistry()
{
    Guarded([&] {
        if (!m_registryProductName.empty())
            return;

        const wchar_t* path = qzGetProductRegistryKey();
        if (!path || !*path) {
            Trace(Severity::Error, L"The runtime names no registry key: error {}", GetLastError());
            ReportErrorEvent(GetLastError());
            return;
        }

        UniqueRegistryKey key;
        if (OpenProductRegistryKey(path, key) != ERROR_SUCCESS)
            return;
        if (std::optional<std::wstring> name = ReadRegistryString(key.Get(), L"PRODUCTNAME", kRegistryNameSize)) {
            m_registryProductName = std::move(*name);
            Trace(Severity::Information, L"The registry calls the product {}", m_registryProductName);
        }
    });
    return !m_registryProductName.empty();
}

} // namespace hexpane
