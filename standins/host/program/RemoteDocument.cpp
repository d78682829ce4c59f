#include "standins/host/program/RemoteDocument.h"

#include "frame/OutParameter.h"
#include "frame/VariantArrays.h"
#include "standins/host/program/ScriptValues.h"

#include <mutex>

namespace hexpane::standin {
namespace {

// Browser kinds 1 and 2.
class DomDocument final : public RemoteDocument {
public:
    using RemoteDocument::RemoteDocument;

    HRESULT GetAllElements(IHostCollection** elements) override
    {
        return GiveCollection(m_link, m_link.Ask("all"), elements);
    }

    HRESULT GetElementsByTagName(const wchar_t* name, IHostCollection** elements) override
    {
        return GiveCollection(m_link, m_link.Ask("byTagName", JsonText(name)), elements);
    }

    HRESULT GetForms(IHostCollection** forms) override { return GetCollection("forms", forms); }
    HRESULT GetLinks(IHostCollection** links) override { return GetCollection("links", links); }
    HRESULT GetRootElement(IHostElement** element) override { return GetElement("documentElement", element); }
    HRESULT GetBody(IHostElement** body) override { return GetElement("body", body); }
    HRESULT GetTitle(BSTR* title) override { return GiveText(m_link.Ask("property", "title"), title); }
    HRESULT GetReferrer(BSTR* referrer) override { return GiveText(m_link.Ask("property", "referrer"), referrer); }

    HRESULT GetElementById(const wchar_t* id, IHostElement** element) override
    {
        return GiveElement(m_link, m_link.Ask("byId", JsonText(id)), element);
    }

    HRESULT CallFunction(BSTR name, VARIANT* arguments, uint32_t count, VARIANT* result) override
    {
        Json::Value list(Json::arrayValue);
        if (count == 1)
            list.append(ToJson(*arguments));
        else if (count > 1)
            list = ToJson(*arguments);
        if (!list.isArray() || list.size() != count)
            return E_INVALIDARG;

        const auto answer = m_link.Ask("callFunction", JsonText(name), list);
        if (answer && result)
            *result = ToVariant(*answer).Detach();
        return answer ? S_OK : E_FAIL;
    }

    HRESULT AttachEvent(const wchar_t* name, IPageEventSink* sink, uint32_t) override { return Listen(name, sink); }

    HRESULT InsertScript(const wchar_t* script, const wchar_t* elementId) override
    {
        return m_link.Ask("insertScript", JsonText(script), JsonText(elementId)) ? S_OK : E_FAIL;
    }

private:
    HRESULT GetCollection(const char* property, IHostCollection** elements) const
    {
        return GiveCollection(m_link, m_link.Ask("collection", property), elements);
    }

    HRESULT GetElement(const char* property, IHostElement** element) const
    {
        return GiveElement(m_link, m_link.Ask("element", property), element);
    }
};

RefPtr<IVariantArray> MakeReply(const Json::Value& answer)
{
    const RefPtr<IVariantArray> reply = MakeVariantArray();
    if (answer["urls"].isArray()) {
        const RefPtr<IVariantArray> urls = MakeVariantArray();
        for (const Json::Value& url : answer["urls"]) {
            if (url.isString())
                urls->SetText(urls->GetCount(), WideText(url).c_str());
            else
                urls->SetUInt32(urls->GetCount(), 0);
        }
        reply->SetItem(IHostFrame::kReplyUrls, urls.Get());
    }
    if (answer["accepted"].isBool())
        reply->SetUInt32(IHostFrame::kReplyAccepted, answer["accepted"].asBool());
    if (answer["direction"].isString())
        reply->SetText(IHostFrame::kReplyDirection, WideText(answer["direction"]).c_str());
    return reply;
}

// Browser kind 3.
class MessageDocument final : public RemoteDocument, public IHostFrame {
public:
    MessageDocument(const DocumentLink& link, const std::wstring& url, Finder find, BrowserHelper& helper)
        : RemoteDocument(link, url, std::move(find)), m_helper(&helper)
    {}

    HRESULT QueryInterface(const GUID& iid, void** object) override { return Document::QueryInterface(iid, object); }
    uint64_t AddRef() override { return AddReference(); }
    uint64_t Release() override { return ReleaseReference(); }

    HRESULT GetWindowId(int32_t* id) override { return CopyOut(1, id); }

