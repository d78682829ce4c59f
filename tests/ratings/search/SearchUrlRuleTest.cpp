#include "ratings/search/SearchUrlRule.h"

#include <gtest/gtest.h>

namespace hexpane::test {
namespace {

TEST(SearchUrlRuleTest, MatchesTheMiddlePartBetweenFrontAndBack)
{
    const struct {
        const wchar_t *front, *back, *required, *middle, *url;
        bool matches;
    } cases[] = {
        {L"ab(c)d:", L"/find", L"", L"site.test", L"abd:site.test/find?q=1", true},
        {L"ab(c)d:", L"/find", L"", L"site.test", L"abcd:site.test/find", true},
        {L"ab(c)d:", L"/find", L"", L"site.test", L"abxd:site.test/find", false},
        {L"ab(c)d:", L"/find", L"", L"site.test", L"abd:site.test/other", false},
        {L"ab(c)d:", L"/find", L"", L"site.test", L"abd:site.test.evil/find", false},
        {L"ab(cd", L"/", L"", L"site", L"ab(cdsite/", true},
        {L"ab(c", L"/", L"", L"site", L"ab(csite/", true},
        {L"a:", L"/find", L"q=;;query=", L"site", L"a:site/find?query=1", true},
        {L"a:", L"/find", L"q=;;query=", L"site", L"a:site/find?x=1", false},
        {L"a:", L"/find", L";", L"site", L"a:site/find?x=;", false},
        {L"a:", L"?", L"", L"site/s", L"a:site./s?q", true},
        {L"a:", L"?", L"", L"", L"a:?q", false},
        // A front or back that is not shorter than the text is not looked for.
        {L"long-front:", L"", L"", L"short", L"short", true},
        {L"a:", L"/long-back", L"", L"site", L"a:site", true},
        {L"", L"", L"", L"whole", L"whole", true},
    };
    for (const auto& [front, back, required, middle, url, matches] : cases) {
        SearchUrlRule rule(front, back, required);
        rule.AddEngine(middle, L"first");
        rule.AddEngine(middle, L"second");
        const std::wstring* engine = rule.Match(url);
        EXPECT_EQ(engine ? *engine : L"", matches ? L"first" : L"") << testing::PrintToString(url);
    }
}

} // namespace
} // namespace hexpane::test
