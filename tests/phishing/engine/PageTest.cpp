#include "base/platform/CodePage.h"
#include "base/platform/Path.h"
#include "base/text/Characters.h"
#include "phishing/engine/PageDataCache.h"
#include "phishing/engine/ZPEXPage.h"
#include "tests/phishing/engine/ControlFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TraceCapture.h"

namespace hexpane::test {
namespace {

using namespace std::chrono_literals;
using PageTest = ControlFixture;

constexpr wchar_t kPlainUrl[] = L"http://plain.test/";
constexpr wchar_t kProxiedUrl[] = L"http://proxy.test/go?u=http://blocked.test/x";

// The server is asked only in the two modes that the engine host sets.
constexpr auto kAskNoServer = static_cast<PrivacyMode>(7);

TEST_F(PageTest, TheListsAnswerURLsAndFramesInTheirOwnOrder)
{
    using enum Verdict;
    const struct {
        const wchar_t* url;
        Verdict ofUrl;
        Verdict ofFrame;
        const wchar_t* reason; // of the frame's verdict
    } cases[] = {
        {kPlainUrl, NotPhishing, NotPhishing, L""},
        {L"HTTP://www.Blocked.test/", KnownPhishing, KnownPhishing, L"blocked.test"},
        {L"ftp://safe.test%2F@blocked.test/", KnownPhishing, KnownPhishing, L"blocked.test"},
        {L"https://safe.test/", NotPhishing, Trusted, L"safe.test"},
        {L"http://search.test/", NotPhishing, Trusted, L"search.test"},
        {L"http://popular.test/", NotPhishing, Trusted, L"popular.test"},
        {L"http://bank.test/", NotPhishing, Trusted, L"bank.test"},
        {L"http://cleared.safe.test/", Trusted, Trusted, L"safe.test"},
        {L"http://users.safe.test/", NotPhishing, NotPhishing, L""},
        {L"http://evil.users.safe.test/", KnownPhishing, KnownPhishing, L"evil.users.safe.test"},
        {kProxiedUrl, NotPhishing, NotPhishing, L""},
        {L"file://blocked.test/", NotPhishing, NotPhishing, L"Resource"},
        {L"http:///", NotPhishing, NotPhishing, L"Resource"},
    };
    Start();
    for (const auto& [url, ofUrl, ofFrame, reason] : cases) {
        SCOPED_TRACE(testing::Message() << url);
        const Answer urlAnswer = CheckURL(url);
        EXPECT_EQ(urlAnswer.verdict, ofUrl);
        EXPECT_EQ(urlAnswer.score, ofUrl == KnownPhishing ? 1 : 0);
        EXPECT_EQ(urlAnswer.id, kRequest);
        EXPECT_EQ(urlAnswer.thread, GetCurrentThreadId());

        const Answer frameAnswer = CheckFrame(url);
        EXPECT_EQ(frameAnswer.verdict, ofFrame);
        EXPECT_EQ(frameAnswer.reason, reason);
    }
    EXPECT_EQ(CheckURL(L"http://evil.users.safe.test/").reason, L"users.safe.test");
    EXPECT_EQ(CheckURL(kProxiedUrl).url, L"http://blocked.test/x");
}

TEST_F(PageTest, BadArgumentsAndURLsGiveNoVerdict)
{
    Start();
    const auto document = MakeObject<standin::Document>(kPlainUrl);
    EXPECT_EQ(page->ClassifyURL(1, 1, nullptr, sink.Get()), E_INVALIDARG);
    EXPECT_EQ(page->ClassifyURL(1, 1, kPlainUrl, nullptr), E_INVALIDARG);
    EXPECT_EQ(page->ClassifyURL(1, 1, L"http://[::1]/", sink.Get()), E_UNEXPECTED);
    EXPECT_EQ(
        page->ClassifyPageDOM(BrowserKind::Chrome, 1, 1, kPlainUrl, nullptr, document.Get(), sink.Get(), RunMode::Now),
        E_INVALIDARG);
    EXPECT_EQ(page->ClassifyPageDOM(BrowserKind::FirstDom, 1, 1, kPlainUrl, nullptr, nullptr, sink.Get(), RunMode::Now),
              E_INVALIDARG);
    EXPECT_EQ(page->ClassifyURLServer(1, 1, nullptr, sink.Get(), RunMode::Now), E_INVALIDARG);
    EXPECT_EQ(page->BeginPage(sink.Get(), nullptr, 1, 1), E_INVALIDARG);
    EXPECT_EQ(page->EndPage(sink.Get(), L"about:blank", 1, 1, RunMode::Now), E_FAIL);
    EXPECT_EQ(sink->Untaken(), 0U);
}

TEST_F(PageTest, AFrameWithoutAWebURLIsJudgedByItsDocumentsURL)
{
    Start();
    const auto document = MakeObject<standin::Document>(L"http://BLOCKED.test/A");
    ASSERT_EQ(
        page->ClassifyPageDOM(BrowserKind::FirstDom, 1, 1, L"", nullptr, document.Get(), sink.Get(), RunMode::Now),
        S_OK);
    const Answer answer = sink->Take();
    EXPECT_EQ(answer.verdict, Verdict::KnownPhishing);
    EXPECT_EQ(answer.url, L"http://blocked.test/a");
}

TEST_F(PageTest, APageBegunOnASafeSiteIsTrustedUntilItEnds)
{
    Start({.wholePages = false});
    page->BeginPage(sink.Get(), L"http://safe.test/", kRequest, kPage);
    EXPECT_EQ(CheckFrame(kPlainUrl).verdict, Verdict::Trusted);
    EXPECT_EQ(CheckFrame(L"http://blocked.test/").verdict, Verdict::Trusted);

    EXPECT_EQ(page->EndPage(sink.Get(), L"http://safe.test/", kRequest, kPage, RunMode::Now), S_OK);
    EXPECT_EQ(sink->Untaken(), 0U);
    EXPECT_EQ(CheckFrame(kPlainUrl).verdict, Verdict::NotPhishing);

    page->BeginPage(sink.Get(), L"http://safe.test/", kRequest, kPage);
    EXPECT_EQ(CheckFrame(kPlainUrl).verdict, Verdict::Trusted);
    page->BeginPage(sink.Get(), L"about:blank", kRequest, kPage);
    EXPECT_EQ(CheckFrame(kPlainUrl).verdict, Verdict::NotPhishing);
}

TEST_F(PageTest, ContentIsScoredOnTheWorkerUntilAStageDecides)
{
    Start();
    control->SetPrivacyMode(kAskNoServer);

    const Answer suspected = CheckFrame(kPlainUrl, kSuspiciousTitle);
    EXPECT_EQ(suspected.verdict, Verdict::SuspectedPhishing);
    EXPECT_FLOAT_EQ(suspected.score, 0.95F);
    EXPECT_EQ(suspected.reason, L"verify");
    EXPECT_NE(suspected.thread, GetCurrentThreadId());
    EXPECT_FALSE(suspected.serverQuery);
    ASSERT_EQ(suspected.results.m_entries.size(), 3U);
    EXPECT_TRUE(suspected.results.m_entries[1].m_matched);
    EXPECT_EQ(suspected.results.m_title, L"") << "The summary is for test mode.";

    const Answer decided = CheckFrame(L"http://plain.test/decided", kSuspiciousTitle);
    EXPECT_EQ(decided.verdict, Verdict::NotPhishing);
    EXPECT_FALSE(decided.results.m_entries[1].m_matched);
}

TEST_F(PageTest, TwoTabsWithTheSamePageIdGatherTheirFramesApart)
{
    Start();
    control->SetPrivacyMode(kAskNoServer);
    RefPtr<IZPEXPage> otherTab;
    ASSERT_EQ(control->CreatePage(otherTab.Put()), S_OK);
    page->BeginPage(sink.Get(), kPlainUrl, kRequest, kPage);
    otherTab->BeginPage(sink.Get(), kPlainUrl, kRequest, kPage);

    for (const auto& [tab, title] :
         {std::pair(page, kFirstHalfTitle), {otherTab, kSecondHalfTitle}, {page, kSecondHalfTitle}}) {
        SendFrame(*tab, kPlainUrl, CollectedPage(title), RunMode::Now);
        EXPECT_EQ(sink->Take().verdict, Verdict::NotPhishing);
    }

    otherTab->EndPage(sink.Get(), kPlainUrl, kRequest, kPage, RunMode::Now);
    EXPECT_EQ(sink->Take().verdict, Verdict::NotPhishing);
    page->EndPage(sink.Get(), kPlainUrl, kRequest, kPage, RunMode::Now);
    const Answer whole = sink->Take();
    EXPECT_EQ(whole.verdict, Verdict::SuspectedPhishing);
    EXPECT_TRUE(whole.results.m_wholePage);

    EXPECT_EQ(page->EndPage(sink.Get(), kPlainUrl, kRequest, kPage, RunMode::Now), S_OK);
    EXPECT_EQ(sink->Untaken(), 0U) << "The page's data went with its end.";
}

TEST_F(PageTest, AClosedTabLeavesNoFramesBehind)
{
    const CPageDataCache::Key key{page.Get(), kPage};
    page->BeginPage(sink.Get(), kPlainUrl, kRequest, kPage);
    EXPECT_TRUE(CPageDataCache::Instance().Find(key)) << "Without a configuration, frames are kept.";
    page.Reset();
    EXPECT_FALSE(CPageDataCache::Instance().Find(key));
}

TEST_F(PageTest, AForcedServerCodeAnswersLookupsButCanOnlyWarn)
{
    Start();
    for (const auto& [code, verdict] : {std::pair(5U, Verdict::KnownPhishing),
                                        {2U, Verdict::SuspectedPhishing},
                                        {1U, Verdict::NotPhishing},
                                        {6U, Verdict::NotPhishing},
                                        {99U, Verdict::NotPhishing}}) {
        control->SetServerCode(code);
        ASSERT_EQ(page->ClassifyURLServer(kRequest, kPage, kPlainUrl, sink.Get(), RunMode::Queued), S_OK);
        const Answer answer = sink->Take();
        EXPECT_EQ(answer.verdict, verdict) << code;
        EXPECT_EQ(answer.serverQuery, L"");
    }
}

TEST_F(PageTest, TestModeSkipsSafeListsAndServerAndSummarisesThePage)
{
    Start({}, true);
    EXPECT_EQ(CheckURL(L"http://cleared.safe.test/").verdict, Verdict::KnownPhishing);
    control->SetServerCode(5);
    page->ClassifyURLServer(kRequest, kPage, kPlainUrl, sink.Get(), RunMode::Now);
    EXPECT_EQ(sink->Take().verdict, Verdict::NotPhishing);

    const std::string dump = ToNarrow(TempPath(L"dump"), CodePage::Ansi);
    sink->onResult = [&](IZPEXScanResult& result) { EXPECT_TRUE(result.SaveResults(dump.c_str())); };
    const std::wstring collected =
        CollectedString()
            .Text(L"TITL", kSuspiciousTitle)
            .Text(L"BODY", L"Dear customer")
            .Text(L"BHTM", L"<body><form>Secret word <input type=password></form></body>")
            .Objects(L"FRMS", {CollectedString::Form(L"/in", {CollectedString::Input(L"password")})})
            .Build();
    SendFrame(*page, L"http://proxy.test/go?u=http://safe.test/", collected, RunMode::Now);
    const Answer answer = sink->Take();
    EXPECT_EQ(answer.verdict, Verdict::SuspectedPhishing);
    EXPECT_FALSE(answer.serverQuery);

    // Another request reads the summary back from the dump.
    EngineResults summary;
    sink->onResult = [&](IZPEXScanResult& result) {
        EXPECT_FALSE(result.LoadResults((dump + "-missing").c_str()));
        EXPECT_TRUE(result.LoadResults(dump.c_str()) && result.GetEngineResults(&summary, true));
    };
    CheckURL(kPlainUrl);
    EXPECT_EQ(summary.m_pageText, L"Dear customer ");
    EXPECT_THAT(summary.m_labelText, testing::HasSubstr(L"secret word"));
    EXPECT_THAT(summary.m_formTexts, testing::AllOf(testing::HasSubstr(L"secret word"), testing::EndsWith(L" ")));
    EXPECT_EQ(summary.m_title, L"verify your account");
    EXPECT_EQ(summary.m_pageUrl, L"http://proxy.test/go?u=http://safe.test/");
    EXPECT_EQ(summary.m_secondUrl, L"http://safe.test/");
    EXPECT_EQ(summary.m_reason, L"verify");
    EXPECT_EQ(summary.m_score, answer.score);
    EXPECT_EQ(summary.m_serverVerdict, Verdict::SuspectedPhishing);
    EXPECT_EQ(summary.m_requestId, 0x0007'0002U);
    EXPECT_EQ(summary.m_scanCount, 1U);
    EXPECT_EQ(summary.m_entries.size(), 3U);
    EXPECT_TRUE(summary.m_extractionComplete);
}

// The ASCII text of a dump, lower-cased: each printable byte that a zero byte follows.
std::string AsciiOfDump(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i + 1] == 0 && std::isprint(static_cast<unsigned char>(bytes[i])))
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(bytes[i])));
    }
    return text;
}

