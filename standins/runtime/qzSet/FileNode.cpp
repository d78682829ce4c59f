#include "base/platform/CodePage.h"
#include "base/platform/Path.h"
#include "standins/runtime/qzSet/Node.h"

#include <json/json.h>

#include <sstream>

namespace hexpane::standin {
namespace {

class FileNode final : public Node {
public:
    explicit FileNode(std::shared_ptr<const Json::Value> object) : m_object(std::move(object)) {}

    std::unique_ptr<Node> Open(const std::wstring& path) const override
    {
        const Json::Value* key = m_object.get();
        std::wistringstream parts(path);
        for (std::wstring part; std::getline(parts, part, L'\\');) {
            key = Member(*key, part.c_str());
            if (!key || !key->isObject())
                return nullptr;
        }
        return std::make_unique<FileNode>(std::shared_ptr<const Json::Value>(m_object, key));
    }

    std::optional<Value> Read(const wchar_t* name) const override
    {
        const Json::Value* value = Member(*m_object, name);
        if (value && value->isString())
            return ToWide(value->asString(), CodePage::Utf8);
        if (value && value->isUInt())
            return value->asUInt();
        return std::nullopt;
    }

    std::vector<std::wstring> ValueNames() const override { return Names(false); }
    std::vector<std::wstring> SubkeyNames() const override { return Names(true); }

private:
    static const Json::Value* Member(const Json::Value& object, const wchar_t* name)
    {
        const std::string wanted = ToNarrow(name, CodePage::Utf8);
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (_stricmp(member.name().c_str(), wanted.c_str()) == 0)
                return &*member;
        }
        return nullptr;
    }

    std::vector<std::wstring> Names(bool ofKeys) const
    {
        std::vector<std::wstring> names;
        for (auto member = m_object->begin(); member != m_object->end(); ++member) {
            if (member->isObject() == ofKeys)
                names.push_back(ToWide(member.name(), CodePage::Utf8));
        }
        return names;
    }

    std::shared_ptr<const Json::Value> m_object;
};

} // namespace

std::unique_ptr<Node> OpenFileTree(const wchar_t* path)
{
    const std::optional<std::string> text = ReadWholeFile(path);
    auto root = std::make_shared<Json::Value>();
    if (!text || !Json::Reader().parse(*text, *root) || !root->isObject())
        return nullptr;
    return std::make_unique<FileNode>(std::move(root));
}

} // namespace hexpane::standin
