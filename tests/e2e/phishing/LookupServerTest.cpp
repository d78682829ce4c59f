#include "tests/support/LookupServer.h"

#include "base/platform/CodePage.h"
#include "phishing/server/ZPEXVerdictCache.h"
#include "tests/e2e/phishing/ModuleFixture.h"
#include "tests/support/TraceCapture.h"

namespace hexpane::test {
namespace {

using standin::Frame;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Optional;
using testing::StartsWith;

constexpr char kVerdicts[] = R"({"imitation.test": 5, "www.imitation.test": 5, "cleared.test": 1})";
const std::wstring kImitation = L"http://imitation.test/login?id=1";

// Matches a line of the server.
auto Request(const std::string& commandAndUrl, const std::string& lastParameters)
{
    return Optional(AllOf(StartsWith(commandAndUrl + ' '), EndsWith(lastParameters)));
}

std::optional<Verdict> CachedVerdict(const std::wstring& url)
{
    CZPEXVerdictCache cache;
    Verdict verdict{};
    return SUCCEEDED(cache.Init()) && cache.Lookup(url, verdict) ? std::optional(verdict) : std::nullopt;
}

class LookupServerSerialTest : public ModuleFixture {
protected:
    // Two frames that are suspicious only together.
    static standin::StatusRecord JudgeWholePage(const standin::Tab& tab)
    {
        const Frame top = Frame::Top(kImitation);
        const Frame child = top.Child(1, L"http://frame.test/");
        tab.Navigate(top);
        tab.Navigate(child);
        LoadFrame(tab, child, kSecondHalfTitle, 1);
        LoadFrame(tab, top, kFirstHalfTitle);
        EXPECT_EQ(Settled(tab), Status(50, 1, true));
        tab.EndPage(top.url);
        return EngineStatuses(tab).back();
    }

