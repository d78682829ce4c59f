#include "ratings/instance/SearchPatterns.h"
#include "tests/ratings/SettingsData.h"
#include "tests/ratings/instance/InstanceFixture.h"
#include "tests/support/TraceCapture.h"

namespace hexpane::test {
namespace {

using standin::Frame;

// A page without results. Each engine's script is its name, so what was inserted says which engine was chosen.
struct SearchDocument final : standin::Document {
    using Document::Document;

    HRESULT InsertScript(const wchar_t* script, const wchar_t*) override { return engine = script, S_OK; }
    HRESULT CallFunction(BSTR, VARIANT*, uint32_t, VARIANT*) override { return ++collections, S_OK; }

    std::wstring engine;
    int collections = 0;
};

// The browser kind is kept for the life of the process, so each test has one.
template <BrowserKind Kind>
class SearchPageTest : public testing::Test, public TabWithInstance {
protected:
    SearchPageTest() : TabWithInstance(Kind)
    {
        std::string engines = R"("instant": {"ScriptFileContent": "instant", "SubFrameDetectionPattern": "instant."})";
        std::string hosts = R"("instant.t": "instant")";
        for (const std::string name : {"plain", "google", "yahoo", "Ask", "mixi"}) {
            engines += ",\"" + name + R"(": {"ScriptFileContent": ")" + name + R"(", "ParseDelay": ")" + name +
                       R"(.t/search/slow;321"})";
            hosts += ",\"" + name + ".t\": \"" + name + '"';
        }
        WriteSearchSettings(R"("Annotation": {)" + engines + R"(}, "URLs": {"1": {"URLStripFront": "http://",
            "URLStripBack": "/search", "List": {)" +
                            hosts + "}}}");
        EXPECT_EQ(instance->Initialize(kTab), S_OK);
    }

    static Frame Page(const std::wstring& url, std::initializer_list<RefPtr<SearchDocument>> frames = {})
    {
        const auto document = MakeObject<SearchDocument>(url);
        for (const auto& frame : frames)
            document->AddFrame(frame);
        return {.url = url, .document = document};
    }

    static SearchDocument& DocumentOf(const Frame& page) { return static_cast<SearchDocument&>(*page.document); }

    std::wstring EngineOf(const Frame& page) const
    {
        tab.Navigate(page);
        return DocumentOf(page).engine;
    }

