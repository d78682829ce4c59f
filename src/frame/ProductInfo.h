#pragma once

#include "base/platform/CriticalSection.h"
#include "base/platform/Handles.h"

#include <hexpane/Settings.h>

#include <atomic>
#include <optional>
#include <string>

namespace hexpane {

// What the installed product is called. Each value is read on first demand, on any thread, and kept once it is known.
class ProductInfo {
public:
    static ProductInfo& Instance();

    // From the branding module, or else from the registry. These two may throw std::bad_alloc.
    std::optional<std::wstring> GetProductName();
    std::wstring GetVersion(); // empty while it cannot be found

    bool IsStandalone();

private:
    enum class Standalone { NotRead, No, Yes };

    HRESULT LoadProductSettings();
    HRESULT ReadProductKey();
    bool LoadBranding();
    bool GetProductNameFromRegistry();

    CriticalSection m_lock;
    bool m_loaded = false;
    uint32_t m_productId = UINT32_MAX;
    std::wstring m_helpFile;
    uint32_t m_nameResourceId = 0;
    uint32_t m_iconResourceId = 0;
    UniqueModule m_brandingModule;
    std::wstring m_productName;
    UniqueIcon m_icon;
    std::wstring m_registryProductName;
    std::wstring m_version;
    std::atomic<Standalone> m_standalone{Standalone::NotRead};
};

} // namespace hexpane
