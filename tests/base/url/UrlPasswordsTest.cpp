#include "base/url/UrlPasswords.h"

#include "base/text/Url.h"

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
    {L"//u:pw@y.test/a", L"//u@y.test/a", L"//u@y.test/a"},
    {L"\\\\u:pw@y.test\\a", L"\\\\u@y.test\\a", L"\\\\u@y.test\\a"},
    {L"///u:pw@y.test/a", L"///u@y.test/a", L"///u@y.test/a"},
    {L"https:u:pw@y.test", L"https:u@y.test", L"https:u@y.test"},
    {L"wss:\\/u:pw@y.test", L"wss:\\/u@y.test", L"wss:\\/u@y.test"},
    {L"foo://u:pw@y.test/a", L"foo://u@y.test/a", L"foo://u@y.test/a"},
    {L"ftp://me:se:c@ret@a.test:21", L"ftp://me@a.test:21", L"ftp://me@a.test:21"},
    {L"https://u:p%40w@y.test/", L"https://u@y.test/", L"https://u@y.test/"},
    // The user name stays, which may pose as a host; an empty password is no secret.
    {L"http://bank.test@evil.test/", L"http://bank.test@evil.test/", L"http://bank.test@evil.test/"},
    {L"https://u:@y.test/", L"https://u:@y.test/", L"https://u:@y.test/"},
    {L"https://u%3Apw@y.test/", L"https://u%3Apw@y.test/", L"https://u%3Apw@y.test/"},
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
    {L"?u=https%3a%2f%2fhana%3apw%40pw3.test&v=a%40b", L"?u=https%3a%2f%2fhana%40pw3.test&v=a%40b",
     L"?u=https%3a%2f%2fhana%40pw3.test&v=a%40b"},
    {L"http://p.test/?u=https://g:pw@pw2.test&v=a@b", L"http://p.test/?u=https://g@pw2.test&v=a@b",
     L"http://p.test/?u=https://g@pw2.test&v=a@b"},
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
    {L"<form action=//u:pw@y.test/a>", L"<form action=//u@y.test/a>", std::nullopt},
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
    {L"http://a.test/notes/http:10:30@home", L"http://a.test/notes/http:10:30@home",
     L"http://a.test/notes/http:10:30@home"},
    // Prose: a user name holds no punctuation between words, ASCII, full-width or ideographic; a password may.
    {L"See http://a.test,bob:k@x.com", L"See http://a.test,bob:k@x.com", L"See http://a.test,bob@x.com"},
    {L"请访问https://a.test，联系人:k@x.com", L"请访问https://a.test，联系人:k@x.com", std::nullopt},
    {L"(see http://a.test;bob:k@x.com) or http://a[b]:k@h.test|x:k@y",
     L"(see http://a.test;bob:k@x.com) or http://a[b]:k@h.test|x:k@y", std::nullopt},
    {L"Visit https://u:pw@h.test/ now", L"Visit https://u@h.test/ now", std::nullopt},
    {L"target +https://u:pw@h.test/, -.1ftp://u:pw@h.test", L"target +https://u@h.test/, -.1ftp://u@h.test",
     std::nullopt},
    {L"Visit https://u:k,x@h.test/ now", L"Visit https://u@h.test/ now", std::nullopt},
    {L"http://a.test,https://u:pw@h.test。", L"http://a.test,https://u@h.test。", std::nullopt},
    {L"Write to bob@x.com or see http://a.test/p/q, bob:k@x.com",
     L"Write to bob@x.com or see http://a.test/p/q, bob:k@x.com", std::nullopt},
};

TEST(Redaction, TakesOnlyThePasswordsOfUrls)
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

// A web proxy's target, wherever a pattern found it, with or without the scheme that the proxy completes.
TEST(Redaction, TakesThePasswordOfAProxysTargetAsTheProxyReadsIt)
{
    const struct {
        std::wstring_view url;
        std::wstring_view target; // where it begins; it runs to the end of the URL or of its parameter
        CarriedUrl how;
        std::wstring_view kept;
    } cases[] = {
        {L"http://cproxy.test/?u=gina:pw@pw.test/&x=1", L"gina", CarriedUrl::AsQueryValue,
         L"http://cproxy.test/?u=gina@pw.test/&x=1"},
        {L"http://cproxy.test/?u=gina%3Apw%40pw.test%2F", L"gina", CarriedUrl::AsQueryValue,
         L"http://cproxy.test/?u=gina%40pw.test%2F"},
        {L"http://cproxy.test/?u=+https://gina:pw@pw.test/", L"+https", CarriedUrl::AsQueryValue,
         L"http://cproxy.test/?u=+https://gina@pw.test/"},
        {L"+ https://gina:pw@pw.test/", L"+", CarriedUrl::AsWritten, L"+ https://gina@pw.test/"},
        // Completed, "http:wp@pw.test" is the user http with the password wp; read as it stands, it has none.
        {L"http://csproxy.test/browse/http:wp@pw.test", L"http:wp", CarriedUrl::AsWritten,
         L"http://csproxy.test/browse/http@pw.test"},
        {L"http://csproxy.test/browse/ftp://f:pw@f.test/", L"ftp:", CarriedUrl::AsWritten,
         L"http://csproxy.test/browse/ftp://f@f.test/"},
        {L"http://csproxy.test/browse/gina:pw@pw.test/", L"gina", CarriedUrl::AsWritten,
         L"http://csproxy.test/browse/gina@pw.test/"},
        {L"http://csproxy.test/browse/https/gina:pw@pw.test/", L"https/", CarriedUrl::AsWritten,
         L"http://csproxy.test/browse/https/gina@pw.test/"},
        {L"http://csproxy.test/browse/https://gina:pw@pw.test/?u=ftp://f:pw@f.test", L"https:", CarriedUrl::AsWritten,
         L"http://csproxy.test/browse/https://gina@pw.test/?u=ftp://f@f.test"},
        // What a proxy takes for no credentials.
        {L"http://cproxy.test/?u=pw.test/a@b", L"pw.test", CarriedUrl::AsQueryValue,
         L"http://cproxy.test/?u=pw.test/a@b"},
        {L"http://cproxy.test/?u=bob@pw.test", L"bob", CarriedUrl::AsQueryValue, L"http://cproxy.test/?u=bob@pw.test"},
    };
    for (const auto& [url, target, how, kept] : cases) {
        const size_t begin = url.find(target);
        const size_t end = how == CarriedUrl::AsQueryValue ? std::min(url.find(L'&', begin), url.size()) : url.size();
        EXPECT_EQ(WithoutRanges(url, FindCarriedUrlPasswords(url, {begin, end}, how)), kept) << std::wstring(url);
    }
}

// However a text is made, the search reads it in one pass or a few, never once for each of its parts.
TEST(Redaction, CostsInProportionToTheText)
{
    const auto repeated = [](std::wstring_view piece, size_t times) {
        std::wstring text;
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    for (const std::wstring_view piece : {L"http:a,b@", L"/http:http:", L"https://a,b:c@", L"?u=https%3A%2F%2Fa%40",
                                          L"&u=http://a:b@c", L"http://a.test/x,//b:k@d"}) {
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
