#include "standins/services/publisher/DescriptionNode.h"

#include "base/platform/CodePage.h"
#include "standins/services/publisher/Description.h"

#include <fmt/format.h>

#include <algorithm>

namespace hexpane::standin {

void DescriptionNode::Fail(const std::string& problem) const
{
    const auto line = std::ranges::count(m_source.substr(0, m_offset), '\n') + 1;
    throw DescriptionError(fmt::format("line {}, {}: {}", line, m_path.empty() ? "top level" : m_path, problem));
}

void DescriptionNode::Expect(bool holds, const char* what) const
{
    if (IsPresent() && !holds)
        Fail(std::string("expected ") + what);
}

DescriptionNode DescriptionNode::Child(const Json::Value& value, const std::string& step) const
{
    DescriptionNode child(value, m_source);
    child.m_path = m_path.empty() || step.starts_with('[') ? m_path + step : m_path + '.' + step;
    child.m_offset = child.IsPresent() ? value.getOffsetStart() : m_offset;
    return child;
}

void DescriptionNode::AllowOnly(std::initializer_list<std::string_view> names) const
{
    Expect(m_value->isObject(), "an object");
    for (const std::string& name : m_value->getMemberNames()) {
        if (name != "about" && std::ranges::find(names, name) == names.end())
            (*this)[name].Fail(fmt::format("unknown member; there may be {}", fmt::join(names, ", ")));
    }
}

DescriptionNode DescriptionNode::operator[](std::string_view name) const
{
    Expect(m_value->isObject(), "an object");
    const std::string key(name);
    return Child((*m_value)[key], key);
}

DescriptionNode DescriptionNode::Required(std::string_view name) const
{
    DescriptionNode member = (*this)[name];
    if (!member.IsPresent())
        member.Fail("is missing");
    return member;
}

std::vector<std::pair<std::wstring, DescriptionNode>> DescriptionNode::Members() const
{
    Expect(m_value->isObject(), "an object");
    std::vector<std::pair<std::wstring, DescriptionNode>> members;
    for (const std::string& name : m_value->getMemberNames())
        members.emplace_back(ToWide(name, CodePage::Utf8), Required(name));
    return members;
}

std::vector<DescriptionNode> DescriptionNode::Items() const
{
    Expect(m_value->isArray(), "an array");
    std::vector<DescriptionNode> items;
    items.reserve(m_value->size());
    for (const Json::Value& value : *m_value) {
        items.push_back(Child(value, fmt::format("[{}]", items.size())));
        if (!items.back().IsPresent())
            items.back().Fail("is null");
    }
    return items;
}

std::string DescriptionNode::NarrowText() const
{
    Expect(IsText(), "a text");
    return m_value->asString();
}

std::wstring DescriptionNode::Text() const
{
    return ToWide(NarrowText(), CodePage::Utf8);
}

std::vector<std::wstring> DescriptionNode::Texts() const
{
    std::vector<std::wstring> texts;
    for (const DescriptionNode& item : Items())
        texts.push_back(item.Text());
    return texts;
}

std::wstring DescriptionNode::Pattern() const
{
    std::wstring text = Text();
    if (std::ranges::all_of(text, [](wchar_t unit) { return unit <= L' '; }))
        Fail("must not be empty");
    return text;
}

std::vector<std::wstring> DescriptionNode::Patterns() const
{
    std::vector<std::wstring> patterns;
    for (const DescriptionNode& item : Items())
        patterns.push_back(item.Pattern());
    return patterns;
}

bool DescriptionNode::Flag() const
{
    Expect(m_value->isBool(), "true or false");
    return m_value->asBool();
}

double DescriptionNode::Number(double lowest, double highest) const
{
    Expect(m_value->isNumeric(), "a number");
    const double number = m_value->asDouble();
    if (number < lowest || number > highest)
        Fail(fmt::format("expected a number from {} to {}", lowest, highest));
    return number;
}

int64_t DescriptionNode::WholeNumber(int64_t lowest, int64_t highest) const
{
    if (!m_value->isInt64() || m_value->asInt64() < lowest || m_value->asInt64() > highest)
        Fail(fmt::format("expected a whole number from {} to {}", lowest, highest));
    return m_value->asInt64();
}

} // namespace hexpane::standin
