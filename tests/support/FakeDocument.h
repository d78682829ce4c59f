#pragma once

#include "frame/ObjectBase.h"

#include <hexpane/PageObjects.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hexpane::test {

// An element of a made-up page. What is left without a value cannot be read: the call for it fails.
struct FakeNode {
    std::wstring tag{}; // in upper case
    std::map<std::wstring, std::wstring> attributes{};
    std::optional<std::wstring> text = L"";
    std::optional<std::wstring> html = L""; // inner HTML; of a comment, all of it
    std::vector<FakeNode> children{};
    std::optional<uint32_t> width{};
    std::optional<uint32_t> height{};
    bool isComment = false;
    bool isGone = false; // collections count it, but cannot give it
    bool throws = false; // when it is asked for its tag name
};

// A document that can be walked, for as long as it lives. It has no frames and runs no scripts.
class FakeDocument final : public CObject<IHostDocument> {
public:
    explicit FakeDocument(FakeNode body) { m_root.children.push_back(std::move(body)); }

    HRESULT GetAllElements(IHostCollection** elements) override;
    HRESULT GetRootElement(IHostElement** element) override;
    HRESULT GetForms(IHostCollection** forms) override { return GetElementsByTagName(L"form", forms); }
    HRESULT GetLinks(IHostCollection** links) override { return GetElementsByTagName(L"a", links); }
    HRESULT GetURL(BSTR* text) override;
    HRESULT GetTitle(BSTR* text) override;
    HRESULT GetElementsByTagName(const wchar_t* name, IHostCollection** elements) override;
    HRESULT GetBody(IHostElement** body) override;
    HRESULT GetReferrer(BSTR* text) override;

    HRESULT GetElementById(const wchar_t*, IHostElement**) override { return E_NOTIMPL; }
    HRESULT GetFrames(IHostFrameCollection**) override { return E_NOTIMPL; }
    HRESULT IsAvailable(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetPageText(BSTR*) override { return E_NOTIMPL; }
    HRESULT CallFunction(BSTR, VARIANT*, uint32_t, VARIANT*) override { return E_NOTIMPL; }
    HRESULT AttachEvent(const wchar_t*, IPageEventSink*, uint32_t) override { return E_NOTIMPL; }
    HRESULT InsertScript(const wchar_t*, const wchar_t*) override { return E_NOTIMPL; }

    FakeNode& Root() { return m_root; }

    std::optional<std::wstring> url;
    std::optional<std::wstring> title;
    std::optional<std::wstring> referrer;

private:
    FakeNode m_root{.tag = L"HTML"};
};

} // namespace hexpane::test
