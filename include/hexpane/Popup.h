#pragma once

#include <hexpane/Browser.h>
#include <hexpane/ObjectModel.h>

// The host's popup control: a small window that renders an HTML template. All calls are on the browser's thread.
namespace hexpane {

// The window class of every popup.
inline constexpr wchar_t kPopupWindowClass[] = L"QVRUICTRLPOPUPWND";

// Where a popup lies, seen from its anchor.
enum class PopupSide : uint32_t {
    AboveOrBelow = 1, // or on the left; for pages that read from right to left
    Beside = 4,
    Above = 5,
};

enum class PopupEvent : uint32_t {
    Click = 0,
    Event2 = 2,
    Event128 = 128,
};

struct IPopupAttribute : IObjectBase {
    virtual const wchar_t* GetValue() = 0; // 3: may be null; lives as long as this object
};

// Changes show once they are committed. Narrow texts are UTF-8; lengths are in bytes, without the terminator.
struct IPopupElement : IObjectBase {
    virtual HRESULT SetInnerHtml(const char* html, uint64_t length) = 0;                 // 3
    virtual HRESULT GetAttribute(const char* name, IPopupAttribute** attribute) = 0;     // 4
    virtual HRESULT GetEventFlags(uint32_t* flags) = 0;                                  // 5
    virtual HRESULT SetInnerText(const char* text, uint64_t length) = 0;                 // 6
    virtual HRESULT RemoveAttribute(const char* name) = 0;                               // 7
    virtual HRESULT SetAttribute(const char* name, const wchar_t* value) = 0;            // 8
    virtual HRESULT SetElementFlags(uint32_t flags, uint32_t mask, uint32_t update) = 0; // 9
    virtual HRESULT Commit(uint32_t redraw) = 0;                                         // 10
};

struct IPopupDocument : IObjectBase {
    virtual HRESULT GetElementById(const char* id, IPopupElement** element) = 0; // 3
};

struct IPopupKeyEvent : IObjectBase {
    virtual uint32_t QueryKeyFlag() = 0; // 3: yes or no
    virtual uint32_t IsKeyEvent() = 0;   // 4: yes or no
    virtual uint32_t GetKeyCode() = 0;   // 5: a virtual-key code
};

// The owner of a popup. The control calls slots 3 to 7, also from inside Show, Refresh and Close.
struct IPopupWindowSink : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{AAF4AE27-B989-48AD-AD4E-BAB829686D74}");

    virtual HRESULT SetDocument(IPopupDocument* document) = 0; // 3: the template has loaded
    // Adjusts what the control proposes, in screen pixels.
    virtual HRESULT Place(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0; // 4
    virtual HRESULT OnElementEvent(IPopupElement* element, const wchar_t* id, PopupEvent event,
                                   uint8_t* handled) = 0;                                       // 5
    virtual HRESULT OnKey(IPopupElement* element, IPopupKeyEvent* event, uint8_t* handled) = 0; // 6: S_FALSE if ignored
    virtual HRESULT OnClosed() = 0;                                                             // 7
    virtual HRESULT Reserved8() = 0;
    virtual void Destroy() = 0;                             // 9: the destructor slot; others use Release
    virtual HRESULT SetControlOption(uint32_t option) = 0;  // 10
    virtual HRESULT GetControlOption(uint32_t* option) = 0; // 11
    virtual HRESULT SetControlValue(uint64_t value) = 0;    // 12
    virtual HRESULT FindOpenPopup(uint32_t* value) = 0;     // 13
    virtual HRESULT GetWindow(HWND* window) = 0;            // 14
    virtual HRESULT OnClick(const wchar_t* id, IPopupElement* element, uint8_t* handled) = 0;                // 15
    virtual HRESULT OnEvent128(const wchar_t* id, IPopupElement* element, uint8_t* handled) = 0;             // 16
    virtual HRESULT OnEvent2(const wchar_t* id, IPopupElement* element, uint8_t flag, uint8_t* handled) = 0; // 17
};

// Further places in which the control looks for what a template refers to.
struct PopupResources {
    uint64_t branding; // what IPopupHostService::GetValue gives for kBrandingModule
    uint64_t images;   // and for kImageModule
    HMODULE caller;
};

struct IPopupControl : IObjectBase {
    virtual HRESULT Show(HWND parent, const RECT* anchor, IBrowserService* site, uint32_t mode) = 0; // 3
    // The template is an HTML resource of the module.
    virtual HRESULT LoadTemplate(HMODULE module, const wchar_t* name, const PopupResources* resources,
                                 uint32_t resourceCount) = 0;                                                    // 4
    virtual HRESULT SetOptions(uint32_t reserved1, uint32_t reserved2, PopupSide wish, uint8_t rightToLeft) = 0; // 5
    virtual HRESULT SetSink(IPopupWindowSink* sink) = 0;      // 6: held until the popup has closed
    virtual HRESULT SetOption(uint32_t option) = 0;           // 7
    virtual HRESULT GetOption(uint32_t* option) = 0;          // 8
    virtual HRESULT GetSide(PopupSide* side) = 0;             // 9: the side that it took
    virtual HRESULT GetWindow(HWND* window) = 0;              // 10
    virtual HRESULT GetWorkArea(POINT point, RECT* area) = 0; // 11: of the screen that holds the point
    virtual HRESULT SetValue(uint64_t value) = 0;             // 12
    virtual HRESULT Refresh() = 0;                            // 13
    virtual HRESULT Close(uint8_t first, uint8_t second) = 0; // 14
    virtual HRESULT SetAutoClose(uint32_t delayMs) = 0;       // 15: 0 leaves the popup open until it is closed
};

// One for each browser instance.
struct IPopupHostService : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{942B9B55-EA6F-4626-8605-1E3E461E5283}");

    // For GetResourceModule and GetValue.
    static constexpr uint8_t kImageModule = 0;
    static constexpr uint8_t kBrandingModule = 1;

    virtual HRESULT GetResourceModule(uint8_t which, HMODULE* module) = 0; // 3: the host keeps it loaded
    virtual HRESULT GetValue(uint8_t which, uint64_t* value) = 0;          // 4
    virtual HRESULT CreateControl(IPopupControl** control) = 0;            // 5
    virtual HRESULT OpenReport(const wchar_t* url, uint8_t newTab, uint32_t reserved) = 0; // 6: the site's full report
    virtual HRESULT ReportSite(const wchar_t* url, uint32_t paneState) = 0;                // 7
};

} // namespace hexpane
