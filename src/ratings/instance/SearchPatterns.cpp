#include "ratings/instance/SearchPatterns.h"

#include "base/platform/Errors.h"
#include "base/text/StringUtilities.h"
#include "ratings/search/SharedObjects.h"

#include <boost/regex.hpp>

#include <iterator>
#include <memory>
#include <stdexcept>

namespace hexpane {
namespace {

// Boost's own limit on backtracking grows with the square of the text's length, and does not count the characters that
// a repeat runs over. This iterator makes it pay for every move.
class MeteredIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = wchar_t;
    using difference_type = ptrdiff_t;
    using pointer = const wchar_t*;
    using reference = const wchar_t&;

    MeteredIterator() = default;
    MeteredIterator(const wchar_t* position, ptrdiff_t& stepsLeft) : m_position(position), m_stepsLeft(&stepsLeft) {}

    reference operator*() const { return *m_position; }
    MeteredIterator& operator++() { return Move(1); }
    MeteredIterator& operator--() { return Move(-1); }
    MeteredIterator operator++(int) { return std::exchange(*this, std::next(*this)); }
    MeteredIterator operator--(int) { return std::exchange(*this, std::prev(*this)); }
    bool operator==(const MeteredIterator& other) const { return m_position == other.m_position; }

private:
    MeteredIterator& Move(ptrdiff_t distance)
    {
        if (--*m_stepsLeft < 0)
            throw std::runtime_error("the URL is too complex to match");
        m_position += distance;
        return *this;
    }

    const wchar_t* m_position = nullptr;
    ptrdiff_t* m_stepsLeft = nullptr;
};

// Empty when it cannot be read.
std::wstring ItemText(ISharedList& list, uint32_t index)
{
    uint32_t length = 0;
    if (FAILED(list.GetItemLength(index, &length)) || length == 0)
        return {};
    std::wstring text(length, L'\0');
    if (FAILED(list.CopyItem(index, text.data(), length)))
        return {};
    text.resize(wcsnlen(text.data(), length));
    return text;
}

} // namespace

SearchPatternItem SearchPatternItem::Parse(std::wstring_view text)
{
    std::vector<std::wstring> fields;
    StringUtilities::Split(text, fields, L';');
    fields.resize(3);
    return {std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
}

HRESULT GetSearchPatternList(std::vector<SearchPatternItem>& items)
{
    RefPtr<ISharedObjectModule> module;
    if (const HRESULT result = GetSharedObjectModule(module); FAILED(result))
        return result;
    RefPtr<ISharedList> list;
    if (const HRESULT result = module->GetList(SharedListId::SearchPagePatterns, list.Put()); FAILED(result) || !list)
        return AsFailure(result);
    uint32_t count = 0;
    if (const HRESULT result = list->GetCount(&count); FAILED(result))
        return result;

    for (uint32_t i = 0; i < count; ++i) {
        if (auto item = SearchPatternItem::Parse(ItemText(*list, i)); !item.expression.empty())
            items.push_back(std::move(item));
    }
    return S_OK;
}

bool UrlPatternMatcher::Matches(const std::wstring& expression)
{
    // The C library's traits, not the standard library's: those read the numbers of a repeat through a stream and its
    // locale, which end the process when an allocation fails there. With the last two flags, "$" and "." treat a line
    // end as ECMAScript has it.
    using Regex = boost::basic_regex<wchar_t, boost::c_regex_traits<wchar_t>>;
    const Regex regex(expression, Regex::ECMAScript | Regex::icase | Regex::no_mod_m | Regex::no_mod_s);
    ptrdiff_t stepsLeft = kMaxSteps;
    const MeteredIterator begin(std::to_address(m_url.begin()), stepsLeft);
    const MeteredIterator end(std::to_address(m_url.end()), stepsLeft);
    return boost::regex_match(begin, end, regex);
}

} // namespace hexpane