TEST_F(PageTest, ThePasswordOfAURLStaysOutOfResultsSummariesAndDumps)
{
    TestConfiguration configuration;
    configuration.moreIndicators = R"(,
        {"stage": 0, "expressions": [{"field": "Url", "method": "Contains", "text": "test"}]},
        {"stage": 0, "expressions": [{"field": "Url", "method": "ContainsAtLeast", "texts": ["0"]}]},
        {"stage": 0, "expressions": [{"field": "Url", "method": "SpoofVerdictHigh"}]},
        {"stage": 0, "expressions": [{"field": "Url", "method": "SpoofVerdictLow"}]},
        {"stage": 0, "expressions": [{"field": "UrlPassword", "method": "Equals", "texts": ["top@secret"]}]},
        {"stage": 0, "expressions": [{"field": "FormActions", "method": "ContainsAtLeast", "texts": ["0"]}]},
        {"stage": 0, "expressions": [{"field": "Links", "method": "Contains", "text": "test"}]})";
    Start(configuration, true);

    const std::wstring dumpPath = TempPath(L"dump");
    const std::string dump = ToNarrow(dumpPath, CodePage::Ansi);
    sink->onResult = [&](IZPEXScanResult& result) { EXPECT_TRUE(result.SaveResults(dump.c_str())); };
    const std::wstring collected =
        CollectedString()
            .Text(L"TITL", kSuspiciousTitle)
            .Text(L"BODY", L"Write to http://me:BodySecret@mail.test/")
            .Text(L"BHTM", L"<body><a href=\"http://me:HtmlSecret@links.test/\">Home</a></body>")
            .Objects(L"FRMS", {CollectedString::Form(L"http://me:FormSecret@forms.test/in", {})})
            .Objects(L"ATGS", {CollectedString::Link(L"HTTPS:me:LinkSecret@links.test/", L"Home")})
            .Build();
    const TraceCapture traces;
    SendFrame(*page, L"http://me:Top%40Secret@plain.test/", collected, RunMode::Now);
    const Answer answer = sink->Take();
    control->Shutdown();

    const EngineResults& summary = answer.results;
    EXPECT_EQ(summary.m_pageUrl, L"http://me@plain.test/");
    ASSERT_EQ(summary.m_entries.size(), 10U);
    EXPECT_EQ(summary.m_entries[3].m_foundText, L"http://me@plain.test/");
    EXPECT_EQ(summary.m_entries[5].m_detailText, L"http://me@plain.test/");
    EXPECT_EQ(summary.m_entries[8].m_foundText, L"http://me@forms.test/in");
    EXPECT_EQ(summary.m_entries[9].m_foundText, L"https://me@links.test/");

    std::vector<std::wstring> texts{summary.m_documentHtml, summary.m_pageText,  summary.m_labelText, summary.m_title,
                                    summary.m_formTexts,    summary.m_secondUrl, summary.m_reason};
    for (const EngineResult& entry : summary.m_entries)
        texts.insert(texts.end(), {entry.m_foundText, entry.m_detailText});
    std::ranges::copy(traces.Lines(), std::back_inserter(texts));
    for (std::wstring& text : texts)
        std::ranges::transform(text, text.begin(), AsciiToLower);
    EXPECT_THAT(texts, testing::Each(testing::Not(testing::HasSubstr(L"secret"))));

    EXPECT_THAT(
        AsciiOfDump(ReadWholeFile(dumpPath).value()),
        testing::AllOf(testing::HasSubstr("http://me@plain.test/"), testing::Not(testing::HasSubstr("secret"))));
}

