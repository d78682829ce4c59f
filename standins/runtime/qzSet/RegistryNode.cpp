#include "base/platform/Handles.h"
#include "base/platform/Registry.h"
#include "standins/runtime/Profile.h"
#include "standins/runtime/qzSet/Node.h"

namespace hexpane::standin {
namespace {

class RegistryNode final : public Node {
public:
    explicit RegistryNode(UniqueRegistryKey key) : m_key(std::move(key)) {}

    static std::unique_ptr<Node> CreateBelow(HKEY parent, const std::wstring& path)
    {
        UniqueRegistryKey key;
        RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr);
        return Wrap(std::move(key));
    }

    std::unique_ptr<Node> Create(const std::wstring& path) override { return CreateBelow(m_key.Get(), path); }

    std::unique_ptr<Node> Open(const std::wstring& path) const override
    {
        UniqueRegistryKey key;
        RegOpenKeyExW(m_key.Get(), path.c_str(), 0, KEY_ALL_ACCESS, key.Put());
        return Wrap(std::move(key));
    }

    std::optional<Value> Read(const wchar_t* name) const override
    {
        uint32_t number = 0;
        DWORD type = REG_NONE, size = sizeof number;
        const LSTATUS status =
            RegQueryValueExW(m_key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
        if (status == ERROR_SUCCESS && type == REG_DWORD)
            return number;
        if (type != REG_SZ)
            return std::nullopt;
        return ReadRegistryString(m_key.Get(), name, size / sizeof(wchar_t));
    }

    bool Write(const wchar_t* name, const Value& value) override
    {
        const auto set = [&](DWORD type, const void* data, size_t size) {
            return RegSetValueExW(m_key.Get(), name, 0, type, static_cast<const BYTE*>(data),
                                  static_cast<DWORD>(size)) == ERROR_SUCCESS;
        };
        if (const auto* text = std::get_if<std::wstring>(&value))
            return set(REG_SZ, text->c_str(), (text->size() + 1) * sizeof(wchar_t));
        return set(REG_DWORD, &std::get<uint32_t>(value), sizeof(uint32_t));
    }

    std::vector<std::wstring> ValueNames() const override
    {
        return Names([&](DWORD index, wchar_t* name, DWORD* size) {
            return RegEnumValueW(m_key.Get(), index, name, size, nullptr, nullptr, nullptr, nullptr);
        });
    }

    std::vector<std::wstring> SubkeyNames() const override
    {
        return Names([&](DWORD index, wchar_t* name, DWORD* size) {
            return RegEnumKeyExW(m_key.Get(), index, name, size, nullptr, nullptr, nullptr, nullptr);
        });
    }

    bool Delete(const std::wstring& path) override
    {
        return RegDeleteTreeW(m_key.Get(), path.c_str()) == ERROR_SUCCESS;
    }

    bool SignalOnChange(HANDLE event) const override
    {
        constexpr DWORD kChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
        return RegNotifyChangeKeyValue(m_key.Get(), TRUE, kChanges, event, TRUE) == ERROR_SUCCESS;
    }

private:
    static std::unique_ptr<Node> Wrap(UniqueRegistryKey key)
    {
        return key ? std::make_unique<RegistryNode>(std::move(key)) : nullptr;
    }

    template <class Enumerate>
    static std::vector<std::wstring> Names(Enumerate enumerate)
    {
        constexpr DWORD kLongestName = 16384;
        std::vector<wchar_t> name(kLongestName);
        std::vector<std::wstring> names;
        for (DWORD index = 0, size = kLongestName; enumerate(index, name.data(), &size) == ERROR_SUCCESS; ++index)
            names.emplace_back(name.data(), std::exchange(size, kLongestName));
        return names;
    }

    UniqueRegistryKey m_key;
};

} // namespace

std::unique_ptr<Node> OpenRegistryTree()
{
    return RegistryNode::CreateBelow(HKEY_CURRENT_USER, ProfileRegistryKey() + L"\\Settings");
}

} // namespace hexpane::standin
