/*
 * Provides event objects whose answers are fixed when they are made. A frame description is filled
 * in first and copied into the event, so changing the description afterwards doesn't alter an
 * event already under way. The class templates supply the shared operations for several event
 * interfaces, each layer adding to the one below. The one thing a handler can change is the
 * request to collect the page, which can be read back after firing.
 */
#pragma once

#include "base/platform/Bstr.h"
#include "frame/ObjectBase.h"
#include "frame/OutParameter.h"

#include <hexpane/BrowserEvents.h>

#include <string>

// The objects that handlers get. A test may derive from one to make an operation fail.
namespace hexpane::standin {

// What the events about a frame tell.
struct Frame {
    static constexpr FrameKey kTopLevelKey = 0x1000;

    std::wstring url{};
    RefPtr<IHostDocument> document{};
    FrameKey key = kTopLevelKey;
    bool topLevel = true;
    // Defaults to the frame's own URL, which is right for a top frame. It must stay declared after
    // url, as members are initialised in that order.
    std::wstring topLevelUrl = url;
    std::wstring pageDataHint{};

    // With a document that has nothing but its URL.
    static Frame Top(const std::wstring& url);
    // Frames are numbered from 1.
    Frame Child(uint32_t number, const std::wstring& childUrl) const;
};

// BeginNavigation, AnalysisDone and EndPage.
template <class Interface>
class PageEvent : public CObject<Interface> {
public:
    explicit PageEvent(std::wstring url) : m_url(std::move(url)) {}

    HRESULT GetURL(BSTR* url) override { return CopyToBstr(m_url, url); }

private:
    const std::wstring m_url;
};

// The URL event, NavigateComplete and DocumentComplete.
template <class Interface>
class FrameEvent : public PageEvent<Interface> {
public:
    explicit FrameEvent(const Frame& frame) : PageEvent<Interface>(frame.url), m_frame(frame) {}

    // Not locked, so ask only when the handlers have returned.
    bool IsCollectionRequested() const { return m_collectionRequested; }

    HRESULT IsTopLevel(uint8_t* topLevel) override { return CopyOut(m_frame.topLevel, topLevel); }
    HRESULT GetTopLevelURL(BSTR* url) override { return CopyToBstr(m_frame.topLevelUrl, url); }
    HRESULT GetFrameKey(FrameKey* frame) override { return CopyOut(m_frame.key, frame); }

    HRESULT GetDocument(IHostDocument** document) override
    {
        // A frame without a document gives E_FAIL, which lets a test play a page that isn't there
        // yet.
        return m_frame.document ? CopyOut(m_frame.document, document) : E_FAIL;
    }

    HRESULT SetProperty(const wchar_t* name, const VARIANT* value) override
    {
        // Accepts one property, and only as a VT_BOOL. Anything else is refused and leaves an
        // earlier request in place.
        if (!name || !value || std::wstring_view(name) != kCollectPageProperty || value->vt != VT_BOOL)
            return E_INVALIDARG;
        // VARIANT_TRUE is -1, so a boolVal of 1 counts as false here. The last call wins: a later
        // false withdraws the request.
        m_collectionRequested = value->boolVal == VARIANT_TRUE;
        return S_OK;
    }

protected:
    // Protected, so that derived events can answer from further parts of the description, as the
    // page data hint below does.
    const Frame m_frame;

private:
    bool m_collectionRequested = false;
};

class FrameNavigateCompleteEvent : public FrameEvent<IFrameNavigateCompleteEvent> {
public:
    using FrameEvent::FrameEvent;

    HRESULT GetPageDataHint(BSTR* hint) override { return CopyToBstr(m_frame.pageDataHint, hint); }
};

class ScriptMessageEvent : public CObject<IScriptMessageEvent> {
public:
    ScriptMessageEvent(std::wstring name, const std::wstring& text, RefPtr<IHostDocument> frame, uint32_t frameIndex);

    HRESULT GetNameAndSender(BSTR* name, IObjectBase** sender) override;
    HRESULT GetFrame(IHostDocument** frame) override { return CopyOut(m_frame, frame); }
    HRESULT GetFrameIndex(uint32_t* index) override { return CopyOut(m_frameIndex, index); }

private:
    const std::wstring m_name;
    // Made once from the text in the constructor, so every GetNameAndSender call gives the same
    // sender object.
    const RefPtr<IScriptMessageData> m_sender;
    const RefPtr<IHostDocument> m_frame;
    const uint32_t m_frameIndex;
};

} // namespace hexpane::standin
