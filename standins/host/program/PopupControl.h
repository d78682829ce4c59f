#pragma once

#include "frame/ObjectBase.h"
#include "standins/host/program/DriverLink.h"
#include "standins/host/program/PlainWindow.h"

#include <hexpane/Popup.h>

namespace hexpane::standin {

// A popup that Chromium renders over the page; driver/popup.mjs is the other end.
class PopupControl final : public CObject<IPopupControl> {
public:
    // The work area is where a popup can be seen.
    PopupControl(DriverLink& driver, const RECT& workArea) : m_driver(driver), m_workArea(workArea) {}

    void Click(const std::string& elementId);
    // Tells whether the popup's owner took the key.
    bool PressKey(uint32_t keyCode);

    HRESULT Show(HWND parent, const RECT* anchor, IBrowserService* site, uint32_t mode) override;
    HRESULT LoadTemplate(HMODULE module, const wchar_t* name, const PopupResources*, uint32_t) override;
    HRESULT SetOptions(uint32_t, uint32_t, PopupSide wish, uint8_t rightToLeft) override;
    HRESULT SetSink(IPopupWindowSink* sink) override;
    HRESULT SetOption(uint32_t option) override;
    HRESULT GetOption(uint32_t* option) override;
    HRESULT GetSide(PopupSide* side) override;
    HRESULT GetWindow(HWND* window) override;
    HRESULT GetWorkArea(POINT, RECT* area) override;
    HRESULT SetValue(uint64_t value) override;
    HRESULT Refresh() override;
    HRESULT Close(uint8_t, uint8_t) override;
    // This control never closes by itself.
    HRESULT SetAutoClose(uint32_t delayMs) override { return delayMs == 0 ? S_OK : E_NOTIMPL; }

private:
    DriverLink& m_driver;
    const RECT m_workArea;
    std::string m_template;
    PopupSide m_side = PopupSide::Beside;
    bool m_rightToLeft = false;
    uint32_t m_option = 0;
    RECT m_anchor{};
    RefPtr<IPopupWindowSink> m_sink;
    UniqueWindow m_window;
};

} // namespace hexpane::standin