    HRESULT Report(const wchar_t* url, ReportType type, const wchar_t* extraText = nullptr, bool retry = false) const
    {
        return host->Service<IZPEXEngineHost>()->SubmitReport(url, type, extraText, retry);
    }
};

TEST_F(LookupServerSerialTest, TheServersVerdictOnASuspectedPageIsShownCachedAndLogged)
{
    LookupServer server(kVerdicts);
    const standin::Tab& tab = Start();

    EXPECT_EQ(Judge(tab, kImitation, kSuspiciousTitle), Status(700, 9, true));
    EXPECT_THAT(server.ReadLine(), Request("check http://imitation.test/login?id=1", "&PRIV=1"));
    EXPECT_EQ(CachedVerdict(kImitation), Verdict::KnownPhishing);

    EXPECT_EQ(Judge(tab, kImitation, kHarmlessTitle), Status(50, 1, true)) << "The cache is only written.";

    EXPECT_EQ(Judge(tab, L"http://me:se%2Fc@ret@cleared.test/", kSuspiciousTitle), Status(50, 0, true));
    EXPECT_THAT(LoggedSites(), ElementsAre(LoggedSite(kImitation, 1), LoggedSite(L"http://me@cleared.test/", 0)));
}

TEST_F(LookupServerSerialTest, InThePrivateModeTheServerSeesOnlyTheNormalizedURL)
{
    LookupServer server(kVerdicts);
    SetSetting(L"Privacy", 0);
    const std::wstring url = L"http://www.imitation.test/login?name=me";

    EXPECT_EQ(Judge(Start(), url, kSuspiciousTitle), Status(700, 9, true));
    EXPECT_THAT(server.ReadLine(), Request("check http://imitation.test/login", "&PRIV=2"));
    EXPECT_EQ(CachedVerdict(url), Verdict::KnownPhishing);
}

TEST_F(LookupServerSerialTest, WithoutAnAnswerTheSuspicionStands)
{
    const standin::Tab& tab = Start();
    {
        const TraceCapture traces(Severity::Information);
        EXPECT_EQ(Judge(tab, kImitation, kSuspiciousTitle), Status(600, 3, true)) << "down";
        // The failed check traces the verdict that it was checking.
        const std::vector<std::wstring> lines = traces.Lines();
        const auto failure = std::ranges::find_if(lines, [](const std::wstring& line) {
            return line.find(L"The server gave no verdict on " + kImitation) != line.npos;
        });
        const auto verdict = std::find_if(failure, lines.end(), [](const std::wstring& line) {
            return line.find(kImitation + L" is ") != line.npos;
        });
        ASSERT_NE(verdict, lines.end());
        EXPECT_THAT(*verdict, HasSubstr(kImitation + L" is suspected phishing;"));
    }
    EXPECT_EQ(CachedVerdict(kImitation), Verdict::SuspectedPhishing);

    for (const wchar_t* option : {L"--untrusted", L"--nonsense", L"--silent"}) {
        const LookupServer server(kVerdicts, option);
        EXPECT_EQ(Judge(tab, kImitation, kSuspiciousTitle), Status(600, 3, true)) << option;
    }
}

TEST_F(LookupServerSerialTest, ALookupAsksAboutThePageBehindAProxy)
{
    LookupServer server(kVerdicts);
    SetSetting(L"ForcePhishingLookup_OnContentLoaded", 1);

    EXPECT_EQ(Judge(Start(), L"http://proxy.test/go?u=http://imitation.test/", kHarmlessTitle), Status(700, 9, true));
    EXPECT_THAT(server.ReadLine(), Request("lookup http://imitation.test/", "&PRIV=1"));
    EXPECT_THAT(LoggedSites(), testing::Contains(LoggedSite(L"http://imitation.test/", 1)));
    EXPECT_EQ(CachedVerdict(L"http://imitation.test/"), std::nullopt);
}

// The user name stays, so that the server sees a host that poses as another; the password goes, as written and as a
// proxy's target carries it, also percent-encoded. The cache is named by the URL without it.
TEST_F(LookupServerSerialTest, NoPasswordReachesTheServerTheCacheOrATrace)
{
    LookupServer server(kVerdicts);
    SetSetting(L"ForcePhishingLookup_OnContentLoaded", 1);
    const standin::Tab& tab = Start();
    const TraceCapture traces(Severity::Verbose);

    const std::wstring url = L"http://alice:pw@imitation.test/login?id=1";
    EXPECT_EQ(Judge(tab, url, kHarmlessTitle), Status(700, 9, true));
    EXPECT_THAT(server.ReadLine(), Request("lookup http://alice@imitation.test/login?id=1", "&PRIV=1"));
    EXPECT_THAT(server.ReadLine(), Request("lookup http://next.test/", "&PRIV=1"));
    EXPECT_EQ(CachedVerdict(L"http://alice@imitation.test/login?id=1"), std::nullopt) << "a look-up is not cached";

    for (const wchar_t* proxied : {L"http://proxy.test/go?u=http://gina:pw@imitation.test/",
                                   L"http://proxy.test/go?u=http%3A%2F%2Fhana%3Apw%40imitation.test%2F"}) {
        EXPECT_EQ(Judge(tab, proxied, kHarmlessTitle), Status(700, 9, true)) << proxied;
        EXPECT_THAT(server.ReadLine(), Optional(AllOf(StartsWith("lookup http://"), HasSubstr("@imitation.test/ "),
                                                      testing::Not(HasSubstr("pw")))));
        EXPECT_THAT(server.ReadLine(), Request("lookup http://next.test/", "&PRIV=1"));
    }
    EXPECT_THAT(traces.Lines(),
                testing::Each(AllOf(testing::Not(HasSubstr(L"pw@")), testing::Not(HasSubstr(L"3Apw")))));
}

// A proxy reads a password in a target that names no scheme of its own, or whose scheme the pattern completes. The
// target loses it where it is looked up, and the proxy's URL where it is checked, cached, logged and traced, however
// the received URL writes it. Nothing else changes: the user name stays, and so does an "@" that ends no credentials.
TEST_F(LookupServerSerialTest, NoPasswordThatAProxyReadsInItsTargetLeavesTheModule)
{
    LookupServer server(kVerdicts);
    SetSetting(L"ForcePhishingLookup_OnContentLoaded", 1);
    const standin::Tab& tab = Start();
    const TraceCapture traces(Severity::Verbose);

    const struct {
        const wchar_t* visited;
        std::string lookedUp; // the target
        std::wstring checked; // the proxy's URL, decoded
    } cases[] = {
        {L"http://cproxy.test/?u=gina:pw@pw.test/", "gina@pw.test/", L"http://cproxy.test/?u=gina@pw.test/"},
        {L"http://cproxy.test/?u=hana%3Apw%40pw.test%2F", "hana@pw.test/", L"http://cproxy.test/?u=hana@pw.test/"},
        {L"http://csproxy.test/browse/gina:pw@pw.test/", "http://gina@pw.test/",
         L"http://csproxy.test/browse/gina@pw.test/"},
        {L"http://csproxy.test/browse/https/hana%3Apw%40pw.test/", "https://hana@pw.test/",
         L"http://csproxy.test/browse/https/hana@pw.test/"},
        {L"http://ssproxy.test/x1/gina:pw@pw.test/", "gina@pw.test/", L"http://ssproxy.test/x1/gina@pw.test/"},
        {L"http://cproxy.test/?u=pw.test/a@b", "pw.test/a@b", L"http://cproxy.test/?u=pw.test/a@b"},
        {L"http://cproxy.test/?to=bob@x.com&u=gina:pw@pw.test/", "gina@pw.test/",
         L"http://cproxy.test/?to=bob@x.com&u=gina@pw.test/"},
    };
    for (const auto& [visited, lookedUp, checked] : cases) {
        Judge(tab, visited, kSuspiciousTitle);
        EXPECT_THAT(server.ReadLine(), Request("lookup " + lookedUp, "&PRIV=1")) << visited;
        EXPECT_THAT(server.ReadLine(), Request("check " + ToNarrow(checked, CodePage::Utf8), "&PRIV=1")) << visited;
        EXPECT_THAT(server.ReadLine(), Request("lookup http://next.test/", "&PRIV=1")) << visited;
        EXPECT_EQ(CachedVerdict(checked), Verdict::SuspectedPhishing) << visited;
    }

    // A report sends the URL as it was given.
    for (const auto& [reported, sent] :
         {std::pair(L"http://cproxy.test/?u=gina%3Apw%40pw.test%2F", "http://cproxy.test/?u=gina%40pw.test%2F"),
          {L"http://csproxy.test/browse/https/hana%3Apw%40pw.test/",
           "http://csproxy.test/browse/https/hana%40pw.test/"}}) {
        ASSERT_EQ(Report(reported, 3), S_OK) << reported;
        EXPECT_THAT(server.ReadLine(), Optional(StartsWith("report " + std::string(sent) + " "))) << reported;
        EXPECT_EQ(LoggedSites().back(), LoggedSite(ToWide(sent, CodePage::Utf8), 0)) << reported;
    }

    const auto holdsNoPassword = AllOf(testing::Not(HasSubstr(L":pw@")), testing::Not(HasSubstr(L"3Apw")));
    EXPECT_THAT(traces.Lines(), testing::Each(holdsNoPassword));
    EXPECT_THAT(traces.Lines(), testing::Contains(HasSubstr(L"gina@pw.test/")));
    EXPECT_THAT(LoggedSites(), testing::Each(testing::Field(&LoggedSite::first, holdsNoPassword)));
}

TEST_F(LookupServerSerialTest, TheVerdictCacheNamesAURLWithoutItsPassword)
{
    LookupServer server(kVerdicts);
    EXPECT_EQ(Judge(Start(), L"http://alice:pw@imitation.test/login?id=1", kSuspiciousTitle), Status(700, 9, true));
    EXPECT_THAT(server.ReadLine(), Request("check http://alice@imitation.test/login?id=1", "&PRIV=1"));
    EXPECT_EQ(CachedVerdict(L"http://alice@imitation.test/login?id=1"), Verdict::KnownPhishing);
    // No value is named by the digest of the URL with its password, which would confirm a guessed one.
    EXPECT_EQ(CachedVerdict(L"http://alice:pw@imitation.test/login?id=1"), std::nullopt);
}

TEST_F(LookupServerSerialTest, AWholePageIsCheckedUnderItsURL)
{
    LookupServer server(kVerdicts);
    EXPECT_EQ(JudgeWholePage(Start()), Status(700, 9, true));
    EXPECT_THAT(server.ReadLine(), Request("check http://imitation.test/login?id=1", "&PRIV=1"));
    EXPECT_EQ(CachedVerdict(kImitation), Verdict::KnownPhishing);
}

TEST_F(LookupServerSerialTest, AWholePageIsReportedInsteadWhenTheConfigurationSaysSo)
{
    LookupServer server(kVerdicts);
    EXPECT_EQ(JudgeWholePage(Start({.reportWholePages = true})), Status(600, 3, true));
    EXPECT_THAT(server.ReadLine(),
                Request("analysis http://imitation.test/login?id=1", "&Code=WPA&PRIV=1,&Score=1.000000&Indicators=02"));
    EXPECT_EQ(CachedVerdict(kImitation), std::nullopt);
    EXPECT_THAT(LoggedSites(), IsEmpty());
}

TEST_F(LookupServerSerialTest, EachTypeOfReportHasItsKindAndItsLogCode)
{
    const struct {
        ReportType type;
        std::string kind;
        uint32_t logCode;
    } cases[] = {{1, "1", 3}, {2, "2", 2}, {3, "3", 0}, {4, "4", 0}, {5, "5", 4}, {6, "2", 0}};

    LookupServer server;
    const standin::Tab& tab = Start();
    for (const auto& [type, kind, logCode] : cases) {
        ASSERT_EQ(Report(L"http://me:secret@reported.test/", type, L"why"), S_OK) << type;
        EXPECT_THAT(server.ReadLine(),
                    Optional(AllOf(StartsWith("report "), HasSubstr("&er=" + kind + "&ctx=why&product="),
                                   EndsWith("&version=1.0.0"))));
        EXPECT_EQ(LoggedSites().back(), LoggedSite(L"http://me@reported.test/", logCode));
    }

    // The worker comes back, and the privacy mode is the user's again.
    Judge(tab, kImitation, kSuspiciousTitle);
    EXPECT_THAT(server.ReadLine(), Request("check http://imitation.test/login?id=1", "&PRIV=1"));
}

TEST_F(LookupServerSerialTest, AReportIsTriedThreeTimesWhenAskedTo)
{
    SetSetting(L"ReportURLTimeoutMsec", 2500);
    LookupServer server("{}", L"--refuse 6");
    Start();
    const TraceCapture traces(Severity::Warning);

    EXPECT_EQ(Report(L"http://once.test/", 1), E_FAIL);
    EXPECT_TRUE(traces.Contains(Severity::Warning, L"The server did not accept the report: 1"));
    EXPECT_EQ(Report(L"http://refused.test/", 1, nullptr, true), E_FAIL);
    EXPECT_EQ(Report(L"http://accepted.test/", 1, nullptr, true), S_OK);
    for (const std::string name : {"once", "refused", "refused", "refused", "accepted", "accepted", "accepted"})
        EXPECT_THAT(server.ReadLine(), Request("report http://" + name + ".test/", ""));
    EXPECT_THAT(LoggedSites(), ElementsAre(LoggedSite(L"http://accepted.test/", 3)));
}

} // namespace
} // namespace hexpane::test
