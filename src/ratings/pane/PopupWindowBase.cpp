#include "ratings/pane/PopupWindowBase.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Errors.h"
#include "base/text/StringUtilities.h"

namespace hexpane {
namespace {

// Every action that begins with this closes the popup, "kvltlb_closePopup" among them.
constexpr std::wstring_view kCloseAction = L"kvltlb_close";

constexpr uint32_t kResourceCount = 3;
constexpr uint32_t kShowMode = 3;
constexpr uint32_t kEvent2Flag = 1 << 6;

PopupResources GetPopupResources(IPopupHostService& popupHost)
{
    PopupResources resources{.branding = 0, .images = 0, .caller = ThisModule()};
    popupHost.GetValue(IPopupHostService::kBrandingModule, &resources.branding);
    popupHost.GetValue(IPopupHostService::kImageModule, &resources.images);
    return resources;
}

} // namespace

template <class Call>
HRESULT CPopupWindowBase::WithControl(HRESULT withoutControl, Call call)
{
    return Guarded(E_FAIL, [&] {
        const auto control = GetControl();
        return control ? call(*control) : withoutControl;
    });
}

HRESULT CPopupWindowBase::Create(HMODULE resources, IPopupHostService* popupHost, IBrowserService* site, RECT anchor,
                                 const wchar_t* templateName, PopupSide placement)
{
    if (!popupHost || !site || !resources)
        return E_INVALIDARG;

    const RefPtr self(this);
    Close(0, 0);

    RefPtr<IPopupControl> control;
    if (const HRESULT result = popupHost->CreateControl(control.Put()); FAILED(result) || !control)
        return AsFailure(result);
    {
        const qzScopedLock lock(m_lock);
        m_control = control;
    }

    const PopupResources further = GetPopupResources(*popupHost);
    control->LoadTemplate(resources, templateName, &further, kResourceCount);

    uint8_t rightToLeft = 1;
    site->IsRightToLeft(&rightToLeft);
    control->SetOptions(0, 0, placement, rightToLeft);
    control->SetSink(this);
    control->SetAutoClose(0);

    HWND parent = nullptr;
    site->GetContentWindow(&parent);
    return control->Show(parent, &anchor, site, kShowMode);
}

HRESULT CPopupWindowBase::Refresh()
{
    return WithControl(E_UNEXPECTED, [](IPopupControl& control) { return control.Refresh(); });
}

HRESULT CPopupWindowBase::Close(uint8_t first, uint8_t second)
{
    const RefPtr self(this);
    RefPtr<IPopupControl> control;
    RefPtr<IPopupDocument> document;
    {
        const qzScopedLock lock(m_lock);
        control = std::move(m_control);
        document = std::move(m_document);
    }
    return control ? control->Close(first, second) : E_UNEXPECTED;
}

bool CPopupWindowBase::IsOpen()
{
    HWND window = nullptr;
    return SUCCEEDED(GetWindow(&window)) && IsWindow(window);
}

HRESULT CPopupWindowBase::SetDocument(IPopupDocument* document)
{
    RefPtr held(document);
    const qzScopedLock lock(m_lock);
    std::swap(m_document, held);
    return S_OK;
}

HRESULT CPopupWindowBase::OnElementEvent(IPopupElement* element, const wchar_t* id, PopupEvent event, uint8_t* handled)
{
    if (!handled)
        return E_INVALIDARG;

    return Guarded(E_FAIL, [&] {
        switch (event) {
        case PopupEvent::Click:
            if (!StringUtilities::StartsWithNoCase(GetAction(element), kCloseAction))
                return OnClick(id, element, handled);
            Close(0, 0);
            *handled = 1;
            return S_OK;
        case PopupEvent::Event2:
            if (uint32_t flags = 0; element && SUCCEEDED(element->GetEventFlags(&flags)))
                return OnEvent2(id, element, (flags & kEvent2Flag) != 0, handled);
            return S_OK;
        case PopupEvent::Event128:
            return OnEvent128(id, element, handled);
        }
        return S_OK;
    });
}

HRESULT CPopupWindowBase::SetControlOption(uint32_t option)
{
    return WithControl(E_FAIL, [&](IPopupControl& control) { return control.SetOption(option); });
}

HRESULT CPopupWindowBase::GetControlOption(uint32_t* option)
{
    return WithControl(E_FAIL, [&](IPopupControl& control) { return control.GetOption(option); });
}

HRESULT CPopupWindowBase::SetControlValue(uint64_t value)
{
    return WithControl(E_UNEXPECTED, [&](IPopupControl& control) {
        control.SetValue(value);
        return S_OK;
    });
}

HRESULT CPopupWindowBase::GetWindow(HWND* window)
{
    return WithControl(E_FAIL, [&](IPopupControl& control) { return control.GetWindow(window); });
}

HRESULT CPopupWindowBase::FindOpenPopup(uint32_t* value)
{
    if (!value)
        return E_INVALIDARG;
    const HWND popup = FindWindowW(kPopupWindowClass, nullptr);
    *value = popup ? static_cast<uint32_t>(GetWindowLongPtrW(popup, GWLP_USERDATA)) : 0;
    return popup ? S_OK : S_FALSE;
}

RefPtr<IPopupControl> CPopupWindowBase::GetControl()
{
    const qzScopedLock lock(m_lock);
    return m_control;
}

RefPtr<IPopupDocument> CPopupWindowBase::GetDocument()
{
    const qzScopedLock lock(m_lock);
    return m_document;
}

std::wstring CPopupWindowBase::GetAction(IPopupElement* element)
{
    RefPtr<IPopupAttribute> action;
    if (!element || FAILED(element->GetAttribute("action", action.Put())) || !action)
        return {};
    const wchar_t* value = action->GetValue();
    return value ? value : L"";
}

} // namespace hexpane
