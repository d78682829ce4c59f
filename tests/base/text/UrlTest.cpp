#include "base/text/Url.h"

#include <gtest/gtest.h>

namespace hexpane::test {
namespace {

// "scheme number|user|password|host|port|path|extra info", or "failed".
std::wstring Crack(std::wstring_view text, CrackDepth depth = CrackDepth::ExtraInfo)
{
    CUrl url;
    if (!SafeCrackUrl(url, text, depth))
        return L"failed";
    return std::to_wstring(static_cast<int>(url.GetScheme())) + L'|' + url.GetUser() + L'|' + url.GetPassword() + L'|' +
           url.GetHostName() + L'|' + std::to_wstring(url.GetPortNumber()) + L'|' + url.GetUrlPath() + L'|' +
           url.GetExtraInfo();
}

TEST(Url, FindsTheHostThatABrowserGoesTo)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"HTTPS://me:pw@A.test:8443/p/q?x=/1#f", L"3|me|pw|A.test|8443|/p/q|?x=/1#f"},
        {L"ftp://a.test:", L"0|||a.test|21||"},
        {L"http://a.test#@b.test/?", L"2|||a.test|80||#@b.test/?"},
        {L"http://a.test?@b.test", L"2|||a.test|80||?@b.test"},
        {L"http://a.test\\@b.test/", L"2|||a.test|80|\\@b.test/|"},
        {L"http://a@b.test:1:2@c.test/", L"2|a@b.test|1:2|c.test|80|/|"},
        {L"http:/\\/a.test/", L"2|||a.test|80|/|"},
        {L"http://[::1]:81/", L"2|||[::1]|81|/|"},
        {L"file:///c:/x", L"4||||0|/c:/x|"},
        {L"mailto:me@a.test?subject", L"6|me||a.test|0||?subject"},
        {L"about:blank", L"-1||||0|blank|"},
        {L"http://a.test:65536/", L"failed"},
        {L"http://a.test:8x/", L"failed"},
        {L"a.test/http://b.test", L"failed"},
        {L"1a://a.test", L"failed"},
        {L"", L"failed"},
    };
    for (const auto& [url, parts] : cases)
        EXPECT_EQ(Crack(url), parts) << url;
}

TEST(Url, CracksAsDeepAsAskedAndLimitsTheHostAndThePath)
{
    const std::wstring much(100'000, L'x');
    const std::wstring path = L'/' + much.substr(0, kMaxPathLength - 1);
    const std::wstring url = L"http://" + much + L"@a.test" + path + L'?' + much;
    EXPECT_EQ(Crack(url, CrackDepth::Host), L"2|" + much + L"||a.test|80||");
    EXPECT_EQ(Crack(url, CrackDepth::Path), L"2|" + much + L"||a.test|80|" + path + L'|');

    // A path too long for the callers' buffers fails only where it is asked for.
    const std::wstring longer = L"http://a.test" + path + L"x?" + much;
    EXPECT_EQ(Crack(longer, CrackDepth::Host), L"2|||a.test|80||");
    EXPECT_EQ(Crack(longer, CrackDepth::Path), L"failed");
    EXPECT_EQ(Crack(longer, CrackDepth::ExtraInfo), L"failed");

    EXPECT_NE(Crack(L"http://" + much.substr(0, kMaxHostLength)), L"failed");
    EXPECT_EQ(Crack(L"http://" + much.substr(0, kMaxHostLength + 1)), L"failed");
}

TEST(Url, ANullTextKeepsTheRecordAndABadOneClearsIt)
{
    CUrl url;
    ASSERT_TRUE(SafeCrackUrl(url, L"http://a.test/", CrackDepth::Host));
    EXPECT_FALSE(SafeCrackUrl(url, nullptr, CrackDepth::Host));
    EXPECT_EQ(url.GetHostName(), L"a.test");
    EXPECT_FALSE(SafeCrackUrl(url, L"nonsense", CrackDepth::Host));
    EXPECT_EQ(url.GetHostName(), L"");
}

TEST(Url, RebuildsWithoutADefaultPort)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"https://me:pw@a.test:80/p?q", L"https://me:pw@a.test:80/p?q"},
        {L"http://me:@a.test:80?q", L"http://me@a.test/?q"},
        {L"mailto:me@a.test", L"mailto:me@a.test"},
        {L"file:///c:/x", L"file:///c:/x"},
        {L"about:blank", L"about:blank"},
    };
    for (const auto& [text, rebuilt] : cases) {
        CUrl url;
        ASSERT_TRUE(url.CrackUrl(text));
        EXPECT_EQ(url.CreateUrl(), rebuilt);
    }
}

TEST(Url, UnescapesAllOrNothing)
{
    EXPECT_EQ(UnescapeUrl(L"%41%2f%2541+"), L"A/%41+");
    EXPECT_EQ(UnescapeUrl(L"%C3%A9\u00E9"), L"\u00C3\u00A9\u00C3\u00A9");
    EXPECT_EQ(UnescapeUrl(L"%C3%A9", 3, CodePage::Utf8), L"\u00E9");
    EXPECT_EQ(UnescapeUrl(L"%C3%A9", 2), std::nullopt);
    for (const wchar_t* bad : {L"%41%", L"%4", L"%4g", L"%g4", L"a%00"})
        EXPECT_EQ(UnescapeUrl(bad), std::nullopt) << bad;
}

