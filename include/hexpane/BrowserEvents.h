#pragma once

#include <hexpane/ObjectModel.h>
#include <hexpane/PageObjects.h>

// The browser's events. The id of an event is the id of its interface: a handler asks the object that the broker gives
// it for that id. The caller frees every BSTR; one may be null even when the call succeeds.
namespace hexpane {

// Names one frame of a browser instance for as long as the page lasts.
using FrameKey = uint64_t;

// What every event about a page offers.
struct IUrlEventBase : IObjectBase {
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual HRESULT GetURL(BSTR* url) = 0; // 6
};

// What every event about one frame offers. The top-level document counts as a frame.
struct IFrameEventBase : IUrlEventBase {
    virtual HRESULT IsTopLevel(uint8_t* topLevel) = 0;         // 7
    virtual HRESULT GetTopLevelURL(BSTR* url) = 0;             // 8: of the page that holds the frame
    virtual HRESULT GetFrameKey(FrameKey* frame) = 0;          // 9
    virtual HRESULT GetDocument(IHostDocument** document) = 0; // 10
    // Leaves a request for the host, which looks at it when all handlers have run.
    virtual HRESULT SetProperty(const wchar_t* name, const VARIANT* value) = 0; // 11
};

// The browser is about to load a new page.
struct IBeginNavigationEvent : IUrlEventBase {
    static constexpr GUID kIid = MakeGuid("{030A300E-7D5A-4BAD-A4DA-4471B5F52697}");
};

// A frame has its final URL; its content is still to come.
struct IFrameNavigateCompleteEvent : IFrameEventBase {
    static constexpr GUID kIid = MakeGuid("{1A779B9C-A949-4327-B2F7-342B996290CF}");

    virtual void Reserved12() {}
    virtual HRESULT GetPageDataHint(BSTR* hint) = 0; // 13: not empty when IPageDataService may hold the page already
};

// The browser shows a new URL.
struct IUrlEvent : IFrameEventBase {
    static constexpr GUID kIid = MakeGuid("{E79FBB92-1CE1-46D0-A714-2B1CBFAF6374}");
};

// A frame has a document that can be read and scripted.
struct INavigateCompleteEvent : IFrameEventBase {
    static constexpr GUID kIid = MakeGuid("{C7BF71B4-808F-4E83-ADB1-44A7309DD08E}");
};

// A frame's document has loaded. A page's frames complete before the page itself.
struct IDocumentCompleteEvent : IFrameEventBase {
    static constexpr GUID kIid = MakeGuid("{0ABACA2E-5074-40C8-9227-505045EF6B82}");
};

// Set to VARIANT_TRUE on DocumentComplete, it has the host run the page-collection script in that frame. The answer is
// a script message whose name begins with the same four letters.
inline constexpr wchar_t kCollectPageProperty[] = L"zpex";

// The host has finished its own look at the page.
struct IAnalysisDoneEvent : IUrlEventBase {
    static constexpr GUID kIid = MakeGuid("{8F834AFB-9238-492F-B180-13BE4939DEDB}");
};

// No more is to come of the page.
struct IEndPageEvent : IUrlEventBase {
    static constexpr GUID kIid = MakeGuid("{65F7C6EF-C490-4635-8023-F017D7FCDBDF}");
};

// What the sender of a script message answers to; its text is the message.
using IScriptMessageData = ITextItem;

// A script in a page has sent a message.
struct IScriptMessageEvent : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{EC381A7C-E62E-47B3-8C07-EE0DA2DBA4DB}");

    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual HRESULT GetNameAndSender(BSTR* name, IObjectBase** sender) = 0; // 6
    virtual HRESULT GetFrame(IHostDocument** frame) = 0;                    // 7
    virtual void Reserved8() {}
    virtual void Reserved9() {}
    // The top-level document has 0. Other frames follow in the order of their first FrameNavigateComplete with a web
    // URL.
    virtual HRESULT GetFrameIndex(uint32_t* index) = 0; // 10
};

} // namespace hexpane