TEST_F(PageTest, AnEmptyIndicatorSetIsAnError)
{
    standin::PublishToFile(standin::CompileDescription("{}"), TempPath(L"rzpw.dat"));
    ASSERT_EQ(Initialize(true), S_OK);
    const Answer answer = CheckFrame(kPlainUrl);
    EXPECT_EQ(answer.error, ScanError::General);
    EXPECT_EQ(answer.reason, L"Number of indicators is ZERO - bad/no config file loaded");
}

TEST_F(PageTest, ARequestWithoutALiveCancelHandleDoesNothing)
{
    Start();
    const auto request = MakeObject<CZPEXScanResults>(static_cast<CZPEXPage*>(page.Get()), sink.Get(), kRequest, kPage,
                                                      RequestKind::Page);
    ASSERT_EQ(request->BindControl(), S_OK);
    request->MakeAnalysisData();

    const Signal cancel;
    cancel.Set();
    for (const HANDLE handle : {cancel.Handle(), HANDLE{}, INVALID_HANDLE_VALUE})
        request->Run(handle);
    EXPECT_EQ(sink->Untaken(), 0U);

    cancel.Reset();
    request->Run(cancel.Handle());
    EXPECT_EQ(sink->Untaken(), 1U);
}

TEST_F(PageTest, ARequestIsTimedAcrossTheWrapOfTheTickCount)
{
    FakeClock clock(0xFFFF'FFF0ms);
    const auto request = MakeObject<CZPEXScanResults>(nullptr, sink.Get(), kRequest, kPage, RequestKind::Url, clock);
    clock.Advance(0x20ms);
    request->DeliverURLResult();
    EXPECT_EQ(sink->Take().results.m_totalMilliseconds, 0x1FU);
}

TEST_F(PageTest, TimingLabelsNameTheURLButNotItsPassword)
{
    Start();
    const TraceCapture traces;
    CheckURL(L"http://me:secret@plain.test/");
    CheckFrame(L"http://me:secret@plain.test/");
    control->Shutdown();
    EXPECT_TRUE(traces.Contains(Severity::Information, L"ClassifyURL - UI blocking - http://me@plain.test/"));
    EXPECT_TRUE(traces.Contains(Severity::Information, L"Time to execute CZPEXControl::WaitForConfigLoaded"));
    EXPECT_THAT(traces.Lines(), testing::Each(testing::Not(testing::HasSubstr(L"secret"))));
}

TEST(PageDataCacheTest, EntriesExpireAfterTwoMinutesButLiveWhileTheyAreUsed)
{
    FakeClock clock(0xFFFF'FFF0ms);
    CPageDataCache cache(clock);
    constexpr CPageDataCache::Key kOld{nullptr, 1};
    cache.CreateEntry(kOld);
    const auto held = cache.Find(kOld);

    clock.Advance(120'000ms);
    cache.CreateEntry(kOld);
    cache.PurgeExpired();
    EXPECT_EQ(cache.Find(kOld), held);

    clock.Advance(1ms);
    cache.Remove({nullptr, 2});
    EXPECT_FALSE(cache.Find(kOld));

    CPageAnalysisData frame;
    frame.m_nFormCount = 1;
    EXPECT_TRUE(held->Append(frame));
    const CPageAnalysisData evaluated = held->Take();
    EXPECT_TRUE(held->Append(frame));
    EXPECT_EQ(evaluated.m_nFormCount, 1);
}

} // namespace
} // namespace hexpane::test
