#pragma once

#include "base/platform/CriticalSection.h"
#include "frame/ObjectBase.h"

#include <hexpane/Browser.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hexpane::standin {

class BrowserService final : public CObject<IBrowserService> {
public:
    // What the service answers. Change it only while the module is not at work on the tab.
    struct Traits {
        BrowserType type = BrowserType::First;
        uint32_t majorVersion = 11;
        std::optional<std::wstring> resourceProtocol;
        HWND frameWindow = nullptr;
        HWND contentWindow = nullptr;
        bool rightToLeft = false;
        float scale = 1;
        std::function<void(const wchar_t* url)> onNavigate;
    };

    Traits traits;

    // The top-level document, which also gives the page's URL. Null for none.
    void SetDocument(RefPtr<IHostDocument> document);
    // The URLs that Navigate was given.
    std::vector<std::wstring> Navigations() const;

    HRESULT Navigate(const wchar_t* url, uint32_t, uint32_t) override;
    HRESULT GetResourceProtocol(BSTR* protocol) override;
    HRESULT GetDocument(IHostDocument** document) override;
    HRESULT GetBrowserType(BrowserType* type) override;
    HRESULT GetBrowserVersion(uint32_t* major, uint32_t* minor) override;
    HRESULT GetFrameWindow(HWND* window) override;
    HRESULT GetContentWindow(HWND* window) override;
    HRESULT IsRightToLeft(uint8_t* rightToLeft) override;
    HRESULT GetPageURL(BSTR* url) override;
    HRESULT GetScaleFactor(float* pixelsPerPageUnit) override;

private:
    mutable CriticalSection m_lock;
    RefPtr<IHostDocument> m_document;
    std::vector<std::wstring> m_navigations;
};

class PageDataService final : public CObject<IPageDataService> {
public:
    // Null for none.
    void Hold(RefPtr<IHostDocument> page);

    HRESULT GetPageData(IHostDocument** page) override;
    HRESULT HasPageData(uint8_t* held) override;

private:
    CriticalSection m_lock;
    RefPtr<IHostDocument> m_page;
};

} // namespace hexpane::standin
