#include "base/text/StringUtilities.h"
#include "phishing/storage/Record.h"
#include "phishing/url/ProxyPatternMgr.h"
#include "phishing/url/UrlParser.h"
#include "tests/support/Signal.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <span>

namespace hexpane::test {
namespace {

bool Compile(ProxyPatternMgr& patterns, const std::vector<ProxyPatternSource>& sources)
{
    for (const ProxyPatternSource& source : sources)
        patterns.AddPattern(source);
    return patterns.Compile();
}

std::vector<uint8_t> ImageOf(const std::vector<uint16_t>& cells, const std::vector<std::wstring>& names,
                             uint8_t version = 2)
{
    MemoryFile file;
    RecordWriter record(file, "Test");
    EXPECT_TRUE(record.StartBlock() && record.Fields(version, cells, names) && record.EndBlock());
    return {file.WrittenBytes().begin(), file.WrittenBytes().end()};
}

bool Load(ProxyPatternMgr& patterns, const std::vector<uint8_t>& image)
{
    MemoryFile file;
    file.LoadBytes(image);
    return patterns.Read(file);
}

int MatchLength(const ProxyPatternMgr& patterns, std::wstring_view url)
{
    std::wstring name;
    bool completeScheme = false;
    bool skipToSlash = false;
    return patterns.Match(url, name, completeScheme, skipToSlash);
}

// A URL that a proxy may have received, and the target that it unwraps to: none where it is not the proxy's.
using TargetCase = std::pair<const wchar_t*, std::wstring_view>;

void ExpectTargets(const ProxyPatternMgr& patterns, std::span<const TargetCase> cases)
{
    for (const auto& [url, target] : cases) {
        UrlParser parser;
        ASSERT_TRUE(parser.parseWithProxyPatterns(url, patterns)) << url;
        EXPECT_EQ(parser.m_urlData.m_targetUrl, target) << url;
        EXPECT_EQ(parser.m_urlData.m_isProxied, !target.empty()) << url;
    }
}

TEST(ProxyPatterns, LaysOutItsCellsDepthFirstAndMatchesThem)
{
    const std::vector<uint8_t> image =
        ImageOf({2, 'a', 5, 'b', 0xC000, 2, 'x', 0x8000, 'y', 0xA001, 0, 0, 0}, {L"u", L""});
    ProxyPatternMgr built;
    ASSERT_TRUE(Compile(built, {{L"b", L"U", false, true}, {L"a", L"u"}, {L"ay", L"", true, false}, {L"ax", L"u"}}));
    MemoryFile file;
    ASSERT_TRUE(built.Write(file));
    EXPECT_EQ(std::vector(file.WrittenBytes().begin(), file.WrittenBytes().end()), image);

    ProxyPatternMgr loaded;
    ASSERT_TRUE(Load(loaded, image));
    for (const auto& [url, length] : {std::pair(L"b...", 1), {L"ay", 2}, {L"a", 0}, {L"az", 0}, {L"B", 0}, {L"", 0}})
        EXPECT_EQ(MatchLength(loaded, url), length) << url;
}

TEST(ProxyPatterns, DamagedCellsMatchNothing)
{
    const std::vector<uint16_t> cases[] = {
        {}, {0xFFFF, 'b', 0, 'a'}, {1, 'a', 0x7FFF}, {2, 'a', 0, 'b', 0x8000}, {1, 'a', 0x8001},
    };
    ProxyPatternMgr patterns;
    for (const std::vector<uint16_t>& cells : cases) {
        ASSERT_TRUE(Load(patterns, ImageOf(cells, {L"u"})));
        EXPECT_EQ(MatchLength(patterns, L"aab"), 0) << testing::PrintToString(cells);
    }

    const TraceCapture traces;
    EXPECT_FALSE(Load(patterns, ImageOf({}, {}, 1)));
    EXPECT_TRUE(traces.Contains(Severity::Error, L"version"));
}

TEST(ProxyPatterns, CompilingFailsWhenEmptyStoppedOrTooLarge)
{
    ProxyPatternMgr patterns;
    EXPECT_FALSE(Compile(patterns, {}));

    // Three cells a letter, and one for the leaf.
    const std::wstring longest(32767 / 3, L'a');
    ASSERT_TRUE(Compile(patterns, {{longest, L""}}));
    EXPECT_EQ(MatchLength(patterns, longest), static_cast<int>(longest.size()));
    const Signal abort;
    abort.Set();
    EXPECT_FALSE(patterns.Compile(abort.Handle()));
    EXPECT_FALSE(Compile(patterns, {{longest + L'a', L""}}));

    patterns.Clear();
    for (wchar_t letter = 1; letter <= 4096; ++letter)
        patterns.AddPattern({{letter}, std::to_wstring(letter)});
    EXPECT_TRUE(Compile(patterns, {}));
    EXPECT_FALSE(Compile(patterns, {{L"\u2000", L"one name too many"}}));
}

TEST(ProxyUrlParser, UnwrapsTheTargetFromTheQueryOrThePath)
{
    ProxyPatternMgr patterns;
    ASSERT_TRUE(Compile(patterns, {{L"http://query.test/", L"u"},
                                   {L"http://scheme.test/", L"", false, true},
                                   {L"http://slash.test/", L"", true, false}}));
    const TargetCase cases[] = {
        {L"http://query.test/?menu=1&u=http%3A%2F%2Fa.test/%2541&b=2", L"http://a.test/%41"},
        {L"http://query.test/?u=&u=a.test", L"?u=&u=a.test"},
        {L"http://query.test/?x=a&u", L"?x=a&u"},
        {L"http://query.test/", L""},
        {L"http://scheme.test/http/a.test", L"http://a.test"},
        {L"http://scheme.test/https/a.test", L"https://a.test"},
        {L"http://scheme.test/https://a.test", L"https://a.test"},
        {L"http://scheme.test/a.test", L"http://a.test"},
        {L"http://scheme.test/", L""},
        {L"http://slash.test/010/a.test/b", L"a.test/b"},
        {L"http://me:pw@slash.test./010/a.test/b", L"a.test/b"},
        {L"http://me@scheme.test/https/a.test", L"https://a.test"},
        {L"http://slash.test/010", L""},
        {L"http://other.test/?u=a.test", L""},
        {L"http://query.test%2F%3Fu=good.test&@evil.test/", L""},
    };
    ExpectTargets(patterns, cases);

    UrlParser parser;
    ASSERT_TRUE(parser.parseWithProxyPatterns(L"http://scheme.test/A.test", patterns));
    EXPECT_EQ(parser.m_urlData.m_targetUrlLower, L"http://a.test");
    EXPECT_EQ(parser.m_urlData.m_host, L"scheme.test");
}

// The proxy cuts its query at "&" and "=" before it decodes the parts, and serves the target that it reads so.
TEST(ProxyUrlParser, ReadsTheQueryAsTheProxyDoes)
{
    ProxyPatternMgr patterns;
    ASSERT_TRUE(Compile(patterns,
                        {{L"http://u.test/", L"u"}, {L"http://url.test/", L"URL"}, {L"http://split.test/", L"a&b=c"}}));
    const TargetCase cases[] = {
        {L"http://u.test/?x=%26u%3Dhttp://good.test/&u=http://evil.test/", L"http://evil.test/"},
        {L"http://u.test/?x=1%26u=http://good.test/&u=http://evil.test/", L"http://evil.test/"},
        {L"http://u.test/&u=http://good.test/?u=http://evil.test/", L"http://evil.test/"},
        {L"http://u.test/?%75=http://evil.test/&u=http://good.test/", L"http://evil.test/"},
        {L"http://u.test/?u=http%3A%2F%2Fevil.test%2F%3Fa%3D1%26b%3D2&c=3", L"http://evil.test/?a=1&b=2"},
        {L"http://u.test/?u=http://evil.test/%00&u=http://good.test/", L"http://evil.test/%00"},
        {L"http://u.test/?a=1#&u=http://good.test/", L"?a=1#&u=http://good.test/"},
        {L"http://url.test/?x=%26url%3Dhttp://good.test/&URL=http://evil.test/&url=http://good.test/",
         L"http://evil.test/"},
        {L"http://split.test/?a&b=c=http://good.test/&a%26b%3Dc=http://evil.test/", L"http://evil.test/"},
    };
    ExpectTargets(patterns, cases);
}

// A pattern that ends inside the authority names a host, and a URL of another host is none of the proxy's.
TEST(ProxyUrlParser, APatternThatEndsInTheHostTakesOnlyThatHost)
{
    ProxyPatternMgr patterns;
    ASSERT_TRUE(Compile(patterns, {{L"http://nsproxy.test", L"u"},
                                   {L"http://port.test:80", L"u"},
                                   {L"http://long.test", L"u"},
                                   {L"http://long.test.more.test/", L"u"}}));
    const TargetCase cases[] = {
        {L"http://nsproxy.test/?u=http://good.test/", L"http://good.test/"},
        {L"http://nsproxy.test?u=http://good.test/", L"http://good.test/"},
        {L"http://nsproxy.test:8080/?u=http://good.test/", L"http://good.test/"},
        {L"http://nsproxy.test:/?u=http://good.test/", L"http://good.test/"},
        {L"http://nsproxy.test\\?u=http://good.test/", L"http://good.test/"},
        {L"http://nsproxy.test", L""},
        {L"http://port.test:80/?u=http://good.test/", L"http://good.test/"},
        {L"http://long.test.more.test/?u=http://good.test/", L"http://good.test/"},
        // The browser goes to the proxy with any credentials, and with one dot behind its host.
        {L"http://user@nsproxy.test/?u=http://good.test/", L"http://good.test/"},
        {L"http://user:pw@nsproxy.test:8080/?u=http://good.test/", L"http://good.test/"},
        {L"http://a@b:c@nsproxy.test./?u=http://good.test/", L"http://good.test/"},
        {L"http://nsproxy.test./?u=http://good.test/", L"http://good.test/"},
        {L"http://nsproxy.test.?u=http://good.test/", L"http://good.test/"},
        {L"http://nsproxy.test.:8080/?u=http://good.test/", L"http://good.test/"},
        {L"http://user@port.test.:80/?u=http://good.test/", L"http://good.test/"},

        {L"http://nsproxy.test.evil.test/?u=http://good.test/", L""},
        {L"http://nsproxy.test@evil.test/?u=http://good.test/", L""},
        {L"http://nsproxy.test:8080@evil.test/?u=http://good.test/", L""},
        {L"http://nsproxy.test:pass@evil.test/?u=http://good.test/", L""},
        {L"http://nsproxy.test%2Eevil.test/?u=http://good.test/", L""},
        {L"http://nsproxy.testing/?u=http://good.test/", L""},
        {L"http://nsproxy.test-evil.test/?u=http://good.test/", L""},
        {L"http://port.test:8080/?u=http://good.test/", L""},
        {L"http://long.test.evil.test/?u=http://good.test/", L""},
        {L"http://nsproxy.test../?u=http://good.test/", L""},
        {L"http://nsproxy.test.@evil.test/?u=http://good.test/", L""},
        {L"http://user@nsproxy.test.evil.test/?u=http://good.test/", L""},
        {L"http://user@nsproxy.testing/?u=http://good.test/", L""},
        {L"http://nsproxy.test@nsproxy.test.evil.test/?u=http://good.test/", L""},
    };
    ExpectTargets(patterns, cases);
}

// The name is stored in lower case, so the query's is read in any case; the first of several still counts.
TEST(ProxyUrlParser, AParameterNameCountsInAnyCase)
{
    ProxyPatternMgr patterns;
    ASSERT_TRUE(Compile(patterns, {{L"http://url.test/", L"URL"}}));
    const TargetCase cases[] = {
        {L"http://url.test/?URL=http://good.test/", L"http://good.test/"},
        {L"http://url.test/?a=1&uRl=http://good.test/&url=http://evil.test/", L"http://good.test/"},
        {L"http://url.test/?x=%26URL%3Dhttp://evil.test/&Url=http://good.test/", L"http://good.test/"},
        {L"http://url.test/?%55RL=http://good.test/&url=http://evil.test/", L"http://good.test/"},
        {L"http://url.test/?URLS=http://evil.test/", L"?URLS=http://evil.test/"},
    };
    ExpectTargets(patterns, cases);
}

// A proxy reads a password in its target that no reading of the URL alone finds: the target names no scheme, or the
// pattern completes it. It is cut wherever the URL is shown, in the received text, in the decoded one and in the
// record of the target, and nothing else is.
TEST(ProxyUrlParser, ShowsNoPasswordThatTheProxyReadsInItsTarget)
{
    ProxyPatternMgr patterns;
    ASSERT_TRUE(Compile(patterns, {{L"http://cproxy.test/", L"u"},
                                   {L"http://csproxy.test/browse/", L"", false, true},
                                   {L"http://ssproxy.test/", L"", true, false}}));
    const struct {
        const wchar_t* received;
        std::wstring_view shownReceived;
        std::wstring_view shownUrl; // decoded
        std::wstring_view shownNormalizedUrl;
        std::wstring_view shownTarget; // the record of the target, as the engine parses it
    } cases[] = {
        {L"http://cproxy.test/?u=gina:pw@pw.test/", L"http://cproxy.test/?u=gina@pw.test/",
         L"http://cproxy.test/?u=gina@pw.test/", L"http://cproxy.test", L"gina@pw.test/"},
        {L"http://cproxy.test/?u=gina%3Apw%40pw.test%2F&v=1", L"http://cproxy.test/?u=gina%40pw.test%2F&v=1",
         L"http://cproxy.test/?u=gina@pw.test/&v=1", L"http://cproxy.test", L"gina@pw.test/"},
        {L"http://cproxy.test/?u=%2F%2Fgina:p%26w@pw.test/", L"http://cproxy.test/?u=%2F%2Fgina@pw.test/",
         L"http://cproxy.test/?u=//gina@pw.test/", L"http://cproxy.test", L"//gina@pw.test/"},
        {L"http://me:secret@cproxy.test./?to=bob@x.com&u=gina:pw@pw.test/",
         L"http://me@cproxy.test./?to=bob@x.com&u=gina@pw.test/",
         L"http://me@cproxy.test./?to=bob@x.com&u=gina@pw.test/", L"http://cproxy.test", L"gina@pw.test/"},
        {L"http://csproxy.test/browse/gina:pw@pw.test/", L"http://csproxy.test/browse/gina@pw.test/",
         L"http://csproxy.test/browse/gina@pw.test/", L"http://csproxy.test/browse/gina@pw.test",
         L"http://gina@pw.test/"},
        {L"http://csproxy.test/browse/http/gina%3Apw%40pw.test/?a=1",
         L"http://csproxy.test/browse/http/gina%40pw.test/?a=1", L"http://csproxy.test/browse/http/gina@pw.test/?a=1",
         L"http://csproxy.test/browse/http/gina@pw.test", L"http://gina@pw.test/?a=1"},
        {L"http://ssproxy.test/x1/gina:pw@pw.test/", L"http://ssproxy.test/x1/gina@pw.test/",
         L"http://ssproxy.test/x1/gina@pw.test/", L"http://ssproxy.test/x1/gina@pw.test", L"gina@pw.test/"},
        // The engine cannot decode the whole, a proxy decodes what it can.
        {L"http://cproxy.test/?u=gina%3Apw%40pw.test%2F%zz", L"http://cproxy.test/?u=gina%40pw.test%2F%zz",
         L"http://cproxy.test/?u=gina%40pw.test%2F%zz", L"http://cproxy.test", L"gina%40pw.test%2F%zz"},
        {L"http://csproxy.test/browse/gina%3Apw%40pw.test/%zz", L"http://csproxy.test/browse/gina%40pw.test/%zz",
         L"http://csproxy.test/browse/gina%40pw.test/%zz", L"http://csproxy.test/browse/gina%40pw.test/%zz",
         L"http://gina%40pw.test/%zz"},

        // Decoded in the thread's code page, the path before the target is not what it is in UTF-8: the target cannot
        // be placed in the received text, so none of the path is shown.
        {L"http://ssproxy.test/%C3%A9/gina:pw@pw.test/", L"http://ssproxy.test", L"http://ssproxy.test",
         L"http://ssproxy.test", L"gina@pw.test/"},

        // Near misses: no password in the target, or one in another parameter, which the proxy does not read.
        {L"http://cproxy.test/?u=pw.test/a@b", L"http://cproxy.test/?u=pw.test/a@b",
         L"http://cproxy.test/?u=pw.test/a@b", L"http://cproxy.test", L"pw.test/a@b"},
        {L"http://cproxy.test/?n=gina:pw@pw.test/&u=a.test/", L"http://cproxy.test/?n=gina:pw@pw.test/&u=a.test/",
         L"http://cproxy.test/?n=gina:pw@pw.test/&u=a.test/", L"http://cproxy.test", L"a.test/"},
        {L"http://other.test/?u=gina:pw@pw.test/", L"http://other.test/?u=gina:pw@pw.test/",
         L"http://other.test/?u=gina:pw@pw.test/", L"http://other.test", L""},
    };
    for (const auto& [received, shownReceived, shownUrl, shownNormalizedUrl, shownTarget] : cases) {
        EXPECT_EQ(UrlParser::ShownReceivedUrl(received, patterns), shownReceived) << received;
        UrlParser proxy;
        ASSERT_TRUE(proxy.parseWithProxyPatterns(received, patterns)) << received;
        const UrlData& url = proxy.m_urlData;
        EXPECT_EQ(url.ShownUrl(), shownUrl) << received;
        EXPECT_EQ(url.ShownUrlLower(), StringUtilities::ToLower(shownUrl)) << received;
        EXPECT_EQ(url.ShownNormalizedUrl(), shownNormalizedUrl) << received;

        UrlParser target;
        if (shownTarget.empty()) {
            EXPECT_FALSE(url.m_isProxied) << received;
            continue;
        }
        ASSERT_TRUE(target.parseProxyTarget(url, &patterns)) << received;
        EXPECT_EQ(target.m_urlData.ShownUrl(), shownTarget) << received;
        EXPECT_EQ(url.ShownTargetUrl().find(L":p"), std::wstring::npos) << received;
        EXPECT_EQ(target.m_urlData.ShownNormalizedUrl().find(L"pw@"), std::wstring::npos) << received;
    }
}

} // namespace
} // namespace hexpane::test
