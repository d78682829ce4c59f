#pragma once

#include "standins/services/publisher/EnumNames.h"

#include <json/value.h>

#include <concepts>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace hexpane::standin {

// A value in a description, with its place. Whatever is not as asked for throws a DescriptionError that names it.
class DescriptionNode {
public:
    // Both must outlive the node.
    DescriptionNode(const Json::Value& root, std::string_view source) : m_value(&root), m_source(source) {}

    [[noreturn]] void Fail(const std::string& problem) const;

    bool IsPresent() const { return !m_value->isNull(); }
    bool IsText() const { return m_value->isString(); }

    // For an object. A member that is left out is an absent node; "about" is allowed everywhere, as a comment.
    void AllowOnly(std::initializer_list<std::string_view> names) const;
    DescriptionNode operator[](std::string_view name) const;
    DescriptionNode Required(std::string_view name) const;
    std::vector<std::pair<std::wstring, DescriptionNode>> Members() const;

    // An absent node gives nothing, the empty text, false or the default.
    std::vector<DescriptionNode> Items() const;
    std::string NarrowText() const;
    std::wstring Text() const;
    std::vector<std::wstring> Texts() const;
    bool Flag() const;
    double Number(double lowest = std::numeric_limits<double>::lowest(),
                  double highest = std::numeric_limits<double>::max()) const;

    // These refuse an empty text, which would match everything or nothing.
    std::wstring Pattern() const;
    std::vector<std::wstring> Patterns() const;

    template <std::integral T>
    T Integer(T otherwise = 0) const
    {
        if (!IsPresent())
            return otherwise;
        return static_cast<T>(WholeNumber(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }

    // A name of the enum, or a number for a value that has none.
    template <class Enum>
    Enum Named(Enum otherwise = {}) const
    {
        if (!IsText())
            return static_cast<Enum>(Integer(static_cast<std::underlying_type_t<Enum>>(otherwise)));
        const std::optional<Enum> value = EnumFromName<Enum>(NarrowText());
        if (!value)
            Fail("unknown name \"" + NarrowText() + '"');
        return *value;
    }

private:
    DescriptionNode Child(const Json::Value& value, const std::string& step) const;
    void Expect(bool holds, const char* what) const;
    int64_t WholeNumber(int64_t lowest, int64_t highest) const;

    const Json::Value* m_value;
    std::string_view m_source;
    std::string m_path;
    size_t m_offset = 0; // in the source; for an absent node that of its parent
};

} // namespace hexpane::standin
