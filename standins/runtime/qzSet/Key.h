#pragma once

#include "base/diagnostics/Guard.h"
#include "frame/ObjectBase.h"
#include "frame/VariantArrays.h"
#include "standins/runtime/qzSet/Node.h"

namespace hexpane::standin {

inline HRESULT GiveText(const std::wstring& text, wchar_t* buffer, uint32_t* length)
{
    const uint32_t room = std::exchange(*length, static_cast<uint32_t>(text.size() + 1));
    if (!buffer || room < *length)
        return kBufferTooSmall;
    std::wmemcpy(buffer, text.c_str(), *length);
    return kOk;
}

class Enumerator final : public CObject<ISettingsEnumerator> {
public:
    explicit Enumerator(std::vector<std::wstring> names) : m_names(std::move(names)) {}

    HRESULT GetCount(uint32_t* count) override
    {
        *count = static_cast<uint32_t>(m_names.size());
        return kOk;
    }

    HRESULT GetName(uint32_t index, wchar_t* name, uint32_t* length) override
    {
        return index < m_names.size() ? GiveText(m_names[index], name, length) : kSettingNotFound;
    }

private:
    const std::vector<std::wstring> m_names;
};

class Key final : public CObject<ISettingsKeyEx> {
public:
    explicit Key(std::unique_ptr<Node> node) : m_node(std::move(node)) {}

    HRESULT GetDword(const wchar_t* name, uint32_t* value) override
    {
        return Read<uint32_t>(name, [&](uint32_t number) {
            *value = number;
            return kOk;
        });
    }

    HRESULT GetString(const wchar_t* name, wchar_t* text, uint32_t* length) override
    {
        return Read<std::wstring>(name, [&](const std::wstring& stored) { return GiveText(stored, text, length); });
    }

    HRESULT GetText(const wchar_t* name, ITextItem** text) override
    {
        return Read<std::wstring>(name, [&](const std::wstring& stored) {
            *text = MakeTextItem(stored.c_str()).Detach();
            return *text ? kOk : kOutOfMemory;
        });
    }

    HRESULT SetDword(const wchar_t* name, uint32_t value) override { return Write(name, value); }
    HRESULT SetString(const wchar_t* name, const wchar_t* text) override { return Write(name, text ? text : L""); }

    HRESULT OpenValueEnumerator(ISettingsEnumerator** names) override
    {
        return Guarded(kOutOfMemory, [&] {
            *names = MakeObject<Enumerator>(m_node->ValueNames()).Detach();
            return kOk;
        });
    }

private:
    // A value of the other type counts as missing.
    template <class T, class Use>
    HRESULT Read(const wchar_t* name, Use use) const
    {
        return Guarded(kOutOfMemory, [&] {
            const std::optional<Node::Value> value = m_node->Read(name);
            return value && std::holds_alternative<T>(*value) ? use(std::get<T>(*value)) : kSettingNotFound;
        });
    }

    template <class T>
    HRESULT Write(const wchar_t* name, T value)
    {
        return Guarded(kOutOfMemory, [&] { return m_node->Write(name, value) ? kOk : E_ACCESSDENIED; });
    }

    const std::unique_ptr<Node> m_node;
};

} // namespace hexpane::standin
