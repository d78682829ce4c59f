#include "base/url/UrlReading.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hexpane::test {
namespace {

// The parts of a reading as the text that they cover, "-" for one that is absent:
// scheme | slashes | user | password | host | port | path | query | fragment
std::wstring Parts(std::wstring_view text, const UrlReading& url)
{
    const auto part = [&](std::optional<TextRange> range) {
        return range ? std::wstring(text.substr(range->begin, range->size())) : std::wstring(L"-");
    };
    std::wstring parts = part(url.scheme) + L'|' + part(url.slashes);
    for (const std::optional<TextRange>& range : {url.user, url.password})
        parts += L'|' + part(range);
    parts += L'|' + (url.authority ? part(url.host) : L"-");
    for (const std::optional<TextRange>& range : {url.port, std::optional(url.path), url.query, url.fragment})
        parts += L'|' + part(range);
    return parts;
}

// Each place is one of the text as written, what the browser drops included.
TEST(UrlReading, FindsEachPartWhereItIsWritten)
{
    const struct {
        std::wstring_view text;
        std::wstring_view page; // the scheme of the page that holds the URL; empty for one that stands alone
        std::wstring_view parts;
    } cases[] = {
        {L"https://u:p@h.test:81/a/b?q=1#f", L"", L"https|//|u|:p|h.test|81|/a/b|q=1|f"},
        {L" ht\ttps://u:p\nw@y.test/a ", L"", L"ht\ttps|//|u|:p\nw|y.test|-|/a|-|-"},
        {L"HTTP:\\\\\\h.test\\a?b\\c", L"", L"HTTP|\\\\\\|-|-|h.test|-|\\a|b\\c|-"},
        {L"https:u:pw@y.test", L"", L"https||u|:pw|y.test|-||-|-"},
        {L"ftp://me:se:c@ret@a.test:21", L"", L"ftp|//|me|:se:c@ret|a.test|21||-|-"},
        {L"http://[::1]:8080/", L"", L"http|//|-|-|[::1]|8080|/|-|-"},
        {L"http://a.test/x,//b:k@d.test", L"", L"http|//|-|-|a.test|-|/x,//b:k@d.test|-|-"},
        // A reference: its page decides whether slashes name a host, and whether its own scheme does.
        {L"//u:pw@y.test/a", L"http", L"|//|u|:pw|y.test|-|/a|-|-"},
        {L"\\\\y.test\\a", L"https", L"|\\\\|-|-|y.test|-|\\a|-|-"},
        {L"\\\\y.test\\a", L"foo", L"||-|-|-|-|\\\\y.test\\a|-|-"},
        {L"/y.test/a", L"http", L"|/|-|-|-|-|/y.test/a|-|-"},
        {L"https:x.test/a", L"http", L"https||-|-|x.test|-|/a|-|-"},
        {L"https:x.test/a", L"https", L"https||-|-|-|-|x.test/a|-|-"},
        {L"HTTPS://x.test/a", L"https", L"HTTPS|//|-|-|x.test|-|/a|-|-"},
        // Schemes without such hosts: two slashes at most, a file URL without credentials.
        {L"foo://u:pw@y.test/a", L"", L"foo|//|u|:pw|y.test|-|/a|-|-"},
        {L"foo:/u:pw@y.test", L"", L"foo|/|-|-|-|-|/u:pw@y.test|-|-"},
        {L"foo:\\\\u:pw@y.test", L"", L"foo||-|-|-|-|\\\\u:pw@y.test|-|-"},
        {L"mailto:me:x@a.test?s=1", L"", L"mailto||-|-|-|-|me:x@a.test|s=1|-"},
        {L"file:///c:/a", L"", L"file|//|-|-||-|/c:/a|-|-"},
        {L"file://u:pw@h/a", L"", L"file|//|-|-|u:pw@h|-|/a|-|-"},
        // No scheme: a digit or a "+" cannot begin one.
        {L"1a://b", L"", L"||-|-|-|-|1a://b|-|-"},
        {L"a b:c", L"", L"||-|-|-|-|a b:c|-|-"},
        {L"", L"", L"||-|-|-|-||-|-"},
    };
    for (const auto& [text, page, parts] : cases)
        EXPECT_EQ(Parts(text, ReadUrl(text, page)), parts) << testing::PrintToString(std::wstring(text));
}

TEST(UrlReading, ReadsNoFurtherThanTheAuthorityWhenAskedSo)
{
    constexpr std::wstring_view text = L"https://u:p@h.test/a?b#c";
    const UrlReading url = ReadUrl(text, {}, UrlExtent::Authority);
    EXPECT_EQ(Parts(text, url), L"https|//|u|:p|h.test|-||-|-");
    EXPECT_EQ(url.path.begin, text.find(L"/a"));

    const UrlReading slashes = ReadUrl(text, {}, UrlExtent::Slashes);
    EXPECT_EQ(Parts(text, slashes), L"https|//|-|-||-||-|-");
    EXPECT_EQ(slashes.authority, (TextRange{8, 8}));
    EXPECT_FALSE(ReadUrl(L"foo:/u:p@h", {}, UrlExtent::Slashes).authority);
}

} // namespace
} // namespace hexpane::test
