#pragma once

#include "frame/ObjectBase.h"

#include <hexpane/Popup.h>
#include <hexpane/Runtime.h>

#include <string>

namespace hexpane {

// The owner of one of the host's popup controls. While it is open, it and the control hold each other.
//
// The control may call back from inside any call, and whoever is told of the closing may drop the last reference. So
// the lock is never held across a call to the control, and an operation that can close the popup holds the window.
class CPopupWindowBase : public CObject<IPopupWindowSink> {
public:
    // These two give E_UNEXPECTED when no popup is open. The flags of Close are the control's.
    HRESULT Refresh();
    HRESULT Close(uint8_t first, uint8_t second);
    bool IsOpen();

    HRESULT SetDocument(IPopupDocument* document) override;
    HRESULT Place(int32_t*, int32_t*, int32_t*, int32_t*) override { return S_OK; }
    HRESULT OnElementEvent(IPopupElement* element, const wchar_t* id, PopupEvent event, uint8_t* handled) override;
    HRESULT OnKey(IPopupElement*, IPopupKeyEvent*, uint8_t*) override { return S_OK; }
    HRESULT OnClosed() override { return S_OK; }
    HRESULT Reserved8() override { return S_OK; }
    HRESULT SetControlOption(uint32_t option) override;
    HRESULT GetControlOption(uint32_t* option) override;
    HRESULT SetControlValue(uint64_t value) override;
    HRESULT FindOpenPopup(uint32_t* value) override;
    HRESULT GetWindow(HWND* window) override;
    HRESULT OnClick(const wchar_t*, IPopupElement*, uint8_t*) override { return S_OK; }
    HRESULT OnEvent128(const wchar_t*, IPopupElement*, uint8_t*) override { return S_OK; }
    HRESULT OnEvent2(const wchar_t*, IPopupElement*, uint8_t, uint8_t*) override { return S_OK; }

protected:
    // Opens a popup in place of the one that is open.
    HRESULT Create(HMODULE resources, IPopupHostService* popupHost, IBrowserService* site, RECT anchor,
                   const wchar_t* templateName, PopupSide placement);

    RefPtr<IPopupControl> GetControl();
    RefPtr<IPopupDocument> GetDocument();

    // Empty when the element has none.
    static std::wstring GetAction(IPopupElement* element);

private:
    void Destroy() override { delete this; }

    template <class Call>
    HRESULT WithControl(HRESULT withoutControl, Call call);

    qzCriticalSection m_lock; // guards the two that follow
    RefPtr<IPopupControl> m_control;
    RefPtr<IPopupDocument> m_document;
};

} // namespace hexpane
