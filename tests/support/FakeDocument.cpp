#include "tests/support/FakeDocument.h"

#include "base/platform/Bstr.h"

#include <stdexcept>

namespace hexpane::test {
namespace {

HRESULT Give(const std::optional<std::wstring>& text, BSTR* out)
{
    return text ? CopyToBstr(*text, out) : E_FAIL;
}

HRESULT Give(std::optional<uint32_t> number, uint32_t* out)
{
    *out = number.value_or(0);
    return number ? S_OK : E_FAIL;
}

HRESULT GiveElements(const FakeNode& parent, const wchar_t* tag, IHostCollection** elements);

class FakeElement final : public CObject<IHostElement> {
public:
    explicit FakeElement(const FakeNode& node) : m_node(node) {}

    HRESULT GetAttribute(const wchar_t* name, BSTR* value) override
    {
        *value = nullptr;
        const auto found = m_node.attributes.find(name);
        return found == m_node.attributes.end() ? S_OK : Give(found->second, value);
    }

    HRESULT GetElementsByTagName(const wchar_t* name, IHostCollection** elements) override
    {
        return GiveElements(m_node, name, elements);
    }

    HRESULT GetTagName(BSTR* name) override
    {
        if (m_node.throws)
            throw std::runtime_error("the element is broken");
        return Give(m_node.tag, name);
    }

    HRESULT GetNodeType(int32_t* type) override
    {
        *type = m_node.isComment ? kCommentNode : 1;
        return S_OK;
    }

    HRESULT GetWidth(uint32_t* width) override { return Give(m_node.width, width); }
    HRESULT GetHeight(uint32_t* height) override { return Give(m_node.height, height); }
    HRESULT GetInnerHtml(BSTR* html) override { return Give(m_node.html, html); }
    HRESULT GetOuterHtml(BSTR* html) override { return Give(m_node.html, html); }
    HRESULT GetInnerText(BSTR* text) override { return Give(m_node.text, text); }
    HRESULT GetScreenRect(RECT*) override { return E_NOTIMPL; }

private:
    const FakeNode& m_node;
};

HRESULT GiveElement(const FakeNode& node, IHostElement** element)
{
    *element = node.isGone ? nullptr : MakeObject<FakeElement>(node).Detach();
    return node.isGone ? E_FAIL : S_OK;
}

class FakeCollection final : public CObject<IHostCollection> {
public:
    // Takes all that lies below the parent when there is no tag.
    void Gather(const FakeNode& parent, const wchar_t* tag)
    {
        for (const FakeNode& child : parent.children) {
            if (!tag || _wcsicmp(child.tag.c_str(), tag) == 0)
                m_nodes.push_back(&child);
            Gather(child, tag);
        }
    }

    HRESULT GetItem(uint32_t index, IHostElement** element) override
    {
        return GiveElement(*m_nodes.at(index), element);
    }
    HRESULT GetLength(uint32_t* length) override { return Give(static_cast<uint32_t>(m_nodes.size()), length); }

private:
    std::vector<const FakeNode*> m_nodes;
};

HRESULT GiveElements(const FakeNode& parent, const wchar_t* tag, IHostCollection** elements)
{
    auto collection = MakeObject<FakeCollection>();
    collection->Gather(parent, tag);
    *elements = collection.Detach();
    return S_OK;
}

} // namespace

HRESULT FakeDocument::GetAllElements(IHostCollection** elements)
{
    return GiveElements(m_root, nullptr, elements);
}

HRESULT FakeDocument::GetElementsByTagName(const wchar_t* name, IHostCollection** elements)
{
    return GiveElements(m_root, name, elements);
}

HRESULT FakeDocument::GetRootElement(IHostElement** element)
{
    return GiveElement(m_root, element);
}

HRESULT FakeDocument::GetBody(IHostElement** body)
{
    return GiveElement(m_root.children.front(), body);
}

HRESULT FakeDocument::GetURL(BSTR* text)
{
    return Give(url, text);
}

HRESULT FakeDocument::GetTitle(BSTR* text)
{
    return Give(title, text);
}

HRESULT FakeDocument::GetReferrer(BSTR* text)
{
    return Give(referrer, text);
}

} // namespace hexpane::test
