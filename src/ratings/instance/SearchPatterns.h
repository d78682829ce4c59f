#pragma once

#include <hexpane/ProductModules.h>

#include <cstddef>
#include <string>
#include <vector>

// The shared-object module's regular expressions for search pages that the provider's rules do not know.
namespace hexpane {

struct SearchPatternItem {
    // Of "name;expression;canonical URL". Empty pieces do not count, and missing fields stay empty.
    static SearchPatternItem Parse(std::wstring_view text);

    std::wstring name;
    std::wstring expression;
    std::wstring canonicalUrl;
};

// The items that have a name and an expression, in the list's order. Throws when memory is short.
HRESULT GetSearchPatternList(std::vector<SearchPatternItem>& items);

// Tests expressions against one URL. A page chooses its URL, so each test gets a fixed number of steps of its own,
// enough for any ordinary expression: a long URL tried against several does not use up the steps of those that come
// after. One that runs out of its steps throws, which ends the whole search by expressions (0x8000FFFF).
class UrlPatternMatcher {
public:
    explicit UrlPatternMatcher(std::wstring_view url) : m_url(url) {}

    // Whether the whole URL matches, in any case. Throws for a malformed expression, and when the steps are used up.
    bool Matches(const std::wstring& expression);

private:
    // Enough to pass over the longest URL of any browser, 2 million characters, twice.
    static constexpr ptrdiff_t kMaxSteps = 4'500'000;

    std::wstring_view m_url;
};

} // namespace hexpane
