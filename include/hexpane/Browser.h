#pragma once

#include <hexpane/ObjectModel.h>
#include <hexpane/PageObjects.h>
#include <hexpane/Plugin.h>

// The host's services around the browser. The id of a service is the id of its interface. The caller frees every BSTR.
namespace hexpane {

struct ISharedObjectModule;

// Which browser it is. This is not the BrowserKind, which says only how pages are reached.
enum class BrowserType : uint32_t {
    Unknown = 0,
    First = 1,  // numbers the left mouse button 1
    Second = 2, // this one and the third number it 0
    Third = 3,  // this one and the fourth keep the product's images in a folder below their resource protocol
    Fourth = 4,
};

// One for each browser instance.
struct IBrowserService : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{35FAC42B-5A12-4DAE-800F-91E574A6012B}");

    virtual HRESULT Navigate(const wchar_t* url, uint32_t reserved1, uint32_t reserved2) = 0; // 3
    // The prefix under which pages reach the product's own resources; may be null.
    virtual HRESULT GetResourceProtocol(BSTR* protocol) = 0;                 // 4
    virtual HRESULT GetDocument(IHostDocument** document) = 0;               // 5: the top-level one
    virtual HRESULT GetBrowserType(BrowserType* type) = 0;                   // 6
    virtual HRESULT GetBrowserVersion(uint32_t* major, uint32_t* minor) = 0; // 7
    virtual HRESULT GetFrameWindow(HWND* window) = 0;                        // 8
    virtual HRESULT GetContentWindow(HWND* window) = 0;                      // 9
    virtual HRESULT IsRightToLeft(uint8_t* rightToLeft) = 0;                 // 10
    virtual HRESULT GetPageURL(BSTR* url) = 0;                               // 11
    virtual HRESULT GetScaleFactor(float* pixelsPerPageUnit) = 0;            // 12
};

// What the host knows about a URL.
struct IUrlFlags : IObjectBase {
    // No script may be run in the page to collect it.
    static constexpr uint32_t kDoNotCollect = 0x800000;

    virtual HRESULT GetFlags(uint32_t* flags) = 0; // 3
};

// Forms, or the fields of one. An item is asked for its interface.
struct IHostObjectList : IObjectBase {
    virtual HRESULT GetCount(uint32_t* count) = 0;                   // 3
    virtual HRESULT GetItem(uint32_t index, IObjectBase** item) = 0; // 4
};

struct IHostFormField : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{5890E809-CF25-4EE7-BC81-811A9F9884A2}");

    // The host's number for what the field asks for, such as a password or a card number.
    virtual HRESULT GetIndex(uint32_t* index) = 0; // 3
};

struct IHostForm : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{61E45BFA-6D4A-4CF8-8B88-65D0C067C0B2}");

    virtual HRESULT GetFields(IHostObjectList** fields) = 0; // 3
};

// The forms of one document.
struct IHostForms : IObjectBase {
    virtual HRESULT GetForms(IHostObjectList** forms) = 0; // 3
};

struct IFormSink : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{D83E4CA1-2FF3-46AF-B220-9BD2FB920C4E}");
    static constexpr GUID kAlternateIid = MakeGuid("{C4A5C315-F4DD-44AD-9574-4D79E8AC0F6D}");

    virtual HRESULT OnFormsReady(IHostForms* forms) = 0; // 3
};

// One for the whole host.
struct IBrowserHelperService : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{19F043D8-992B-4FCF-A900-C83AAAB467FD}");

    virtual HRESULT GetSharedObjectModule(ISharedObjectModule** module) = 0;      // 3
    virtual HRESULT RegisterFormSink(InstanceId instance, IFormSink* sink) = 0;   // 4: the service holds the sink
    virtual HRESULT UnregisterFormSink(InstanceId instance, IFormSink* sink) = 0; // 5
    virtual HRESULT GetUrlFlags(const wchar_t* url, IUrlFlags** flags) = 0;       // 6
};

struct IHostCallback : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{E50B2A50-3750-48B5-B539-C7C287D1360E}");

    virtual HRESULT OnPosted(uint64_t code, uint64_t id) = 0; // 3
    virtual void Destroy() = 0;                               // 4: the destructor slot; others use Release
};

// One for the whole host. It takes calls from any thread, and calls back on the thread of the browser instance, once
// for each post and each timer, while the registration holds. Cookies and timer ids are never 0.
struct IHostCallbackService : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{87955855-C748-45C3-8C7F-3ABB44199334}");

    virtual HRESULT Register(InstanceId instance, uint32_t* cookie) = 0;                                          // 3
    virtual HRESULT Unregister(uint32_t cookie) = 0;                                                              // 4
    virtual HRESULT Post(uint32_t cookie, IHostCallback* callback, uint32_t code, uint64_t id, uint8_t flag) = 0; // 5
    virtual HRESULT SetTimer(uint32_t cookie, IHostCallback* callback, uint32_t code, uint64_t id, uint32_t delayMs,
                             uint32_t* timer) = 0;                  // 6
    virtual HRESULT KillTimer(uint32_t cookie, uint32_t timer) = 0; // 7: harmless for one that has run
};

} // namespace hexpane
