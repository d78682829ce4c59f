#include "phishing/url/UrlParser.h"

#include "base/platform/ScopeExit.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace hexpane::test {
namespace {

// The record outlives both the parser and the text.
UrlData Parse(const std::wstring& url)
{
    UrlParser parser;
    EXPECT_TRUE(parser.parse(url)) << url;
    return parser.m_urlData;
}

std::wstring Join(std::initializer_list<std::wstring_view> parts)
{
    std::wstring joined;
    for (const std::wstring_view part : parts)
        joined.append(part).append(L"|");
    joined.pop_back();
    return joined;
}

TEST(UrlParser, KeepsEveryPartAsReceivedAndInLowerCase)
{
    const UrlData url = Parse(L"HTTP://Me:Pw@www.Shop.Test:80/Dir/Index.A.HTML?X=1#F");
    EXPECT_EQ(
        Join({url.m_url, url.m_scheme, url.m_host, url.m_normalizedUrl, url.m_domain, url.m_mainLabel, url.m_user,
              url.m_password, url.m_path, url.m_directory, url.m_file, url.m_extension, url.m_extraInfo}),
        L"HTTP://Me:Pw@www.Shop.Test:80/Dir/Index.A.HTML?X=1#F|HTTP|www.Shop.Test|"
        L"HTTP://Shop.Test/Dir/Index.A.HTML|Shop.Test|Shop|Me|Pw|/Dir/Index.A.HTML|/Dir/|Index.A.HTML|HTML|?X=1#F");
    EXPECT_EQ(
        Join({url.m_urlLower, url.m_schemeLower, url.m_hostLower, url.m_normalizedUrlLower, url.m_domainLower,
              url.m_mainLabelLower, url.m_userLower, url.m_passwordLower, url.m_pathLower, url.m_directoryLower,
              url.m_fileLower, url.m_extensionLower, url.m_extraInfoLower}),
        L"http://me:pw@www.shop.test:80/dir/index.a.html?x=1#f|http|www.shop.test|"
        L"http://shop.test/dir/index.a.html|shop.test|shop|me|pw|/dir/index.a.html|/dir/|index.a.html|html|?x=1#f");
    EXPECT_EQ(url.m_port, 80U);
    EXPECT_TRUE(url.m_isDefaultPort);
}

TEST(UrlParser, DerivesDomainMainLabelAndKindOfHost)
{
    const std::pair<std::wstring, const wchar_t*> cases[] = {
        {L"mail.example.com", L"mail.example.com|example.com|example|"},
        {L"shop.example.co.uk", L"shop.example.co.uk|co.uk|example|"},
        {L"www.ab.cd", L"www.ab.cd|ab.cd|ab|"},
        {L"www.sub.www.co", L"www.sub.www.co|www.co|sub|"},
        {L"a..test..", L"a..test.|a.test|a|"},
        {L"localhost.", L"localhost|||single"},
        {L"192.168.0.1", L"192.168.0.1|||ip"},
        {L"0x7f.00.0.1", L"0x7f.00.0.1|||ip"},
        {L"3232235521", L"3232235521|||ip"},
        {L"1.2.3.", L"1.2.3.|||ip"},
        {L"1.2.3.4.", L"1.2.3.4|3.4|2|"},
        {L"1..2", L"1..2|1.2|1|"},
        {L"0x7F.1", L"0x7F.1|0x7F.1|0x7F|"},
        {L"008.1", L"008.1|008.1|008|"},
        {L"good.test\uFF0F.evil.test", L"good.test/.evil.test|||bad"},
    };
    for (const auto& [host, expected] : cases) {
        const UrlData url = Parse(L"http://" + host + L"/");
        const auto kind = std::wstring(url.m_isIPAddress ? L"ip" : L"") + (url.m_isSingleLabel ? L"single" : L"") +
                          (url.m_isBadHost ? L"bad" : L"");
        EXPECT_EQ(Join({url.m_host, url.m_domain, url.m_mainLabel, kind}), expected);
    }
}

TEST(UrlParser, Normalizes)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"http://www.Example.com/a/", L"http://Example.com/a"},
        {L"https://me:pw@WWW.x.example:8443/?q", L"https://WWW.x.example:8443"},
        {L"ftp://a.test.:21//", L"ftp://a.test/"},
        {L"gopher://a.test", L"gopher://a.test:70"},
        {L"no scheme", L"://:0"},
    };
    for (const auto& [url, normalized] : cases)
        EXPECT_EQ(Parse(url).m_normalizedUrl, normalized);
}

TEST(UrlParser, DelimitsTheHostBeforeDecodingAndConvertsItToPunycode)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"http://%6De@%61.test:81/%41%3Fb", L"http://me@a.test:81/A?b|me|a.test|/A|?b"},
        {L"http://a.test/%C3%A9", L"http://a.test/\u00C3\u00A9||a.test|/\u00C3\u00A9|"},
        {L"http://good.test%2F@evil.test/%41", L"http://good.test%2F@evil.test/A|good.test/|evil.test|/A|"},
        {L"http://good.test:%23@evil.test/", L"http://good.test:%23@evil.test/|good.test|evil.test|/|"},
        {L"http://%65vil.test/%41%", L"http://%65vil.test/%41%||evil.test|/%41%|"},
        {L"http://b\u00FCcher.test:80?%41", L"http://xn--bcher-kva.test/?A||xn--bcher-kva.test||?A"},
        {L"http://a%3F@b%C3%BCcher.test/", L"http://a%3F@xn--bcher-kva.test/|a?|xn--bcher-kva.test|/|"},
        {L"http://a\uFFFD.test/", L"http://a\uFFFD.test/||a\uFFFD.test|/|"},
        {L"no%20scheme", L"no scheme||||"},
    };
    for (const auto& [text, expected] : cases) {
        const UrlData url = Parse(text);
        EXPECT_EQ(Join({url.m_url, url.m_user, url.m_host, url.m_path, url.m_extraInfo}), expected);
    }
}

