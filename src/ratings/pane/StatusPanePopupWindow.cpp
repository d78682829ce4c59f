#include "ratings/pane/StatusPanePopupWindow.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"
#include "frame/OnlineHelpLauncher.h"
#include "ratings/pane/PaneText.h"

#include <algorithm>

namespace hexpane {
namespace {

using StringUtilities::EqualsNoCase;

int32_t ToCoordinate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

PopupSide GetSide(IPopupControl& control)
{
    PopupSide side = PopupSide::Beside;
    control.GetSide(&side);
    return side;
}

} // namespace

HRESULT CStatusPanePopupWindow::Show(HMODULE resources, IPopupHostService* popupHost, IBrowserService* site,
                                     const RECT& anchor, PopupSide placement)
{
    m_resources = resources;
    m_frameWindow = nullptr;
    m_anchorOffset.reset();
    m_popupHost = popupHost;
    m_site = site;
    m_anchor = GetAnchorRect(anchor);
    return Create(resources, popupHost, site, m_anchor, GetTemplateName(), placement);
}

RECT CStatusPanePopupWindow::GetAnchorRect(const RECT& requested)
{
    if (requested.left || requested.top || requested.right || requested.bottom)
        return requested;
    RECT topEdge = GetContentRect();
    topEdge.bottom = topEdge.top;
    return topEdge;
}

HWND CStatusPanePopupWindow::GetFrameWindow()
{
    if (!m_frameWindow && m_site)
        m_site->GetFrameWindow(&m_frameWindow);
    return m_frameWindow;
}

HWND CStatusPanePopupWindow::GetContentWindow()
{
    if (!m_contentWindow && m_site)
        m_site->GetContentWindow(&m_contentWindow);
    return m_contentWindow;
}

RECT CStatusPanePopupWindow::GetContentRect()
{
    const HWND window = GetContentWindow();
    RECT client{};
    GetClientRect(window, &client);
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    if (ClientToScreen(window, &topLeft))
        ClientToScreen(window, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

HRESULT CStatusPanePopupWindow::Place(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    Guarded([&] {
        const auto control = GetControl();
        if (!control || !x || !y || !width || !height)
            return;
        const PopupSide side = GetSide(*control);
        if (side != PopupSide::Beside && side != PopupSide::AboveOrBelow)
            return;
        const auto around = GetSurroundings(*control, {*x, *y});
        if (!around)
            return;

        PaneBox box{*x, *y, *width, *height};
        const PaneArrow arrow = side == PopupSide::Beside ? PlaceBeside(box, *around) : PlaceAboveBelow(box, *around);
        *x = ToCoordinate(box.x);
        *y = ToCoordinate(box.y);
        *width = ToCoordinate(box.width);
        *height = ToCoordinate(box.height);
        ApplyArrow(arrow);
    });
    return S_OK;
}

std::optional<PaneSurroundings> CStatusPanePopupWindow::GetSurroundings(IPopupControl& control, POINT proposed)
{
    if (!m_body || !GetFrameWindow() || !GetContentWindow())
        return std::nullopt;

    RECT frame{};
    GetWindowRect(m_frameWindow, &frame);
    if (!m_anchorOffset)
        m_anchorOffset = {int64_t{m_anchor.left} - frame.left, int64_t{m_anchor.top} - frame.top};

    PaneSurroundings around{.anchor = m_anchor,
                            .anchorLeft = frame.left + m_anchorOffset->x,
                            .anchorTop = frame.top + m_anchorOffset->y,
                            .content = GetContentRect()};
    control.GetWorkArea(proposed, &around.workArea);
    return around;
}

void CStatusPanePopupWindow::ApplyArrow(const PaneArrow& arrow)
{
    const auto body = m_body;
    if (!body)
        return;
    const std::wstring style = L"foreground-position: " + std::to_wstring(arrow.offset) + L"px " + arrow.position;
    body->RemoveAttribute("pointer");
    body->Commit(kRedraw);
    body->SetAttribute("style", style.c_str());
    body->SetAttribute("pointer", arrow.pointer);
    body->Commit(kRedraw);
    Trace(Severity::Information, L"Arrow style {}, pointer {}", style, arrow.pointer);
}

void CStatusPanePopupWindow::ApplyPointerOfSide()
{
    const auto control = GetControl();
    if (!control)
        return;
    if (const PopupSide side = GetSide(*control); side != PopupSide::AboveOrBelow)
        SetElementAttribute("body", "pointer", side == PopupSide::Above ? L"Bottom" : L"Left");
}

HRESULT CStatusPanePopupWindow::NotifyListener()
{
    if (m_listener)
        m_listener->OnStatusPaneClosed();
    return S_OK;
}

HRESULT CStatusPanePopupWindow::OnClick(const wchar_t* id, IPopupElement* element, uint8_t* handled)
{
    if (!element)
        return S_OK;
    if (!handled)
        return E_INVALIDARG;

    return Guarded(E_FAIL, [&] {
        const RefPtr self(this);
        const std::wstring action = GetAction(element);
        *handled = 1;
        if (!id)
            return S_OK;

        if (EqualsNoCase(id, L"Help")) {
            if (const Bstr topic = GetHelpTopic(); !topic.IsNull()) {
                Close(0, 0);
                OpenHelp(topic);
            } else {
                Close(1, 0);
            }
        } else if (EqualsNoCase(action, L"closePopup")) {
            Close(1, 1);
        } else {
            RunCommand(id);
        }
        return S_OK;
    });
}

void CStatusPanePopupWindow::RunCommand(const wchar_t* id)
{
    if (!m_listener)
        return;
    bool close = true;
    m_listener->OnStatusPaneCommand(id, m_state, close);
    if (close)
        Close(1, 0);
}

HRESULT CStatusPanePopupWindow::OnKey(IPopupElement*, IPopupKeyEvent* event, uint8_t* handled)
{
    if (!handled)
        return E_INVALIDARG;

    return Guarded(E_FAIL, [&] {
        const RefPtr self(this);
        if (!*handled && event && event->IsKeyEvent() && HandleKey(*event))
            *handled = 1;
        return *handled ? S_OK : S_FALSE;
    });
}

bool CStatusPanePopupWindow::HandleKey(IPopupKeyEvent& event)
{
    const uint32_t key = event.GetKeyCode();
    if (key >= VK_PRIOR && key <= VK_DOWN && event.QueryKeyFlag()) {
        Close(0, 1);
        return true;
    }

    const Bstr topic = key == VK_F1 ? GetHelpTopic() : Bstr();
    if (topic.IsNull())
        return false;
    Close(0, 1);
    OpenHelp(topic);
    return true;
}

Bstr CStatusPanePopupWindow::GetHelpTopic()
{
    const auto info = GetStateInfo(m_state);
    return info ? TextOf(*info, &IPaneStateInfo::GetHelpTopic) : Bstr();
}

void CStatusPanePopupWindow::OpenHelp(const Bstr& topic)
{
    std::wstring url;
    vxOnlineHelpLauncher::GetHelpURL(topic.Get(), url);

    const auto site = m_site;
    if (!site || url.empty()) {
        Trace(Severity::Error, L"Cannot show the help on {} in the browser; asking the product", topic.View());
        vxOnlineHelpLauncher::LaunchHelp(topic.Get(), GetContentWindow());
    } else if (const HRESULT result = site->Navigate(url.c_str(), 0, 0); FAILED(result)) {
        Trace(Severity::Error, L"Cannot navigate to {}: {}", url, Hex(result));
    }
}

RefPtr<IPopupElement> CStatusPanePopupWindow::FindElement(const char* id)
{
    const auto document = GetDocument();
    RefPtr<IPopupElement> element;
    return document && SUCCEEDED(document->GetElementById(id, element.Put())) ? element : nullptr;
}

HRESULT CStatusPanePopupWindow::SetElementAttribute(const char* id, const char* name, const wchar_t* value)
{
    const auto element = FindElement(id);
    if (!element)
        return E_FAIL;
    element->SetAttribute(name, value);
    return element->Commit(kRedraw);
}

HRESULT CStatusPanePopupWindow::SetElementHtml(const char* id, std::wstring_view text, Content content)
{
    const auto element = FindElement(id);
    if (!element)
        return E_FAIL;
    if (content == Content::Text)
        return WriteElement(*element, text, content);
    return WriteElement(*element, StringUtilities::ReplaceAll(text, L"\n", L"<br>"), content);
}

HRESULT CStatusPanePopupWindow::WriteElement(IPopupElement& element, std::wstring_view text, Content content)
{
    const std::string bytes = EncodeForPopup(text);
    const HRESULT result = content == Content::Html ? element.SetInnerHtml(bytes.c_str(), bytes.size())
                                                    : element.SetInnerText(bytes.c_str(), bytes.size());
    return SUCCEEDED(result) ? element.Commit(kRedraw) : result;
}

HRESULT CStatusPanePopupWindow::HideElement(const char* id)
{
    return SetElementAttribute(id, "style", L"display: none");
}

HRESULT CStatusPanePopupWindow::SetShown(const char* id, bool shown)
{
    return SetElementAttribute(id, "show", shown ? L"yes" : L"no");
}

} // namespace hexpane
