#include "base/diagnostics/Redaction.h"

#include "base/text/Url.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace hexpane::test