// The conversion's time grows with the square of a label, so what it maps to nothing is dropped before it is asked,
// and a host that cannot become short enough is refused unasked, as it would refuse it.
TEST(UrlParser, ConvertsALongHostOnlyWhenItCanBecomeAHost)
{
    const std::wstring umlauts(16'000, L'\u00FC');
    std::wstring labels;
    for (int i = 0; i < 8'000; ++i)
        labels += L"\u00FC.";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {std::wstring(16'000, L'\u00AD') + L"evil.test", L"evil.test"},
        {L"e\u200Bv\uFEFFi\u034Fl\uFE0F\u00AD.test", L"evil.test"},
        {std::wstring(3'000, L'\uFEFF') + L"b\u00FCcher.test", L"xn--bcher-kva.test"},
        {L"b\u00FC\U000E0100cher.test", L"xn--bcher-kva.test"},
        {umlauts + L".test", L""},
        {labels + L"test", L""},
    };
    for (const auto& [host, converted] : cases) {
        const std::wstring found(Parse(L"http://" + host + L"/").m_host);
        EXPECT_TRUE(found == converted) << host.size() << " units give " << found.size() << ": "
                                        << testing::PrintToString(found.substr(0, 20));
    }
}

TEST(UrlParser, DecodesInTheThreadsCodePageWithoutLosingTheEndOfTheCredentials)
{
    const ScopeExit restore([locale = GetThreadLocale()] { SetThreadLocale(locale); });
    ASSERT_TRUE(SetThreadLocale(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN)));
    EXPECT_EQ(Parse(L"http://good.test%81@evil.test/%82%A0").m_url, L"http://good.test%81@evil.test/\u3042");
}

// The shown record is the record of the URL without the passwords that a reader finds in it, in its lower case and
// normalised forms too. The engine decodes the credentials and the host apart: a user name that keeps its "%2F" beside
// a host whose "%3A" and "%40" are decoded makes credentials that no decoding of the whole text makes, and the shown
// URL loses them as well.
TEST(UrlParser, ShowsTheRecordOfTheUrlWithoutItsPasswords)
{
    const struct {
        const wchar_t* received;
        const wchar_t* shown;
        const wchar_t* shownNormalized;
    } cases[] = {
        {L"http://Me:Pw@a.test/X", L"http://Me@a.test/X", L"http://a.test/X"},
        {L"http://a.test/r/https://g:pw@m.test/", L"http://a.test/r/https://g@m.test/",
         L"http://a.test/r/https://g@m.test"},
        {L"http://a.test/?u=https%3A%2F%2Fg%3Apw%40m.test", L"http://a.test/?u=https://g@m.test", L"http://a.test"},
        {L"http://x%2F@p%3Aq%40h.test/", L"http://x%2F@p@h.test/", L"http://h.test"},
        // Near misses: nothing that a reader takes for credentials.
        {L"http://x%2F@p.test/", L"http://x%2F@p.test/", L"http://p.test"},
        {L"http://a.test/r/g:pw@m.test/", L"http://a.test/r/g:pw@m.test/", L"http://a.test/r/g:pw@m.test"},
    };
    for (const auto& [received, shown, shownNormalized] : cases) {
        const UrlData url = Parse(received);
        EXPECT_EQ(url.ShownUrl(), shown) << received;
        EXPECT_EQ(url.ShownUrlLower(), StringUtilities::ToLower(shown)) << received;
        EXPECT_EQ(url.ShownNormalizedUrl(), shownNormalized) << received;
    }
}

TEST(UrlParser, KeepsTheHostOfTheLongestUrlAndRefusesALongerOne)
{
    std::wstring url = L"http://b\u00FCcher.test/?";
    url.resize(kMaxUrlLength, L'x');
    EXPECT_EQ(Parse(url).m_host, L"xn--bcher-kva.test");

    UrlParser parser;
    EXPECT_FALSE(parser.parse(url + L'x'));
    EXPECT_EQ(parser.m_url.size(), kMaxUrlLength + 1);
    EXPECT_EQ(parser.GetHost(), L"");
}

TEST(UrlParser, RefusesAnIPv6HostAndLeavesNothingOfAnEarlierUrl)
{
    UrlParser parser;
    ASSERT_TRUE(parser.parse(L"http://a.b.test/?http://[::1]/"));
    EXPECT_EQ(parser.GetLabels(), (std::vector<std::wstring_view>{L"a", L"b", L"test"}));

    EXPECT_FALSE(parser.parse(parser.m_extraInfo.substr(1)));
    EXPECT_TRUE(parser.m_isIPv6);
    EXPECT_EQ(Join({parser.GetHost(), parser.GetDomain(), parser.m_urlData.m_url}), L"[::1]||");
}

TEST(UrlParser, TimesItsSteps)
{
    const TraceCapture traces;
    Parse(L"http://b\u00FCcher.test/");
    for (const wchar_t* label :
         {L"UrlParser::parse with no proxy checking", L"UrlParser::Decode", L"UrlParser::UnescapeURL",
          L"UrlParser::IdnToAscii", L"CUrl::CreateUrl with punycoded URL", L"UrlParser::ParseHostName",
          L"UrlParser::IsIPAddress", L"UrlParser::ParsePath", L"UrlParser::SetNormalizedURL"})
        EXPECT_TRUE(traces.Contains(Severity::Information, label)) << label;
}

} // namespace
} // namespace hexpane::test
