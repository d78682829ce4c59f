#pragma once

#include <hexpane/ObjectModel.h>
#include <hexpane/Variants.h>

#include <oleauto.h>

// The host's view of a page. Its objects may be touched only on the browser's thread, except for IHostFrame. The caller
// frees every BSTR. A text or an object that the page does not have may come back as null with a success.
namespace hexpane {

struct IHostCollection;
struct IHostDocument;

struct IHostElement : IObjectBase {
    // The node type of a comment, which is not the number that the DOM gives it.
    static constexpr int32_t kCommentNode = 3;

    virtual HRESULT GetAttribute(const wchar_t* name, BSTR* value) = 0;                        // 3
    virtual HRESULT GetElementsByTagName(const wchar_t* name, IHostCollection** elements) = 0; // 4
    virtual HRESULT GetHeight(uint32_t* height) = 0;                                           // 5: in page units
    virtual HRESULT GetInnerHtml(BSTR* html) = 0;                                              // 6
    virtual HRESULT GetInnerText(BSTR* text) = 0;                                              // 7
    virtual HRESULT GetOuterHtml(BSTR* html) = 0;                                              // 8
    virtual HRESULT GetTagName(BSTR* name) = 0;                                                // 9
    virtual HRESULT GetWidth(uint32_t* width) = 0;                                             // 10: in page units
    virtual HRESULT GetNodeType(int32_t* type) = 0;                                            // 11
    virtual HRESULT GetScreenRect(RECT* rectangle) = 0;                                        // 12
};

// Elements in document order.
struct IHostCollection : IObjectBase {
    virtual HRESULT GetItem(uint32_t index, IHostElement** element) = 0; // 3
    virtual HRESULT GetLength(uint32_t* length) = 0;                     // 4
};

// One FRAME or IFRAME of a document.
struct IHostSubFrame : IObjectBase {
    virtual HRESULT GetDocument(IHostDocument** document) = 0; // 3
};

struct IHostFrameCollection : IObjectBase {
    virtual HRESULT GetCount(uint32_t* count) = 0;                      // 3
    virtual HRESULT GetItem(uint32_t index, IHostSubFrame** frame) = 0; // 4
};

// Receives, on the browser's thread, the events that a page's scripts raise.
struct IPageEventSink : IObjectBase {
    // `arguments` holds an array of `count` VARIANTs. The element is the one that the event concerns, or null.
    virtual HRESULT OnPageEvent(BSTR name, VARIANT* arguments, uint32_t count, IHostElement* element) = 0; // 3
};

// The document of a page or a frame. In BrowserKind::Chrome it gives only its URL, its text and its frames, and answers
// to IHostFrame for the rest.
struct IHostDocument : IObjectBase {
    virtual HRESULT GetAllElements(IHostCollection** elements) = 0;                            // 3: comments included
    virtual HRESULT GetRootElement(IHostElement** element) = 0;                                // 4
    virtual HRESULT GetElementById(const wchar_t* id, IHostElement** element) = 0;             // 5
    virtual HRESULT GetForms(IHostCollection** forms) = 0;                                     // 6
    virtual HRESULT GetFrames(IHostFrameCollection** frames) = 0;                              // 7
    virtual HRESULT GetLinks(IHostCollection** links) = 0;                                     // 8
    virtual HRESULT IsAvailable(uint32_t* available) = 0;                                      // 9: 0 once it is left
    virtual HRESULT GetPageText(BSTR* text) = 0;                                               // 10: on any thread
    virtual HRESULT GetURL(BSTR* url) = 0;                                                     // 11: on any thread
    virtual HRESULT GetTitle(BSTR* title) = 0;                                                 // 12
    virtual HRESULT GetElementsByTagName(const wchar_t* name, IHostCollection** elements) = 0; // 13
    virtual HRESULT GetBody(IHostElement** body) = 0;                                          // 14
    virtual HRESULT GetReferrer(BSTR* referrer) = 0;                                           // 15

    // Calls a global function of the page. `arguments` is empty for none, the argument itself for one, and an array of
    // VARIANTs for several. A script's array comes back as VT_ARRAY | VT_VARIANT.
    virtual HRESULT CallFunction(BSTR name, VARIANT* arguments, uint32_t count, VARIANT* result) = 0; // 16
    // `arity` is one more than the number of the event's arguments. The document holds the sink until it is left.
    virtual HRESULT AttachEvent(const wchar_t* name, IPageEventSink* sink, uint32_t arity) = 0; // 17
    // Runs the text as a script element with that id.
    virtual HRESULT InsertScript(const wchar_t* script, const wchar_t* elementId) = 0; // 18
};

// The way into a page of BrowserKind::Chrome: JSON messages to the product's script there. It takes calls from any
// thread.
struct IHostFrame : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{B3D7FACD-E0BB-470C-8990-6B559BE5FEB2}");

    // The elements of a reply.
    static constexpr uint32_t kReplyUrls = 39;      // an array of texts that answers to kTextCollectionIid
    static constexpr uint32_t kReplyAccepted = 40;  // a boolean, as a 32-bit number
    static constexpr uint32_t kReplyDirection = 42; // a text

    virtual HRESULT GetWindowId(int32_t* id) = 0; // 3
    // Gives an object when the element exists.
    virtual HRESULT ElementExists(const wchar_t* id, uint32_t instance, IObjectBase** element) = 0; // 4
    // Sends UTF-8 text, and waits for the page's reply.
    virtual HRESULT SendMessage(const char* json, uint32_t timeoutMs, IVariantArray** reply) = 0; // 5
    // The sink gets every page event. The frame holds it until it is left.
    virtual HRESULT AttachEventSink(IPageEventSink* sink) = 0; // 6
};

// One for each browser instance: a page that the host has read before the browser shows it.
struct IPageDataService : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{2EC8972B-3743-4937-952E-76B6615B9F9C}");

    virtual HRESULT GetPageData(IHostDocument** page) = 0; // 3
    virtual HRESULT HasPageData(uint8_t* held) = 0;        // 4
};

} // namespace hexpane