    // 0 when the results are collected at once.
    uint32_t DelayOf(const std::wstring& url) const
    {
        const Frame page = Page(url);
        tab.Navigate(page);
        return DocumentOf(page).collections > 0 ? 0 : host->Callbacks().Pending(kTab).at(0).delayMs.value_or(0xBAD);
    }
};

using FirstDomSearchTest = SearchPageTest<BrowserKind::FirstDom>;
using SecondDomSearchTest = SearchPageTest<BrowserKind::SecondDom>;
using ChromeSearchTest = SearchPageTest<BrowserKind::Chrome>;

TEST_F(FirstDomSearchTest, ThePageAndEachOfItsFramesGetTheEngineOfThePagesUrl)
{
    const auto frame = MakeObject<SearchDocument>(L"http://other.t/");
    EXPECT_EQ(EngineOf(Page(L"http://plain.t/search?q", {frame})), L"plain");
    EXPECT_EQ(frame->engine, L"plain");
    EXPECT_EQ(EngineOf(Page(L"http://plain.t/about-this-site")), L"");

    const Frame late = Page(L"http://ask.t/search?q");
    tab.DocumentComplete(late);
    EXPECT_EQ(DocumentOf(late).engine, L"");
}

TEST_F(FirstDomSearchTest, WithMarkupOffThePageIsOnlyRated)
{
    host->Settings().SetDword(kMarkupKey, kEnabledValue, 0);
    EXPECT_EQ(EngineOf(Page(L"http://plain.t/search?q")), L"");
    EXPECT_EQ(service.Requests().size(), 1U);
}

TEST_F(FirstDomSearchTest, TheEngineDecidesTheDelay)
{
    EXPECT_EQ(DelayOf(L"http://plain.t/search/quick"), 0U);
    EXPECT_EQ(DelayOf(L"http://plain.t/search/slow"), 321U);
    EXPECT_EQ(DelayOf(L"http://yahoo.t/search/slow"), 100U);
    EXPECT_EQ(DelayOf(L"http://google.t/search/slow"), 100U);
}

TEST_F(FirstDomSearchTest, ABrowserBeforeVersion8KeepsTheParseDelay)
{
    tab.Browser().traits.majorVersion = 7;
    EXPECT_EQ(DelayOf(L"http://google.t/search/slow"), 321U);
}

TEST_F(FirstDomSearchTest, AQueryInTheFragmentIsJudgedByTheOnlyFrame)
{
    const auto frame = [](const wchar_t* url) { return MakeObject<SearchDocument>(url); };
    const std::wstring url = L"http://www.instant.t/#q=boots";
    EXPECT_EQ(EngineOf(Page(url, {frame(L"ABOUT:blank")})), L"instant");
    EXPECT_EQ(EngineOf(Page(url, {frame(L"http://plain.t/search?q")})), L"plain");
    EXPECT_EQ(EngineOf(Page(url, {frame(L"about:blank"), frame(L"about:blank")})), L"");
    EXPECT_EQ(EngineOf(Page(L"http://www.instant.t/?q=boots", {frame(L"about:blank")})), L"");
    EXPECT_EQ(EngineOf(Page(L"http://www.other.t/#q=boots", {frame(L"about:blank")})), L"");

    const Frame page = Page(url, {frame(L"about:blank")});
    tab.FrameNavigateComplete(page);
    tab.Navigate(page.Child(1, L"about:blank"));
    tab.NavigateComplete(page);
    EXPECT_EQ(DocumentOf(page).engine, L"") << "a sub-frame has navigated";
}

TEST_F(FirstDomSearchTest, PatternsCatchWhatTheRulesMiss)
{
    sharedObjects->patterns = {L"",
                               L"no expression",
                               L"unknown;http://a\\.t/.*",
                               L"plain;;http://a\\.t/find\\?q=.+",
                               L"any;http://b\\.t/.*;http://mixi.t/search?q",
                               L"plain;c\\.t"};
    EXPECT_EQ(EngineOf(Page(L"http://A.t/FIND?q=1")), L"plain");
    EXPECT_EQ(EngineOf(Page(L"http://b.t/anything")), L"mixi");
    EXPECT_EQ(EngineOf(Page(L"http://c.t/")), L"");
}

TEST_F(FirstDomSearchTest, FramesDoNotMultiplyTheWorkOfMatching)
{
    sharedObjects->patterns = {L"plain;http://a\\.t/.*"};
    const auto frame = MakeObject<SearchDocument>(L"about:blank");
    EXPECT_EQ(EngineOf(Page(L"http://b.t/", {frame, frame, frame})), L"");
    EXPECT_EQ(EngineOf(Page(L"http://a.t/", {frame})), L"plain");
    EXPECT_EQ(frame->engine, L"plain");
    EXPECT_EQ(sharedObjects->listReads, 2);
}

TEST_F(FirstDomSearchTest, AUrlThatIsTooComplexEndsLikeAMalformedExpression)
{
    for (const wchar_t* first : {L"plain;http://(", L"plain;http://.*/(x+x+)+y"}) {
        const TraceCapture traces(Severity::Error);
        sharedObjects->patterns = {first, L"plain;.*"};
        EXPECT_EQ(EngineOf(Page(L"http://a.t/" + std::wstring(5000, L'x'))), L"");
        EXPECT_TRUE(traces.Contains(Severity::Error, L"0x8000FFFF"));
    }
    sharedObjects->patterns = {L"plain;.*"};
    EXPECT_EQ(EngineOf(Page(L"http://a.t/")), L"plain");
}

TEST_F(FirstDomSearchTest, EveryExpressionHasStepsOfItsOwn)
{
    // Each of these costs about half of what one expression may use on this URL, and none of them matches.
    const TraceCapture traces(Severity::Error);
    sharedObjects->patterns = {L"a;.*.*y", L"b;.*.*y", L"c;.*.*y", L"plain;.*"};
    EXPECT_EQ(EngineOf(Page(L"http://a.t/" + std::wstring(2000, L'x'))), L"plain");
    EXPECT_FALSE(traces.Contains(Severity::Error, L"0x8000FFFF"));
}

TEST(UrlPatternMatcherTest, TheLongestUrlIsMatchedOrRefusedButNeverStalls)
{
    const std::wstring url = L"http://a.t/?q=" + std::wstring(2'000'000, L'x');
    EXPECT_TRUE(UrlPatternMatcher(url).Matches(L"https?://a\\.t/\\?q=.*"));
    EXPECT_FALSE(UrlPatternMatcher(url).Matches(L"https?://b\\.t/.*"));
    for (const wchar_t* expression : {L".*x[^y]*y.*", L".*.*.*=y", L"http://a.t/.q=(x|xx)*y", L".*(?=x*y).*"})
        EXPECT_ANY_THROW(UrlPatternMatcher(url).Matches(expression)) << testing::PrintToString(expression);
}

TEST_F(SecondDomSearchTest, DocumentCompleteAnnotatesOneEngineOnly)
{
    const auto completed = [&](const std::wstring& url, const std::wstring& frameUrl) {
        tab.FrameNavigateComplete(Page(frameUrl));
        tab.NavigateComplete(Page(url));
        const Frame page = Page(url);
        tab.DocumentComplete(page);
        return DocumentOf(page).engine;
    };
    EXPECT_EQ(completed(L"http://ask.t/search?q", L"http://ask.t/search?q"), L"Ask");
    EXPECT_EQ(completed(L"http://ask.t/search?q", L"http://ask.t/"), L"");
    EXPECT_EQ(completed(L"http://plain.t/search?q", L"http://plain.t/search?q"), L"");
    EXPECT_EQ(DelayOf(L"http://google.t/search?q"), 100U);
}

TEST_F(ChromeSearchTest, OnlyTheTopLevelIsCollectedAndOnlyWhileTheComponentIsOn)
{
    // In this kind a collection is posted, and no script is inserted.
    const auto postsFor = [&](const Frame& page) {
        const size_t before = host->Callbacks().Pending(kTab).size();
        tab.Navigate(page);
        return host->Callbacks().Pending(kTab).size() - before;
    };
    EXPECT_EQ(postsFor(Page(L"http://google.t/search?q", {MakeObject<SearchDocument>(L"about:blank")})), 1U);
    EXPECT_EQ(postsFor(Page(L"http://instant.t/#q=boots", {MakeObject<SearchDocument>(L"http://x.t/blank.html")})), 1U);
    EXPECT_EQ(postsFor(Page(L"http://mixi.t/search?q")), 0U);

    host->Settings().SetDword(kWayguardKey, kEnabledValue, 0);
    EXPECT_EQ(postsFor(Page(L"http://google.t/search?q")), 0U);
}

} // namespace
} // namespace hexpane::test
