/*
 * Checks the URL helpers by what they return: addresses read from text, hosts matched against a
 * range, URLs combined and canonicalized, and the parts cut from hosts and URLs. Several tests
 * walk a table in which an empty text or a zero stands for a refusal. Combining gets the closest
 * look, because short and long inputs take different ways that must agree and a result can outgrow
 * its inputs. The tests share no state, but the range test needs a machine that resolves
 * localhost.
 */
#include "phishing/url/UrlUtilities.h"

#include "base/text/Url.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace hexpane::test {
namespace {

TEST(UrlUtilities, ReadsAddressesWithoutCheckingTheirNumbers)
{
    // Empty parts are skipped, so ".10..0.0.1." still has four. A part that is no number counts as
    // 0, and one above 255 is not cut to a byte: in "255.x.1.300" the 300 is 0x12C, whose bit 8
    // falls on the 1 before it, and joining them by OR gives 0xFF00012C where adding would give
    // 0xFF00022C.
    const std::pair<const wchar_t*, uint32_t> cases[] = {
        {L"10.0.0.1", 0x0A000001}, {L".10..0.0.1.", 0x0A000001}, {L"255.x.1.300", 0xFF00012C},  {L"1.2.3", 0},
        {L"1.2.3.4.5", 0},         {L"1234.1.1.1", 0},           {L"1.2.3.4..............", 0}, {L"", 0},
    };
    for (const auto& [text, address] : cases) {
        EXPECT_EQ(ParseIPv4(text), address) << text;
        // A refused text gives the complement of 0, 0xFFFFFFFF, so here failure looks like the
        // highest address, not the lowest.
        EXPECT_EQ(ParseIPv4Complement(text), ~address);
    }
}

TEST(UrlUtilities, TestsAddressesAndResolvedNamesAgainstARange)
{
    EXPECT_TRUE(IsHostInIPRange(L"200.0.0.1", 1, 0xC8000001));
    EXPECT_FALSE(IsHostInIPRange(L"200.0.0.2", 1, 0xC8000001));
    EXPECT_TRUE(IsHostInIPRange(L"localhost", 0x7F000000, 0x7FFFFFFF));
    EXPECT_FALSE(IsHostInIPRange(L"localhost", 0, 0x7EFFFFFF));
    // The full range would take in any address, even 0, so these two show that a name without an
    // address is refused and not compared as 0.
    EXPECT_FALSE(IsHostInIPRange(L"no..name", 0, UINT32_MAX));
    EXPECT_FALSE(IsHostInIPRange(L"", 0, UINT32_MAX));
}

TEST(UrlUtilities, CombinesAndCanonicalizesHoweverMuchTheUrlGrows)
{
    std::wstring url;
    EXPECT_TRUE(CombineUrl(L"http://a.test/b/c/d.html", L"../e.png", url));
    // A null argument fails and leaves the output alone: after both calls url must still hold the
    // result of the first.
    EXPECT_FALSE(CombineUrl(nullptr, L"x", url));
    EXPECT_FALSE(CanonicalizeUrl(nullptr, url));
    EXPECT_EQ(url, L"http://a.test/b/e.png");

    std::wstring expected = L"http://a.test/";
    // Each "<" becomes three characters while "b/../" drops out, so the result is 14 + 3n
    // characters from an input of 19 + n. From n = 3 on it is longer than the input, and a buffer
    // sized by the input would not do.
    for (size_t count = 1; count < 40; ++count) {
        expected += L"%3C";
        EXPECT_TRUE(CanonicalizeUrl(L"http://a.test/b/../" + std::wstring(count, L'<'), url));
        EXPECT_EQ(url, expected);
    }
}

TEST(UrlUtilities, CombinesTextsThatAreTooLongForWinInet)
{
    const std::wstring pad(3000, L'x');
    // Two halves of 1500 fit WinInet's limit one by one, but not once they are joined.
    const std::wstring half = pad.substr(1500);
    std::wstring escapes;
    while (escapes.size() < 3000)
        escapes += L"%3C";

    // The query ends in a slash, which must not be taken for the end of the path: "d" has to
    // replace "c", not follow the query.
    const std::wstring page = L"http://a.test/b/c?" + pad + L"/#f";
    const struct {
        std::wstring base, relative, combined;
    } cases[] = {
        {page, L"d", L"http://a.test/b/d"},
        {page, L" ../d", L"http://a.test/d"},
        {page, L"/d", L"http://a.test/d"},
        {page, L"//e.test/d", L"http://e.test/d"},
        {page, L"?q", L"http://a.test/b/c?q"},
        {page, L"#g", L"http://a.test/b/c?" + pad + L"/#g"},
        {L"http://a.test", pad, L"http://a.test/" + pad},
        {L"http://a.test/", L"https://e.test/" + pad, L"https://e.test/" + pad},
        {L"http://a.test/" + half + L"/", half, L"http://a.test/" + half + L"/" + half},
        {L"http://a.test/", std::wstring(1000, L'<'), L"http://a.test/" + escapes},
        {L"no scheme", pad, L""},
    };
    for (const auto& [base, relative, expected] : cases) {
        std::wstring combined;
        // An empty expected text marks the case that must fail, and the output must then stay
        // empty as well.
        EXPECT_EQ(CombineUrl(base, relative, combined), !expected.empty());
        EXPECT_EQ(combined, expected);
    }

    std::wstring tripled;
    EXPECT_TRUE(CombineUrl(L"http://a.test/", L"mk:@x:" + std::wstring(1000, L'/'), tripled));
    // The combined text is not compared. What counts is that the process heap is still intact, as
    // a write past the end of a heap buffer could go unnoticed until much later.
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
}

// WinINet combines short texts and our own join long ones; the page decides which by the lengths it writes. Each
// reference is joined on a page of http and one of https, giving the URL that Chromium makes of it on each.
TEST(UrlUtilities, BothWaysOfCombiningReadAReferenceAsTheBrowserDoes)
{
    const std::wstring longQuery(3000, L'q');
    const struct {
        const wchar_t* reference;
        const wchar_t* onHttp;
        const wchar_t* onHttps;
    } cases[] = {
        {L" https://x.test/a", L"https://x.test/a", L"https://x.test/a"},
        {L"\r\nhttps://x.test/a", L"https://x.test/a", L"https://x.test/a"},
        {L"ht\ttps://x.test/a", L"https://x.test/a", L"https://x.test/a"},
        {L"https://x.te\nst/a", L"https://x.test/a", L"https://x.test/a"},
        {L"https:\\\\x.test\\a", L"https://x.test/a", L"https://x.test/a"},
        {L"\x01 ../d.php \x1F", L"http://a.test/d.php", L"https://a.test/d.php"},
        {L"\t/d\n", L"http://a.test/d", L"https://a.test/d"},
        {L"\n//e.test/d", L"http://e.test/d", L"https://e.test/d"},
        {L"d\r.php", L"http://a.test/b/d.php", L"https://a.test/b/d.php"},
        // A host behind two or more slashes of either kind.
        {L"//x.test/a.php", L"http://x.test/a.php", L"https://x.test/a.php"},
        {L"///x.test/a.php", L"http://x.test/a.php", L"https://x.test/a.php"},
        {L"\\\\x.test\\a.php", L"http://x.test/a.php", L"https://x.test/a.php"},
        {L"/\\x.test/a.php", L"http://x.test/a.php", L"https://x.test/a.php"},
        {L"\\/x.test/a.php", L"http://x.test/a.php", L"https://x.test/a.php"},
        {L"\\\\bank.test\\a.js", L"http://bank.test/a.js", L"https://bank.test/a.js"},
        // Another scheme than the page's finds the host behind any slashes; the page's own makes a path.
        {L"https:x.test/a.php", L"https://x.test/a.php", L"https://a.test/b/x.test/a.php"},
        {L"https:/x.test/a.php", L"https://x.test/a.php", L"https://a.test/x.test/a.php"},
        {L"http:bank.test/a.js", L"http://a.test/b/bank.test/a.js", L"http://bank.test/a.js"},
        {L"http:/x.test/a.php", L"http://a.test/x.test/a.php", L"http://x.test/a.php"},
        {L"http:\\\\x.test\\a.php", L"http://x.test/a.php", L"http://x.test/a.php"},
        {L"http:\\x.test\\a.php", L"http://a.test/x.test/a.php", L"http://x.test/a.php"},
        // Near misses: one slash, or none, is a path on the page's host.
        {L"/x.test/a.php", L"http://a.test/x.test/a.php", L"https://a.test/x.test/a.php"},
        {L"\\x.test\\a.php", L"http://a.test/x.test/a.php", L"https://a.test/x.test/a.php"},
        {L"x.test/a.php", L"http://a.test/b/x.test/a.php", L"https://a.test/b/x.test/a.php"},
        {L"x.test\\a.php", L"http://a.test/b/x.test/a.php", L"https://a.test/b/x.test/a.php"},
    };
    for (const auto& [reference, onHttp, onHttps] : cases) {
        // The first pair is spelled out to give the list its element type; the braces after it are
        // converted to that.
        for (const auto& [scheme, expected] : {std::pair(L"http", onHttp), {L"https", onHttps}}) {
            for (const std::wstring& query : {std::wstring(L"q"), longQuery}) {
                // The base is 19 or 20 characters long with the short query and 3018 or 3019 with
                // the long one, so each reference goes both ways.
                const std::wstring base = scheme + std::wstring(L"://a.test/b/c?") + query;
                std::wstring combined;
                EXPECT_TRUE(CombineUrl(base, reference, combined));
                EXPECT_EQ(combined, expected)
                    << testing::PrintToString(std::wstring(reference)) << " on a base of " << base.size();
            }
        }
    }
}

TEST(UrlUtilities, DoesNotCanonicalizeWhatTheParserWouldRefuse)
{
    std::wstring url = L"http://a.test/b/../";
    // Pads the URL to exactly the limit, which is still accepted; the one character added below is
    // what makes it fail.
    url.resize(kMaxUrlLength, L'x');
    std::wstring result;
    EXPECT_TRUE(CanonicalizeUrl(url, result));
    url += L'x';
    EXPECT_FALSE(CanonicalizeUrl(url, result));
    EXPECT_TRUE(CombineUrl(L"http://e.test/", url, result));
    // An absolute reference over the limit comes back as it was, with "b/../" still in it, so
    // combining does not fail where canonicalizing does.
    EXPECT_EQ(result, url);
}

TEST(UrlUtilities, NamesTheSiteAndTheTopLevelDomain)
{
    // In "news.example.co.uk" the "co" counts as part of the suffix, but in "co.uk." nothing
    // stands before it, so it is the site itself. The closing dot is ignored and the case is kept.
    const struct {
        std::wstring host;
        const wchar_t* site;
        const wchar_t* topLevel;
    } cases[] = {
        {L"www.example.com", L"example", L"com"},
        {L"news.example.co.uk", L"example", L"uk"},
        {L"a.b.GOV.xx", L"GOV", L"xx"},
        {L"co.uk.", L"co", L"uk"},
        {L"192.168.0.1", L"", L""},
        {L"localhost", L"", L""},
    };
    for (const auto& [host, site, topLevel] : cases) {
        EXPECT_EQ(GetRegisteredDomainLabel(host), site);
        // The path has a dot of its own, so a search for the last dot in the whole URL would give
        // "b".
        EXPECT_EQ(GetTopLevelDomain(L"http://" + host + L"/a.b"), topLevel);
    }
}

TEST(UrlUtilities, EncodesAllButLettersAndDigitsAndStripsTheLastFragment)
{
    // The length is given because the text holds a null character, at which a plain literal would
    // end.
    EXPECT_EQ(PercentEncode(std::string_view("aZ9 /-\0\xE9", 8)), "aZ9%20%2f%2d%00%e9");
    EXPECT_EQ(StripUrlFragment(L"a#b#c"), L"a#b");
    EXPECT_EQ(StripUrlFragment(L"a"), L"a");
    EXPECT_EQ(StripUrlFragment(nullptr), L"");
}

} // namespace
} // namespace hexpane::test