TEST(Url, ReadsAWrittenUrlAsABrowserDoes)
{
    using namespace std::string_literals;
    const std::pair<std::wstring, std::wstring_view> cases[] = {
        {L" https://x.test/a", L"https://x.test/a"},
        {L"\r\nhttps://x.test/a\t \x1F", L"https://x.test/a"},
        {L"\0\x01https://x.test/a\0"s, L"https://x.test/a"},
        {L"ht\ttps://x.test/a", L"https://x.test/a"},
        {L"https://x.te\nst/\ra", L"https://x.test/a"},
        {L"https:\\\\x.test\\a\\b?c\\d#e\\f", L"https://x.test/a/b?c\\d#e\\f"},
        {L"HTTP:\\x.test\\a", L"HTTP:/x.test/a"},
        {L"ws:\\\\x.test\\", L"ws://x.test/"},
        {L"file:\\\\\\c:\\a", L"file:///c:/a"},
        {L"mailto:a\\b@x.test", L"mailto:a\\b@x.test"},
        {L"\\\\x.test\\a", L"\\\\x.test\\a"},
        {L" a b.php ", L"a b.php"},
        {L"a\u00A0", L"a\u00A0"},
        {L" \t\r\n", L""},
        {L"", L""},
    };
    for (const auto& [written, read] : cases)
        EXPECT_EQ(ReadWrittenUrl(written), read) << testing::PrintToString(written);
}

// What a reference reads as depends on the page: the host stands behind any slashes in http and https, and the page's
// own scheme written in front of a path changes nothing.
TEST(Url, ReadsAReferenceAsTheBrowserDoesOnItsPage)
{
    const struct {
        const wchar_t* written;
        const wchar_t* onHttp;
        const wchar_t* onHttps;
        const wchar_t* onOther; // a page of a scheme without hosts
    } cases[] = {
        {L"//x.test/a", L"//x.test/a", L"//x.test/a", L"//x.test/a"},
        {L"\\\\x.test\\a?b\\c#d\\e", L"//x.test/a?b\\c#d\\e", L"//x.test/a?b\\c#d\\e", L"\\\\x.test\\a?b\\c#d\\e"},
        {L" \\/\\//x.test/a", L"//x.test/a", L"//x.test/a", L"\\/\\//x.test/a"},
        {L"https:x.test/a", L"https://x.test/a", L"x.test/a", L"https:x.test/a"},
        {L"HTTPS:\\x.test", L"HTTPS://x.test", L"/x.test", L"HTTPS:/x.test"},
        {L"https:////x.test", L"https://x.test", L"https://x.test", L"https:////x.test"},
        {L"http:x.test/a", L"x.test/a", L"http://x.test/a", L"http:x.test/a"},
        {L"http:?q", L"?q", L"http://?q", L"http:?q"},
        {L"http:", L"http:", L"http://", L"http:"},
        {L"http:mailto:a", L"./mailto:a", L"http://mailto:a", L"http:mailto:a"},
        {L"http: a", L"./ a", L"http:// a", L"http: a"},
        {L"ws:x.test", L"ws://x.test", L"ws://x.test", L"ws:x.test"},
        {L"mailto:\\\\a@x.test", L"mailto:\\\\a@x.test", L"mailto:\\\\a@x.test", L"mailto:\\\\a@x.test"},
        {L"c:\\a", L"c:\\a", L"c:\\a", L"c:\\a"},
        {L"1a:\\b", L"1a:/b", L"1a:/b", L"1a:\\b"},
        {L"\\a\\b", L"/a/b", L"/a/b", L"\\a\\b"},
        // The host that the browser goes to; its user name, port, path and query stay as written.
        {L"//X%41.TEST/A%41", L"//xa.test/A%41", L"//xa.test/A%41", L"//X%41.TEST/A%41"},
        {L"https://U%41@p%41ypal.test:8%30/a?B", L"https://U%41@paypal.test:8%30/a?B",
         L"https://U%41@paypal.test:8%30/a?B", L"https://U%41@p%41ypal.test:8%30/a?B"},
        {L"\\\\0x7f.1\\a", L"//127.0.0.1/a", L"//127.0.0.1/a", L"\\\\0x7f.1\\a"},
        {L"https:2130706433", L"https://127.0.0.1", L"2130706433", L"https:2130706433"},
        {L"//1.2.3.4.5/a", L"//1.2.3.4.5/a", L"//1.2.3.4.5/a", L"//1.2.3.4.5/a"},
        {L"//a%2Fb.test/", L"//a%2fb.test/", L"//a%2fb.test/", L"//a%2Fb.test/"},
    };
    for (const auto& [written, onHttp, onHttps, onOther] : cases) {
        for (const auto& [base, read] : {std::pair(L"http://p.test/", onHttp),
                                         {L"HTTPS://p.test/", onHttps},
                                         {L"about:blank", onOther},
                                         {L"", onOther}}) {
            EXPECT_EQ(ReadReference(written, base), read) << testing::PrintToString(std::wstring(written)) << base;
            EXPECT_EQ(ReadReference(read, base), read) << "read again";
        }
    }

    EXPECT_EQ(ReadHostReference(L"\\\\x.test\\a", L"https://p.test/"), L"https://x.test/a");
    EXPECT_EQ(ReadHostReference(L"///x.test/a", L"http://p.test/"), L"http://x.test/a");
    EXPECT_EQ(ReadHostReference(L"/x.test/a", L"http://p.test/"), L"/x.test/a");
    EXPECT_EQ(ReadHostReference(L"//x.test/a", L"about:blank"), L"//x.test/a");
}

} // namespace
} // namespace hexpane::test
