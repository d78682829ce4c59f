#include "base/url/UrlPasswords.h"

#include "base/text/Url.h"

#include <fmt/xchar.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace hexpane::test {
namespace {

struct Redaction {
    std::wstring text;
    std::wstring inProse;                 // what WithoutPasswords leaves of it
    std::optional<std::wstring> asOneUrl; // what UrlWithoutPassword leaves; none for a text that is no link
};

// Each shape beside its near misses. Only ":" and the password go, up to the "@" that ends the authority.
const Redaction kRedactions[] = {
    {L"https://alice:pw@pw1.test/a", L"https://alice@pw1.test/a", L"https://alice@pw1.test/a"},
    {L"HTTPS://Alice:PW@pw1.test/a", L"HTTPS://Alice@pw1.test/a", L"HTTPS://Alice@pw1.test/a"},
    // A reference without a scheme names a host where the browser reads one; in prose a URL begins at its scheme.
    {L"//u:pw@y.test/a", L"//u:pw@y.test/a", L"//u@y.test/a"},
    {L"\\\\u:pw@y.test\\a", L"\\\\u:pw@y.test\\a", L"\\\\u@y.test\\a"},
    {L"///u:pw@y.test/a", L"///u:pw@y.test/a", L"///u@y.test/a"},
    {L"https:u:pw@y.test", L"https:u@y.test", L"https:u@y.test"},
    {L"wss:\\/u:pw@y.test", L"wss:\\/u@y.test", L"wss:\\/u@y.test"},
    {L"foo://u:pw@y.test/a", L"foo://u@y.test/a", L"foo://u@y.test/a"},
    {L"ftp://me:se:c@ret@a.test:21", L"ftp://me@a.test:21", L"ftp://me@a.test:21"},
    {L"https://u:p%40w@y.test/", L"https://u@y.test/", L"https://u@y.test/"},
    // The user name stays, which may pose as a host; an empty password is no secret.
    {L"http://bank.test@evil.test/", L"http://bank.test@evil.test/", L"http://bank.test@evil.test/"},
    {L"https://u:@y.test/", L"https://u:@y.test/", L"https://u:@y.test/"},
    // Decoded, as a server decodes the credentials, the user name holds a password.
    {L"https://u%3Apw@y.test/", L"https://u@y.test/", L"https://u@y.test/"},
    // No authority: one slash after a scheme that needs two, no credentials in a file URL, no scheme at all.
    {L"foo:/u:pw@y.test", L"foo:/u:pw@y.test", L"foo:/u:pw@y.test"},
    {L"mailto:me:x@a.test", L"mailto:me:x@a.test", L"mailto:me:x@a.test"},
    {L"file://u:pw@y.test/a", L"file://u:pw@y.test/a", L"file://u:pw@y.test/a"},
    {L"user:name@host", L"user:name@host", L"user:name@host"},
    {L"a:b@c", L"a:b@c", L"a:b@c"},
    {L"10:30@home", L"10:30@home", L"10:30@home"},
    {L"bob@x.com", L"bob@x.com", L"bob@x.com"},
    {L"a/b//u:pw@c", L"a/b//u:pw@c", L"a/b//u:pw@c"},
    // An "@" in the path, the query or the fragment ends no authority.
    {L"https://a.test/x@y", L"https://a.test/x@y", L"https://a.test/x@y"},
    {L"https://a.test:80//u:pw@b.test", L"https://a.test:80//u:pw@b.test", L"https://a.test:80//u:pw@b.test"},
    {L"https://a.test/p?x=a:b@c#d:e@f", L"https://a.test/p?x=a:b@c#d:e@f", L"https://a.test/p?x=a:b@c#d:e@f"},
    // A proxy's target is a URL of its own, as written and percent-encoded in either case; it ends at its "&".
    {L"http://proxy.test/?u=https://gina:pw@pw2.test/", L"http://proxy.test/?u=https://gina@pw2.test/",
     L"http://proxy.test/?u=https://gina@pw2.test/"},
    {L"http://proxy.test/?u=https%3A%2F%2Fhana%3Apw%40pw3.test%2F",
     L"http://proxy.test/?u=https%3A%2F%2Fhana%40pw3.test%2F",
     L"http://proxy.test/?u=https%3A%2F%2Fhana%40pw3.test%2F"},
    // A carried URL is read as one handed over alone would be: to the end of the text, so to its last "@".
    {L"?u=https%3a%2f%2fhana%3apw%40pw3.test&v=a%40b", L"?u=https%3a%2f%2fhana%40b", L"?u=https%3a%2f%2fhana%40b"},
    {L"http://p.test/?u=https://g:pw@pw2.test&v=a@b", L"http://p.test/?u=https://g@b", L"http://p.test/?u=https://g@b"},
    {L"http://p.test/?u=https://g:pw@pw2.test&v=a", L"http://p.test/?u=https://g@pw2.test&v=a",
     L"http://p.test/?u=https://g@pw2.test&v=a"},
    {L"http://p.test/?r=x%26u%3Dhttps%3A%2F%2Fg%3Apw%40pw2.test",
     L"http://p.test/?r=x%26u%3Dhttps%3A%2F%2Fg%40pw2.test", L"http://p.test/?r=x%26u%3Dhttps%3A%2F%2Fg%40pw2.test"},
    {L"http://p.test/?u=https%3A%2F%2Fa.test%2Fx%40y", L"http://p.test/?u=https%3A%2F%2Fa.test%2Fx%40y",
     L"http://p.test/?u=https%3A%2F%2Fa.test%2Fx%40y"},
    // A link is read as the browser reads it, while in prose a blank or a control ends a URL.
    {L" ht\ttps://u:p\nw@y.test/a ", L" ht\ttps://u:p\nw@y.test/a ", L" ht\ttps://u@y.test/a "},
    {L"https://u:p w@y.test/", L"https://u:p w@y.test/", L"https://u@y.test/"},
    // Prose: nothing but a password changes.
    {L"Visit https://a.test now. Contact: bob@x.com", L"Visit https://a.test now. Contact: bob@x.com", std::nullopt},
    {L"Mail bob@x.com, see http://me:pw@a.test/, at 10:30@home",
     L"Mail bob@x.com, see http://me@a.test/, at 10:30@home", std::nullopt},
    {L"<a href=\"https://u:pw@y.test/\">u:pw@y</a>", L"<a href=\"https://u@y.test/\">u:pw@y</a>", std::nullopt},
    {L"<form action=//u:pw@y.test/a>", L"<form action=//u:pw@y.test/a>", std::nullopt},
    {L"label: HTTP:\\\\me:secret@a.test", L"label: HTTP:\\\\me@a.test", std::nullopt},
    // A query value is read as the browser reads one: some escaped, in either case, behind "+" or an escaped blank.
    {L"http://proxy.test/?u=https://gina:pw%40pw.test/", L"http://proxy.test/?u=https://gina%40pw.test/",
     L"http://proxy.test/?u=https://gina%40pw.test/"},
    {L"http://proxy.test/?u=https://gina%3apw%40pw.test/", L"http://proxy.test/?u=https://gina%40pw.test/",
     L"http://proxy.test/?u=https://gina%40pw.test/"},
    {L"http://proxy.test/?u=+https://gina:pw@pw.test/", L"http://proxy.test/?u=+https://gina@pw.test/",
     L"http://proxy.test/?u=+https://gina@pw.test/"},
    {L"http://proxy.test/?a=1&u=%20%2Bhttps%3A//gina:pw@pw.test/",
     L"http://proxy.test/?a=1&u=%20%2Bhttps%3A//gina@pw.test/",
     L"http://proxy.test/?a=1&u=%20%2Bhttps%3A//gina@pw.test/"},
    {L"https://www.rummagle.example/search.html?q=https://u:pw@h.example/",
     L"https://www.rummagle.example/search.html?q=https://u@h.example/",
     L"https://www.rummagle.example/search.html?q=https://u@h.example/"},
    {L"https://s.test/?q=see+https%3A%2F%2Fu%3Apw%40h.test+now", L"https://s.test/?q=see+https%3A%2F%2Fu%40h.test+now",
     L"https://s.test/?q=see+https%3A%2F%2Fu%40h.test+now"},
    {L"http://p.test/?u=gina:pw@pw.test/&q=10:30@home&m=mailto:me:x@a.test",
     L"http://p.test/?u=gina:pw@pw.test/&q=10:30@home&m=mailto:me:x@a.test",
     L"http://p.test/?u=gina:pw@pw.test/&q=10:30@home&m=mailto:me:x@a.test"},
    // In a path and a fragment only a URL with a scheme of its own is one.
    {L"http://p.test/browse/https://u:pw@h.test/x", L"http://p.test/browse/https://u@h.test/x",
     L"http://p.test/browse/https://u@h.test/x"},
    {L"http://p.test/a#https://u:pw@h.test/", L"http://p.test/a#https://u@h.test/",
     L"http://p.test/a#https://u@h.test/"},
    {L"http://a.test/x,//b:k@d.test", L"http://a.test/x,//b:k@d.test", L"http://a.test/x,//b:k@d.test"},
    {L"http://a.test/a+//b:k@d.test", L"http://a.test/a+//b:k@d.test", L"http://a.test/a+//b:k@d.test"},
    {L"http://a.test/p(//b:k@d.test)", L"http://a.test/p(//b:k@d.test)", L"http://a.test/p(//b:k@d.test)"},
    // Handed over alone, "http:10:30@home" is the user 10 of home, with the password 30.
    {L"http://a.test/notes/http:10:30@home", L"http://a.test/notes/http:10@home", L"http://a.test/notes/http:10@home"},
    // Prose: a URL runs from its scheme up to what no URI holds, so ASCII's punctuation may stand in its credentials,
    // and a mark beyond ASCII ends it.
    {L"See http://a.test,bob:k@x.com", L"See http://a.test,bob@x.com", L"See http://a.test,bob@x.com"},
    {L"请访问https://a.test，联系人:k@x.com", L"请访问https://a.test，联系人:k@x.com", std::nullopt},
    {L"(see http://a.test;bob:k@x.com) or http://a[b]:k@h.test|x:k@y",
     L"(see http://a.test;bob@x.com) or http://a[b]@h.test|x:k@y", std::nullopt},
    {L"Visit https://u:pw@h.test/ now", L"Visit https://u@h.test/ now", std::nullopt},
    {L"target +https://u:pw@h.test/, -.1ftp://u:pw@h.test", L"target +https://u@h.test/, -.1ftp://u@h.test",
     std::nullopt},
    {L"Visit https://u:k,x@h.test/ now", L"Visit https://u@h.test/ now", std::nullopt},
    {L"http://a.test,https://u:pw@h.test。", L"http://a.test,https://u@h.test。", std::nullopt},
    {L"Write to bob@x.com or see http://a.test/p/q, bob:k@x.com",
     L"Write to bob@x.com or see http://a.test/p/q, bob:k@x.com", std::nullopt},
};

TEST(UrlPasswords, TakesOnlyThePasswordsOfUrls)
{
    for (const Redaction& redaction : kRedactions) {
        EXPECT_EQ(WithoutPasswords(redaction.text), redaction.inProse) << redaction.text;
        if (redaction.asOneUrl)
            EXPECT_EQ(UrlWithoutPassword(redaction.text), *redaction.asOneUrl) << redaction.text;

        std::wstring inPlace = redaction.text;
        RemovePasswords(inPlace);
        EXPECT_EQ(inPlace, redaction.inProse);
    }
}

// A text escaped as a query value escapes it, as many times over.
std::wstring Escaped(std::wstring_view text, int times)
{
    std::wstring escaped(text);
    for (int i = 0; i < times; ++i) {
        std::wstring next;
        for (const wchar_t unit : escaped) {
            if (std::wstring_view(L"%:/?#@=&").find(unit) == std::wstring_view::npos)
                next += unit;
            else
                next += fmt::format(L"%{:02X}", static_cast<unsigned>(unit));
        }
        escaped = std::move(next);
    }
    return escaped;
}

// A URL carried in another, the other carried in a third, and so on: each one escaped once more than the one around
// it, or all of them raw.
std::wstring Nested(std::wstring_view inner, int depth, bool escapeEachLevel)
{
    std::wstring url(inner);
    for (int level = 0; level < depth; ++level) {
        const std::wstring host = fmt::format(L"http://n{}.test/?u=", level);
        url = host + (escapeEachLevel ? Escaped(url, 1) : url);
    }
    return url;
}

// Where the readers of a URL find credentials: the URL itself, every URL that begins at a scheme anywhere in it, and
// the same in each of up to eight decodings. Each shape stands beside a near miss.
TEST(UrlPasswords, FindsTheUrlsThatAReaderFindsInAUrl)
{
    struct Case {
        std::wstring url;
        std::wstring kept;
    };
    std::vector<Case> cases = {
        {L"http://f.test/#u=https%3A%2F%2Fg%3Apw%40x.test%2F", L"http://f.test/#u=https%3A%2F%2Fg%40x.test%2F"},
        {L"http://f.test/#u=https%3A%2F%2Fx.test%2F%40", L"http://f.test/#u=https%3A%2F%2Fx.test%2F%40"},
        {L"http://h.test/?https://g:pw@m.test/=1", L"http://h.test/?https://g@m.test/=1"},
        {L"http://h.test/?https://m.test/=g:pw@1", L"http://h.test/?https://m.test/=g:pw@1"},
        {L"http://h.test/r/https://a,b:pw@m.test/", L"http://h.test/r/https://a,b@m.test/"},
        {L"http://h.test/r/https:/a(b):pw@m.test/", L"http://h.test/r/https:/a(b)@m.test/"},
        {L"http://h.test/r/ftp:\\\\o'b:pw@m.test/", L"http://h.test/r/ftp:\\\\o'b@m.test/"},
        {L"http://h.test/r/x:\\\\o'b:pw@m.test/", L"http://h.test/r/x:\\\\o'b:pw@m.test/"},
        {L"http://h.test/?q=a+https:g:pw@m.test", L"http://h.test/?q=a+https:g@m.test"},
        {L"http://h.test/?q=xhttps:g:pw@m.test", L"http://h.test/?q=xhttps:g:pw@m.test"},
        {L"http://a.test/x,//b:k@d.test", L"http://a.test/x,//b:k@d.test"},
    };
    // Escaped two, three and eight times is read; nine times is beyond the reading.
    for (const int times : {2, 3, 8, 9}) {
        const std::wstring kept = Escaped(L"https://g@h.test/", times);
        cases.push_back(
            {L"http://e.test/?u=" + Escaped(L"https://g:pw@h.test/", times),
             L"http://e.test/?u=" + (times <= kMostDecodings ? kept : Escaped(L"https://g:pw@h.test/", times))});
    }
    // Each level escaped once more, two and three deep; raw nesting five deep is read in one pass.
    for (const int depth : {2, 3}) {
        cases.push_back({Nested(L"https://g:pw@h.test/", depth, true), Nested(L"https://g@h.test/", depth, true)});
        cases.push_back({Nested(L"https://h.test/g:pw@", depth, true), Nested(L"https://h.test/g:pw@", depth, true)});
    }
    cases.push_back({Nested(L"https://g:pw@h.test/", 5, false), Nested(L"https://g@h.test/", 5, false)});
    cases.push_back({Nested(L"https://h.test/g:pw@", 5, false), Nested(L"https://h.test/g:pw@", 5, false)});

    for (const Case& test : cases) {
        EXPECT_EQ(UrlWithoutPassword(test.url), test.kept) << test.url;
        std::wstring inPlace = test.url;
        RemoveUrlPassword(inPlace);
        EXPECT_EQ(inPlace, test.kept) << test.url;
    }
}

// In prose a URL ends before what no URI holds, so a user name may hold the punctuation of ASCII, and a mark beyond
// ASCII or a blank of any kind ends the URL.
TEST(UrlPasswords, FindsUrlsInProseUpToWhatNoUriHolds)
{
    const std::pair<std::wstring_view, std::wstring_view> cases[] = {
        {L"Log in at https://o'brien:pw@x.test/ today", L"Log in at https://o'brien@x.test/ today"},
        {L"fetch(\"https://a,b:pw@x.test/\")", L"fetch(\"https://a,b@x.test/\")"},
        {L"go('https:\\/\\/a(b):pw@x.test\\/')", L"go('https:\\/\\/a(b)@x.test\\/')"},
        {L"See (https://a(b):pw@x.test/), then", L"See (https://a(b)@x.test/), then"},
        {L"http://a.test,bob:k@x.com", L"http://a.test,bob@x.com"},
        {L"Visit https://a.test\u2014Contact:ok@x.com", L"Visit https://a.test\u2014Contact:ok@x.com"},
        {L"Visit https://a.test\u2026Contact:ok@x.com", L"Visit https://a.test\u2026Contact:ok@x.com"},
        {L"\u201chttps://a.test\u201dContact:ok@x.com", L"\u201chttps://a.test\u201dContact:ok@x.com"},
        {L"Visit https://a.test\u00a0Contact:ok@x.com", L"Visit https://a.test\u00a0Contact:ok@x.com"},
        {L"Visit https://a.test\u2009Contact:ok@x.com", L"Visit https://a.test\u2009Contact:ok@x.com"},
        {L"Visit https://a.test|Contact:ok@x.com", L"Visit https://a.test|Contact:ok@x.com"},
        {L"Visit https://a.test{x}:ok@x.com", L"Visit https://a.test{x}:ok@x.com"},
        {L"\u8bf7\u8bbf\u95eehttps://a.test\uff0c\u8054\u7cfb\u4eba:k@x.com",
         L"\u8bf7\u8bbf\u95eehttps://a.test\uff0c\u8054\u7cfb\u4eba:k@x.com"},
        {L"ask https%3A%2F%2Fg%3Apw%40x.test now", L"ask https%3A%2F%2Fg%40x.test now"},
        {L"mail bob:x@y.test or 10:30@home", L"mail bob:x@y.test or 10:30@home"},
    };
    for (const auto& [text, kept] : cases) {
        EXPECT_EQ(WithoutPasswords(text), kept) << std::wstring(text);
        std::wstring inPlace(text);
        RemovePasswords(inPlace);
        EXPECT_EQ(inPlace, kept) << std::wstring(text);
    }
}

// However a text is made, the search reads it in one pass or a few, never once for each of its parts.
TEST(UrlPasswords, CostsInProportionToTheText)
{
    const auto repeated = [](std::wstring_view piece, size_t times) {
        std::wstring text;
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    for (const std::wstring_view piece :
         {L"http:a,b@", L"/http:http:", L"https://a,b:c@", L"?u=https%3A%2F%2Fa%40", L"&u=http://a:b@c",
          L"http://a.test/x,//b:k@d", L"?u=http://a.test/?u=", L"%252525253A%25252540", L"x:\\\\a@:", L"http:a:http:b:",
          L"1ftp+ws:@a:%3A%40%"}) {
        const std::wstring small = repeated(piece, 2'000);
        const std::wstring large = repeated(piece, 16'000);
        for (const UrlText kind : {UrlText::HoldsUrls, UrlText::IsOneUrl}) {
            const auto start = std::chrono::steady_clock::now();
            FindUrlPasswords(small, kind);
            const auto middle = std::chrono::steady_clock::now();
            FindUrlPasswords(large, kind);
            const auto end = std::chrono::steady_clock::now();
            // Eight times the text; a search that grew with its square would take 64 times as long.
            EXPECT_LT(end - middle, 24 * (middle - start) + std::chrono::milliseconds(20)) << std::wstring(piece);
        }
    }
}

} // namespace
} // namespace hexpane::test
