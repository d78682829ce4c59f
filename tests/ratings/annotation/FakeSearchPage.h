#pragma once

#include "base/platform/CodePage.h"
#include "frame/OutParameter.h"
#include "frame/VariantArrays.h"
#include "ratings/annotation/PageScript.h"
#include "standins/host/core/Document.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <functional>

namespace hexpane::test {

// An annotation image of 16 by 16, or any other element with one attribute.
class FakeElement final : public CObject<IHostElement> {
public:
    static constexpr RECT kScreenRect{10, 20, 26, 36};

    explicit FakeElement(std::wstring attribute) : m_attribute(std::move(attribute)) {}

    HRESULT GetAttribute(const wchar_t*, BSTR* value) override { return CopyToBstr(m_attribute, value); }
    HRESULT GetHeight(uint32_t* height) override { return CopyOut(16, height); }
    HRESULT GetWidth(uint32_t* width) override { return CopyOut(16, width); }
    HRESULT GetScreenRect(RECT* rectangle) override { return CopyOut(kScreenRect, rectangle); }

    HRESULT GetElementsByTagName(const wchar_t*, IHostCollection**) override { return E_NOTIMPL; }
    HRESULT GetInnerHtml(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetInnerText(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetOuterHtml(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetTagName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetNodeType(int32_t*) override { return E_NOTIMPL; }

private:
    const std::wstring m_attribute;
};

// A search page with its annotation script, which answers both calls and messages.
class FakeSearchPage final : public standin::Document, public IHostFrame {
public:
    struct Collection {
        PageKey key;
        PageNumber number;
        bool rescan;

        friend bool operator==(const Collection&, const Collection&) = default;
    };

    // How it behaves.
    std::vector<const wchar_t*> urls{L"http://a.example/", L"http://b.example/"}; // null stands for a number
    std::wstring rootDirection;
    const wchar_t* direction = L"ltr";
    bool broken = false;
    bool refuses = false;
    bool available = true;
    std::function<void()> duringSetResults;

    // What has happened to it.
    std::vector<std::wstring> scripts;
    std::vector<Collection> collections;
    bool toldOfNewerBrowser = false;
    std::wstring images; // the list that it has accepted
    std::vector<std::pair<std::wstring, uint32_t>> events;
    RefPtr<IPageEventSink> sink;
    Json::Value message;

    FakeSearchPage() : Document(L"http://search.test/") {}

    uint64_t AddRef() override { return Document::AddRef(); }
    uint64_t Release() override { return Document::Release(); }
    HRESULT QueryInterface(const GUID& iid, void** object) override { return Document::QueryInterface(iid, object); }
    uint64_t References() { return AddRef(), Release(); }

    HRESULT IsAvailable(uint32_t* answer) override { return CopyOut(available, answer); }
    HRESULT GetRootElement(IHostElement** root) override
    {
        return CopyOut(MakeObject<FakeElement>(rootDirection), root);
    }

    HRESULT GetElementById(const wchar_t* id, IHostElement** element) override { return CopyOut(Find(id), element); }

    HRESULT InsertScript(const wchar_t* script, const wchar_t* id) override
    {
        EXPECT_STREQ(id, L"vxQuilloScripts");
        scripts.emplace_back(script);
        return S_OK;
    }

    HRESULT AttachEvent(const wchar_t* name, IPageEventSink* attached, uint32_t arity) override
    {
        events.emplace_back(name, arity);
        return AttachEventSink(attached);
    }

    HRESULT CallFunction(BSTR name, VARIANT* arguments, uint32_t count, VARIANT* result) override
    {
        const std::wstring call = name + (L'/' + std::to_wstring(count));
        if (call == L"wg_getPageDirection/0" && arguments->vt == VT_EMPTY)
            return CopyOut(Variant::FromText(direction).Detach(), result);
        if (call == L"wg_setResults/1" && arguments->vt == VT_BSTR)
            return CopyOut(Variant::FromBool(SetResults(arguments->bstrVal)).Detach(), result);

        const auto values = ElementsOf(arguments);
        if (call != L"wg_collectURLs/4" || values.size() != 4 || SysStringLen(values[0].bstrVal) != 16 ||
            values[1].vt != VT_UI2 || values[2].vt != VT_BOOL || values[3].vt != VT_BOOL)
            return E_INVALIDARG;
        collections.push_back({*ParsePageKey(values[0]), values[1].uiVal, values[2].boolVal == VARIANT_TRUE});
        toldOfNewerBrowser = values[3].boolVal == VARIANT_TRUE;
        std::vector<Variant> items;
        for (const wchar_t* url : urls)
            items.push_back(url ? Variant::FromText(url) : Variant::FromInt32(1));
        return broken ? E_ABORT : CopyOut(Variant::FromArray(items).Detach(), result);
    }

    HRESULT GetWindowId(int32_t* id) override { return CopyOut(-5, id); }
    HRESULT AttachEventSink(IPageEventSink* attached) override { return CopyOut(attached, &sink); }
    HRESULT ElementExists(const wchar_t* id, uint32_t, IObjectBase** element) override
    {
        return CopyOut(Find(id), element);
    }

    HRESULT SendMessage(const char* json, uint32_t, IVariantArray** answer) override
    {
        Json::Reader().parse(json, message);
        const auto reply = MakeVariantArray();
        if (message["callerId"] == "setResults") {
            reply->SetUInt32(40, SetResults(ToWide(message["annotateURLRatingsArray"].asString(), CodePage::Utf8)));
            return CopyOut(reply, answer);
        }

        collections.push_back({message["frameid"].asUInt(), static_cast<PageNumber>(message["siteid"].asInt()),
                               message["rescan"].asBool()});
        const auto list = MakeVariantArray();
        for (const wchar_t* url : urls)
            url ? list->SetText(list->GetCount(), url) : list->SetUInt32(list->GetCount(), 1);
        reply->SetItem(39, list.Get());
        if (direction)
            reply->SetText(42, direction);
        return broken ? E_ABORT : CopyOut(reply, answer);
    }

private:
    void* FindInterface(const GUID& iid) override
    {
        return iid == IHostFrame::kIid ? static_cast<IHostFrame*>(this) : Document::FindInterface(iid);
    }

    RefPtr<FakeElement> Find(const std::wstring& id) const
    {
        const bool exists = (id == L"vxQuilloScripts" && !scripts.empty()) || (id == L"wgresult_0" && !images.empty());
        return exists ? MakeObject<FakeElement>(id) : nullptr;
    }

    bool SetResults(const std::wstring& xml)
    {
        if (duringSetResults)
            duringSetResults();
        if (!refuses)
            images = xml;
        return !refuses;
    }
};

} // namespace hexpane::test
