#include "standins/host/program/RemoteElement.h"

#include "base/platform/Bstr.h"
#include "frame/ObjectBase.h"
#include "frame/OutParameter.h"

#include <algorithm>
#include <cctype>

namespace hexpane::standin {
namespace {

class RemoteElement final : public CObject<IHostElement> {
public:
    RemoteElement(const DocumentLink& document, Json::Value snapshot)
        : m_document(document), m_snapshot(std::move(snapshot))
    {}

    HRESULT GetAttribute(const wchar_t* name, BSTR* value) override
    {
        std::string key = JsonText(name).asString();
        std::ranges::transform(key, key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return GiveText(m_snapshot["attributes"][key], value);
    }

    HRESULT GetElementsByTagName(const wchar_t* name, IHostCollection** elements) override
    {
        return GiveCollection(m_document, m_document.Ask("byTagName", JsonText(name), m_snapshot["node"]), elements);
    }

    HRESULT GetTagName(BSTR* name) override { return GiveText(m_snapshot["tag"], name); }
    HRESULT GetWidth(uint32_t* width) override { return CopyOut(m_snapshot["width"].asUInt(), width); }
    HRESULT GetHeight(uint32_t* height) override { return CopyOut(m_snapshot["height"].asUInt(), height); }
    HRESULT GetInnerHtml(BSTR* html) override { return GetText("innerHTML", html); }
    HRESULT GetInnerText(BSTR* text) override { return GetText("innerText", text); }
    HRESULT GetOuterHtml(BSTR* html) override { return GetText("outerHTML", html); }

    HRESULT GetNodeType(int32_t* type) override
    {
        constexpr int32_t kElementNode = 1;
        return CopyOut(m_snapshot["tag"] == "!" ? kCommentNode : kElementNode, type);
    }

    HRESULT GetScreenRect(RECT* rectangle) override
    {
        const auto sides = m_document.driver.Call(
            "screenRect", JsonObject({{"document", m_document.id}, {"node", m_snapshot["node"]}}));
        if (!sides)
            return E_FAIL;
        const auto side = [&](const char* name) { return (*sides)[name].asInt(); };
        return CopyOut(RECT{side("left"), side("top"), side("right"), side("bottom")}, rectangle);
    }

private:
    HRESULT GetText(const char* property, BSTR* text) const
    {
        if (m_snapshot.isMember(property))
            return GiveText(m_snapshot[property], text);
        return GiveText(m_document.Ask("property", property, m_snapshot["node"]), text);
    }

    const DocumentLink m_document;
    const Json::Value m_snapshot;
};

class RemoteCollection final : public CObject<IHostCollection> {
public:
    RemoteCollection(const DocumentLink& document, Json::Value snapshots)
        : m_document(document), m_snapshots(std::move(snapshots))
    {}

    HRESULT GetLength(uint32_t* length) override { return CopyOut(m_snapshots.size(), length); }

    HRESULT GetItem(uint32_t index, IHostElement** element) override
    {
        return index < m_snapshots.size() ? CopyOut(MakeElement(m_document, m_snapshots[index]), element)
                                          : E_INVALIDARG;
    }

private:
    const DocumentLink m_document;
    const Json::Value m_snapshots;
};

} // namespace

RefPtr<IHostElement> MakeElement(const DocumentLink& document, const Json::Value& snapshot)
{
    if (!snapshot.isObject())
        return nullptr;
    return MakeObject<RemoteElement>(document, snapshot);
}

HRESULT GiveText(const std::optional<Json::Value>& text, BSTR* out)
{
    if (!text)
        return E_FAIL;
    return text->isString() ? CopyToBstr(WideText(*text), out) : CopyOut<BSTR>(nullptr, out);
}

HRESULT GiveElement(const DocumentLink& document, const std::optional<Json::Value>& snapshot, IHostElement** out)
{
    return snapshot ? CopyOut(MakeElement(document, *snapshot), out) : E_FAIL;
}

HRESULT GiveCollection(const DocumentLink& document, std::optional<Json::Value> snapshots, IHostCollection** out)
{
    return snapshots ? CopyOut(MakeObject<RemoteCollection>(document, std::move(*snapshots)), out) : E_FAIL;
}

} // namespace hexpane::standin
