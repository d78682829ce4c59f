/*
 * Declares a simple page document for use where a handler expects a real one, and a maker for
 * frame collections. A document gets its URL and text when constructed, then its frames, and only
 * then goes to its users. From there on it is just read, which is why it has no lock.
 */
#pragma once

#include "frame/ObjectBase.h"

#include <hexpane/PageObjects.h>

#include <string>
#include <vector>

namespace hexpane::standin {

// A document with a URL, a text and frames, but no elements and no scripts. Richer ones derive from it.
class Document : public CObject<IHostDocument> {
public:
    explicit Document(std::wstring url, std::wstring text = {}) : m_url(std::move(url)), m_text(std::move(text)) {}

    // Before the document is handed out.
    void AddFrame(RefPtr<IHostDocument> frame) { m_frames.push_back(std::move(frame)); }

    HRESULT GetURL(BSTR* url) override;
    HRESULT GetPageText(BSTR* text) override;
    HRESULT GetFrames(IHostFrameCollection** frames) override;
    HRESULT IsAvailable(uint32_t* available) override;

    // From here on the calls fail without touching their out parameters, so a caller must check
    // the result before using them. A derived class overrides those it supports.
    HRESULT GetAllElements(IHostCollection**) override { return E_NOTIMPL; }
    HRESULT GetRootElement(IHostElement**) override { return E_NOTIMPL; }
    HRESULT GetElementById(const wchar_t*, IHostElement**) override { return E_NOTIMPL; }
    HRESULT GetForms(IHostCollection**) override { return E_NOTIMPL; }
    HRESULT GetLinks(IHostCollection**) override { return E_NOTIMPL; }
    HRESULT GetTitle(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetElementsByTagName(const wchar_t*, IHostCollection**) override { return E_NOTIMPL; }
    HRESULT GetBody(IHostElement**) override { return E_NOTIMPL; }
    HRESULT GetReferrer(BSTR*) override { return E_NOTIMPL; }
    HRESULT CallFunction(BSTR, VARIANT*, uint32_t, VARIANT*) override { return E_NOTIMPL; }
    HRESULT AttachEvent(const wchar_t*, IPageEventSink*, uint32_t) override { return E_NOTIMPL; }
    HRESULT InsertScript(const wchar_t*, const wchar_t*) override { return E_NOTIMPL; }

private:
    const std::wstring m_url;
    const std::wstring m_text;
    std::vector<RefPtr<IHostDocument>> m_frames;
};

// A document's place in the vector is its index in the collection. An empty vector gives a
// collection with the count 0.
RefPtr<IHostFrameCollection> MakeFrameCollection(std::vector<RefPtr<IHostDocument>> documents);

} // namespace hexpane::standin
