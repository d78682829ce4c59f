#include "frame/ObjectBase.h"
#include "standins/runtime/qzL120U/NoThrow.h"

#include <hexpane/RuntimeExports.h>

#include <string>
#include <variant>
#include <vector>

namespace hexpane {
namespace {

class TextItem final : public CObject<ITextItem> {
public:
    explicit TextItem(const wchar_t* text) : m_text(text ? text : L""), m_isNull(!text) {}

    uint32_t GetLength() override { return static_cast<uint32_t>(m_text.size()); }
    const wchar_t* GetText() override { return m_isNull ? nullptr : m_text.c_str(); }

private:
    const std::wstring m_text;
    const bool m_isNull;
};

class VariantArray final : public CObject<IVariantArray> {
public:
    uint32_t GetCount() override { return static_cast<uint32_t>(m_elements.size()); }
    bool Append(IObjectBase* item) override { return SetItem(GetCount(), item); }

    bool SetUInt32(uint32_t index, uint32_t value) override { return Set(index, value); }
    bool SetStatus(uint32_t index, HRESULT value) override { return Set(index, value); }
    bool SetUInt64(uint32_t index, uint64_t value) override { return Set(index, value); }
    bool SetItem(uint32_t index, IObjectBase* item) override { return item && Set(index, Item(item)); }

    bool SetText(uint32_t index, const wchar_t* text) override
    {
        return SetItem(index, Item::Adopt(qzCreateTextItem(text)).Get());
    }

    bool GetUInt32(uint32_t index, uint32_t* value) override { return Get(index, value); }
    bool GetStatus(uint32_t index, HRESULT* value) override { return Get(index, value); }
    bool GetUInt64(uint32_t index, uint64_t* value) override { return Get(index, value); }

    bool GetItem(uint32_t index, IObjectBase** item) override
    {
        Item found;
        const bool present = Get(index, &found);
        *item = found.Detach();
        return present;
    }

private:
    using Item = RefPtr<IObjectBase>;

    static constexpr uint32_t kMaxElements = 1 << 20;

    void* FindInterface(const GUID& iid) override
    {
        return CObject::FindInterface(iid == kCommandReplyIid || iid == kTextCollectionIid ? kIid : iid);
    }

    template <class T>
    bool Set(uint32_t index, const T& value)
    {
        return index < kMaxElements && standin::NoThrow([&] {
                   if (index >= m_elements.size())
                       m_elements.resize(index + 1);
                   m_elements[index] = value;
                   return true;
               });
    }

    template <class T>
    bool Get(uint32_t index, T* value) const
    {
        const T* found = index < m_elements.size() ? std::get_if<T>(&m_elements[index]) : nullptr;
        if (found)
            *value = *found;
        return found;
    }

    std::vector<std::variant<std::monostate, uint32_t, HRESULT, uint64_t, Item>> m_elements;
};

} // namespace

IVariantArray* qzCreateVariantArray()
{
    return standin::NoThrow([] { return MakeObject<VariantArray>().Detach(); });
}

ITextItem* qzCreateTextItem(const wchar_t* text)
{
    return standin::NoThrow([&] { return MakeObject<TextItem>(text).Detach(); });
}

} // namespace hexpane
