#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "ratings/annotation/PageScript.h"
#include "ratings/annotation/SearchAnnotationMgr.h"
#include "ratings/pane/StatusPanePopupWindow.h"

#include <algorithm>
#include <cmath>

namespace hexpane {
namespace {

using StringUtilities::EqualsNoCase;

enum class MouseButton { Left, Right, Other };

MouseButton ReadButton(VARIANT argument, BrowserType type)
{
    constexpr LONG kRight = 2;

    VARIANT number{};
    if (FAILED(VariantChangeType(&number, &argument, VARIANT_NOVALUEPROP, VT_I4)))
        return MouseButton::Other;
    if (number.lVal == kRight)
        return MouseButton::Right;
    const bool left = type == BrowserType::First
                          ? number.lVal == 1
                          : number.lVal == 0 && (type == BrowserType::Second || type == BrowserType::Third);
    return left ? MouseButton::Left : MouseButton::Other;
}

// Where the pointer is inside the image, in page units. A script that cannot tell says -1.
std::optional<POINT> ParsePointerOffset(const VARIANT& argument)
{
    const std::wstring_view text = argument.vt == VT_BSTR && argument.bstrVal ? argument.bstrVal : L"";
    const size_t comma = text.find(L',');
    if (comma == std::wstring_view::npos)
        return std::nullopt;
    const POINT offset{StringUtilities::ToInt(text.substr(0, comma)), StringUtilities::ToInt(text.substr(comma + 1))};
    return offset.x != -1 && offset.y != -1 ? std::optional(offset) : std::nullopt;
}

// The page chooses the length, so the result is kept to what can safely be added to a position on the screen.
LONG ToPixels(int64_t pageUnits, float scale)
{
    constexpr float kLimit = 1 << 24;
    const float pixels = static_cast<float>(std::abs(pageUnits)) * scale;
    return std::isnan(pixels) ? 0 : static_cast<LONG>(std::clamp(pixels, -kLimit, kLimit));
}

// Finds the image on the screen from where the pointer is.
std::optional<RECT> LocateByPointer(const VARIANT& pointerOffset, IHostElement& image, IBrowserService& browser)
{
    const auto offset = ParsePointerOffset(pointerOffset);
    uint32_t width = 0;
    uint32_t height = 0;
    if (!offset || FAILED(image.GetWidth(&width)) || FAILED(image.GetHeight(&height)) || width == 0 || height == 0)
        return std::nullopt;

    float scale = 1;
    browser.GetScaleFactor(&scale);
    POINT cursor{};
    if (!GetCursorPos(&cursor))
        return std::nullopt;
    const LONG left = cursor.x - ToPixels(offset->x, scale);
    const LONG top = cursor.y - ToPixels(offset->y, scale);
    return RECT{left, top, left + ToPixels(width, scale), top + ToPixels(height, scale)};
}

HRESULT RefuseEvent(std::wstring_view name, size_t arguments, HRESULT result)
{
    Trace(Severity::Error, L"Cannot handle the page event {} with {} arguments: {}", name, arguments, Hex(result));
    return result;
}

bool IsInForeground(IBrowserService& browser)
{
    HWND frame = nullptr;
    browser.GetFrameWindow(&frame);
    return GetForegroundWindow() == frame;
}

} // namespace

HRESULT CSearchAnnotationMgr::OnPageEvent(BSTR name, VARIANT* arguments, uint32_t count, IHostElement* element)
{
    if (!name)
        return E_INVALIDARG;

    const RefPtr self(this);
    const qzScopedLock lock(m_lock);
    HRESULT result = S_OK;
    if (!Guarded([&] { result = HandlePageEvent(name, arguments, count, element); })) {
        ForgetOpenPane();
        if (m_pane)
            m_pane->Close(0, 0);
    }
    return result;
}

HRESULT CSearchAnnotationMgr::HandlePageEvent(std::wstring_view name, const VARIANT* arguments, uint32_t count,
                                              IHostElement* element)
{
    if (EqualsNoCase(name, kScrollEvent.name)) {
        if (count != kScrollEvent.arguments || !m_pane)
            return RefuseEvent(name, count, E_FAIL);
        ClosePane(true);
        ForgetOpenPane();
    }

    if (!element)
        return RefuseEvent(name, count, E_INVALIDARG);
    if (EqualsNoCase(name, kMouseUpEvent.name)) {
        OnResultMouseUp(arguments, count, *element);
        return S_OK;
    }

    const auto browser = m_browser;
    if (count != kPointerEvent.arguments || !m_pane || !browser)
        return RefuseEvent(name, count, E_FAIL);
    if (!UsesMessages() && !IsInForeground(*browser) && !IsPaneOpen()) {
        Trace(Severity::Information, L"The browser is not in the foreground");
        return S_OK;
    }
    return OnResultPointedAt(ElementsOf(arguments), *element, *browser);
}

HRESULT CSearchAnnotationMgr::OnResultPointedAt(std::span<const VARIANT> arguments, IHostElement& element,
                                                IBrowserService& browser)
{
    std::wstring id;
    if (const HRESULT result = GetResultElementId(element, id); FAILED(result))
        return result;
    if (arguments.size() != kPointerEvent.arguments)
        return RefuseEvent(kPointerEvent.name, arguments.size(), E_INVALIDARG);
    const auto key = ParsePageKey(arguments[0]);
    if (!key)
        return E_INVALIDARG;
    if (*key == m_openPaneKey && id == m_openPaneElement && IsPaneOpen())
        return S_OK;

    const PagePtr page = FindPage(*key);
    if (!page) {
        Trace(Severity::Error, L"The pointer is over an image of the unknown page {}", *key);
        return S_OK;
    }

    RECT anchor{};
    if (const HRESULT result = GetAnchor(arguments[1], element, browser, anchor); FAILED(result)) {
        Trace(Severity::Error, L"Cannot find {} on the screen: {}", id, Hex(result));
        return result;
    }

    bool rightToLeft = page->rightToLeft;
    if (const auto document = page->document; document && GetBrowserType() == BrowserType::First)
        GetPageDirection(*document, rightToLeft);

    const auto index = ParseResultIndex(id);
    if (!index || *index >= page->results.size()) {
        Trace(Severity::Error, L"{} is none of the page's {} results", id, page->results.size());
        return E_FAIL;
    }
    // Only now, or an open pane would go on showing one result while its commands went to another.
    SetOpenPane(*key, std::move(id));
    ShowPane(page->results[*index], anchor, rightToLeft);
    return S_OK;
}

// An anchor that stays empty leaves the choice to the pane.
HRESULT CSearchAnnotationMgr::GetAnchor(const VARIANT& pointerOffset, IHostElement& element, IBrowserService& browser,
                                        RECT& anchor)
{
    if (const auto located = LocateByPointer(pointerOffset, element, browser)) {
        anchor = *located;
        return S_OK;
    }
    return UsesMessages() ? S_OK : element.GetScreenRect(&anchor);
}

void CSearchAnnotationMgr::ShowPane(const AnnotationResult& result, const RECT& anchor, bool rightToLeft)
{
    const auto pane = m_pane;
    if (!pane)
        return;

    pane->SetState(result.state, result.threats.Get(), result.shopping.Get());
    const PopupSide side = rightToLeft ? PopupSide::AboveOrBelow : PopupSide::Beside;
    const HMODULE resources = GetResourceModule();
    if (const HRESULT shown = pane->Show(resources, m_popupHost.Get(), m_browser.Get(), anchor, side); FAILED(shown)) {
        Trace(Severity::Error, L"Cannot show the status pane: {}", Hex(shown));
        return;
    }
    // The manager may have been shut down from inside that call.
    if (pane == m_pane) {
        pane->SetListener(this);
        pane->Refresh();
    }
}

HRESULT CSearchAnnotationMgr::OnResultMouseUp(const VARIANT* arguments, uint32_t count, IHostElement& element)
{
    if (!m_browser)
        return E_FAIL;
    const auto values = ElementsOf(arguments);
    if (count != kMouseUpEvent.arguments || values.size() != count)
        return RefuseEvent(kMouseUpEvent.name, count, E_INVALIDARG);

    switch (ReadButton(values[1], GetBrowserType())) {
    case MouseButton::Left:
        return OpenReportOfResult(values[0], element);
    case MouseButton::Right:
        ClosePane(false);
        ForgetOpenPane();
        return S_OK;
    case MouseButton::Other:
        break;
    }
    return S_FALSE;
}

HRESULT CSearchAnnotationMgr::OpenReportOfResult(const VARIANT& pageKey, IHostElement& element)
{
    std::wstring id;
    if (const HRESULT result = GetResultElementId(element, id); FAILED(result))
        return result;
    const auto key = ParsePageKey(pageKey);
    if (!key)
        return E_INVALIDARG;
    if (const auto url = GetUrlOfResult(*key, id))
        OpenFullReport(*url);
    return S_OK;
}

std::optional<std::wstring> CSearchAnnotationMgr::GetUrlOfResult(PageKey key, std::wstring_view elementId)
{
    const auto index = ParseResultIndex(elementId);
    const PagePtr page = FindPage(key);
    if (index && page && *index < page->urls.size())
        return page->urls[*index];
    Trace(Severity::Error, L"Page {} has no result \"{}\"", key, elementId);
    return std::nullopt;
}

void CSearchAnnotationMgr::OnStatusPaneClosed()
{
    const qzScopedLock lock(m_lock);
    if (m_pane)
        m_pane->SetListener(nullptr);
}

void CSearchAnnotationMgr::OnStatusPaneCommand(const wchar_t* elementId, PaneState state, bool& close)
{
    const RefPtr self(this);
    Guarded([&] {
        const qzScopedLock lock(m_lock);
        const auto url = elementId ? GetUrlOfResult(m_openPaneKey, m_openPaneElement) : std::nullopt;
        if (!url)
            return;

        if (EqualsNoCase(elementId, L"FullReport")) {
            OpenFullReport(*url);
            close = false;
        } else if (EqualsNoCase(elementId, L"ReportSite")) {
            const auto popupHost = m_popupHost;
            const HRESULT result =
                popupHost ? popupHost->ReportSite(UrlWithoutPassword(*url).c_str(), static_cast<uint32_t>(state))
                          : E_FAIL;
            if (FAILED(result))
                Trace(Severity::Error, L"Cannot report {}: {}", *url, Hex(result));
        }
    });
}

// The result's URL is the page's, so it may carry a password; the host is given the URL without it, as the rating
// service is. The result list keeps its own.
HRESULT CSearchAnnotationMgr::OpenFullReport(const std::wstring& url)
{
    const auto popupHost = m_popupHost;
    const HRESULT result =
        popupHost && !url.empty() ? popupHost->OpenReport(UrlWithoutPassword(url).c_str(), 1, 0) : E_FAIL;
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot open the report on {}: {}", url, Hex(result));
    return result;
}

HMODULE CSearchAnnotationMgr::GetResourceModule()
{
    HMODULE module = nullptr;
    if (m_popupHost)
        m_popupHost->GetResourceModule(IPopupHostService::kBrandingModule, &module);
    if (!module)
        Trace(Severity::Error, L"The popup host has no branding module");
    return module;
}

bool CSearchAnnotationMgr::IsPaneOpen()
{
    return m_pane && m_pane->IsOpen();
}

void CSearchAnnotationMgr::ClosePane(bool scrolled)
{
    if (const auto pane = m_pane; pane && pane->IsOpen())
        pane->Close(scrolled, 0);
}

void CSearchAnnotationMgr::SetOpenPane(PageKey key, std::wstring elementId)
{
    m_openPaneKey = key;
    m_openPaneElement = std::move(elementId);
}

void CSearchAnnotationMgr::ForgetOpenPane()
{
    SetOpenPane(kNoPage, {});
}

} // namespace hexpane