    HRESULT ElementExists(const wchar_t* id, uint32_t, IObjectBase** element) override
    {
        const auto snapshot = m_link.Ask("byId", JsonText(id));
        return snapshot ? CopyOut(MakeElement(m_link, *snapshot), element) : E_FAIL;
    }

    // The caller's time-out is too short for a browser in another process on a busy machine, so the host's own holds.
    HRESULT SendMessage(const char* json, uint32_t, IVariantArray** reply) override
    {
        if (!m_hasContentScript.exchange(true))
            InsertContentScript();
        const auto answer = m_link.Ask("message", json);
        return answer && answer->isObject() ? CopyOut(MakeReply(*answer), reply) : E_FAIL;
    }

    HRESULT AttachEventSink(IPageEventSink* sink) override
    {
        for (const wchar_t* event : {L"vxQuillo", L"vxQuilloScroll", L"vxQuilloMouseUp"}) {
            if (const HRESULT result = Listen(event, sink); FAILED(result))
                return result;
        }
        return S_OK;
    }

private:
    void* FindInterface(const GUID& iid) override
    {
        return iid == IHostFrame::kIid ? static_cast<IHostFrame*>(this) : RemoteDocument::FindInterface(iid);
    }

    void InsertContentScript() const
    {
        RefPtr<ISharedObjectModule> shared;
        Bstr script;
        if (SUCCEEDED(m_helper->GetSharedObjectModule(shared.Put())) &&
            SUCCEEDED(shared->GetScript(L"Annotation.js", script.Put())))
            m_link.Ask("insertContentScript", JsonText(script.View()));
    }

    const RefPtr<BrowserHelper> m_helper;
    std::atomic<bool> m_hasContentScript{false};
};

} // namespace

RefPtr<RemoteDocument> RemoteDocument::Make(BrowserKind kind, const DocumentLink& link, const std::wstring& url,
                                            Finder find, BrowserHelper& helper)
{
    if (kind == BrowserKind::Chrome)
        return MakeObject<MessageDocument>(link, url, std::move(find), helper);
    return MakeObject<DomDocument>(link, url, std::move(find));
}

RemoteDocument::RemoteDocument(const DocumentLink& link, const std::wstring& url, Finder find)
    : Document(url), m_link(link), m_find(std::move(find))
{}

std::optional<Json::Value> RemoteDocument::RunScript(const Json::Value& script, const char* function) const
{
    return m_link.Ask("runScript", script, function);
}

void RemoteDocument::RaiseEvent(const std::wstring& name, const Json::Value& arguments,
                                const Json::Value& element) const
{
    std::unique_lock lock(m_lock);
    const auto attached = m_sinks.find(name);
    if (attached == m_sinks.end())
        return;
    const RefPtr<IPageEventSink> sink = attached->second;
    lock.unlock();

    const Variant array = ToVariant(arguments);
    VARIANT lent = array.Get();
    sink->OnPageEvent(Bstr(name).Get(), &lent, arguments.size(), MakeElement(m_link, element).Get());
}

void RemoteDocument::Leave()
{
    decltype(m_sinks) sinks; // released after the lock
    const std::scoped_lock lock(m_lock);
    m_left = true;
    sinks.swap(m_sinks);
}

HRESULT RemoteDocument::GetPageText(BSTR* text)
{
    return GiveText(m_link.Ask("pageText"), text);
}

HRESULT RemoteDocument::GetFrames(IHostFrameCollection** frames)
{
    const auto ids = m_link.driver.Call("frames", JsonObject({{"document", m_link.id}}));
    if (!ids)
        return E_FAIL;

    std::vector<RefPtr<IHostDocument>> documents;
    for (const Json::Value& id : *ids) {
        if (RefPtr<RemoteDocument> document = m_find(id.asUInt()))
            documents.emplace_back(std::move(document));
    }
    return CopyOut(MakeFrameCollection(std::move(documents)), frames);
}

HRESULT RemoteDocument::IsAvailable(uint32_t* available)
{
    return CopyOut(!m_left, available);
}

HRESULT RemoteDocument::Listen(const wchar_t* event, IPageEventSink* sink)
{
    if (!event || !sink)
        return E_INVALIDARG;
    if (!m_link.Ask("listen", JsonText(event)))
        return E_FAIL;

    const std::scoped_lock lock(m_lock);
    if (m_left)
        return E_FAIL;
    m_sinks[event] = sink;
    return S_OK;
}

} // namespace hexpane::standin
