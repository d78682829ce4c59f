#include "frame/SettingsHelper.h"
#include "phishing/scoring/AnalysisFieldValue.h"
#include "phishing/url/ProxyPatternMgr.h"
#include "phishing/url/UrlParser.h"
#include "tests/phishing/scoring/Scoring.h"
#include "tests/support/Signal.h"
#include "tests/support/TraceCapture.h"

#include <fmt/ranges.h>
#include <fmt/xchar.h>

#include <random>

namespace hexpane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Evaluation : public ScoringTest {
protected:
    static void SetTestSwitch(uint32_t value)
    {
        vxSettingsHelper settings;
        ASSERT_EQ(settings.Initialize(), S_OK);
        ASSERT_EQ(settings.SetDword(SettingsScope::Machine, L"Dynamic\\VLX\\ZPEX", L"CauseException", value), S_OK);
    }

    static std::string Description(const std::string& indicators) { return R"({"indicators": [)" + indicators + "]}"; }

    Cancellation m_never = Cancellation::Never();
};

std::wstring Describe(const AnalysisFieldValue& value)
{
    using enum AnalysisFieldValue::Kind;
    std::wstring text;
    for (size_t i = 0; i < value.texts.Size(); ++i)
        text += fmt::format(L"[{}]", value.texts[i]);
    for (const int32_t number : value.integers)
        text += fmt::format(L"<{}>", number);
    if (value.kind == Text)
        text = value.text;
    if (value.kind == Boolean)
        text = value.boolean ? L"yes" : L"no";
    if (value.kind == Integer || value.kind == IntegerWithDetail)
        text = fmt::format(L"#{}{}", value.integer, value.detail);
    for (const WordHashList& words : value.words)
        text += fmt::format(L"+{}", words.Count() - 1);
    return text;
}

TEST_F(Evaluation, EveryFieldShowsItsMember)
{
    m_page.m_PageUrl = Parsed(L"HTTP://Me:Pw@Intranet/A/B.Php?Q");
    AddForm(1, 0).m_Action = L"search";
    FormRecord& login = AddForm(1, 2);
    login.m_Action = L"post";
    login.m_ActionHost = L"drop";
    login.m_SubmitValue = L"go";
    SetBody(L"the body");
    TextData& text = m_page.m_TextData;
    text.m_TitleWords = HashWords(text.m_TitleLower = L"title", false);
    text.m_LabelWords = HashWords(text.m_LabelTextLower = L"a b label", false);
    text.m_CopyrightOwners = {L"owner"};
    text.m_CopyrightOwnerWords = {text.m_TitleWords, text.m_LabelWords};
    m_page.m_ImagePaths = {L"/i"};
    m_page.m_ImageSources.resize(7);
    m_page.m_nImageStatistic = 4;
    m_page.m_ImageStatisticText = L"pictured";
    m_page.m_Links = {L"x", L"y", L"z"};
    m_page.m_nLinkStatistic = 1;
    m_page.m_LinkStatisticText = L"linked";
    m_page.m_ScriptTexts = {L"script"};
    m_page.m_nScriptStatistic = UINT32_MAX;
    m_page.m_nVisibleParagraphs = 11;
    m_page.m_nFormCount = 13;
    m_page.m_nElementCount = 31;
    m_page.m_BackgroundImageExtension = L"gif";
    m_page.m_AnchorTexts = L"anchors";
    m_page.m_FaviconHost = L"icon";

    // The page has no configuration of its own, like whole-page data.
    const Configuration configuration;
    const auto describe = [&](int id) {
        const auto value = GetFieldValue(m_page, configuration, static_cast<FieldId>(id));
        return value ? Describe(*value) : L"none";
    };
    std::vector<std::wstring> fields;
    for (int id = 0; id <= 35; ++id)
        fields.push_back(describe(id));
    EXPECT_THAT(fields, ElementsAre(L"http", L"pw", L"me", L"intranet", L"http://me:pw@intranet/a/b.php?q", L"[drop]",
                                    L"title+1", L"the body+2", L"[/i]", L"#4pictured", L"a b label+3", L"#11", L"#2",
                                    L"#13", L"yes", L"no", L"[go]", L"[x][y][z]", L"[script]", L"#1linked", L"/a/b.php",
                                    L"[search][post]", L"<2>", L"#2147483647", L"#7", L"gif", L"none", L"php",
                                    L"anchors", L"#3", L"icon", L"#31", L"yes", L"[owner]+1+3", L"no", L"none"));

    // One record for forms that were not read stands for each of them.
    m_page.m_Forms.emplace_back().m_nAlike = 2;
    EXPECT_EQ(describe(21), L"[search][post][][]");
    EXPECT_EQ(describe(29), L"#3");

    m_page.m_Forms.clear();
    m_page.m_nPasswordInputs = 5;
    EXPECT_EQ(describe(22), L"<5>");
    m_page.m_nPasswordInputs = 0;
    EXPECT_EQ(describe(22), L"");
}

TEST_F(Evaluation, RulesFoldTheirExpressions)
{
    m_page.m_nFormCount = 5;
    const std::string yes = R"({"field": "FormCount", "method": "GreaterThan", "integer": 4})";
    const std::string no = R"({"field": "LinkCount", "method": "GreaterThan", "integer": 4})";
    const std::string noField = R"({"field": 26, "method": "IsTrue"})";
    const std::string noMethod = R"({"field": "Url", "method": 7})";
    const std::string ignored = R"({"field": "Url", "method": 49}, {"field": "Url", "method": 66})";
    const struct {
        int kind;
        std::vector<std::string> expressions;
        IndicatorResult expected;
    } cases[] = {
        {0, {yes, kHolds}, Hit(L"5", L"4")},
        {0, {yes, no, noMethod}, Miss(L"5", L"4")},
        {0, {noField, no}, Hit()},
        {0, {ignored, yes, ignored}, Hit(L"5", L"4")},
        {0, {yes, noMethod}, {false, false, L"5", L"4"}},
        {1, {}, Miss()},
        {1, {no, yes}, Hit(L"0")},
        {1, {no, noField, yes}, Miss(L"0")},
        {1, {yes, noMethod}, {false, true, L"5", L"4"}},
        {2, {}, Miss()},
        {2, {no, yes, yes}, Hit(L"0")},
        {2, {yes, no}, Miss(L"5", L"4")},
        {9, {}, Miss()},
        {9, {yes, no}, Hit(L"5", L"4")},
        {9, {no, yes}, Miss(L"0")},
    };
    for (const auto& [kind, expressions, expected] : cases) {
        const std::string rule = Rule(fmt::to_string(fmt::join(expressions, ",")), fmt::format(R"("kind": {},)", kind));
        EXPECT_EQ(Evaluate(rule).at(0), expected) << rule;
    }
}

TEST_F(Evaluation, ReferencesSeeOnlyWhatHasBeenEvaluated)
{
    const auto refer = [](const char* method, int number) {
        return Rule(fmt::format(R"({{"field": "Url", "method": "{}", "integer": {}}},)", method, number) + kHolds) +
               ",";
    };
    EXPECT_THAT(Evaluate(Rule(kHolds) + "," + refer("IndicatorMatched", 0) + refer("IndicatorNotMatched", 0) +
                         refer("IndicatorMatched", 6) + refer("IndicatorNotMatched", 7) +
                         refer("IndicatorMatched", -1) + Rule(kHolds, R"("stage": 1,)")),
                ElementsAre(Hit(), Hit(L"true"), Miss(L"false"), Miss(L"false"), Hit(L"true"), Miss(L"false"),
                            IndicatorResult()));
}

TEST_F(Evaluation, TheRetiredIndicatorKeepsItsFreshRecordInItsPlaceOnly)
{
    std::string expressions;
    for (const int number : {14, 5, 8, 13, 16, 25, 66})
        expressions += fmt::format(R"({{"field": "Url", "method": 19, "integer": {}}},)", number);
    const std::string retired = Rule(expressions + kHolds);
    const std::string before = Repeated(Rule(kFails) + ",", 53);

    const auto results = Evaluate(before + retired + "," + retired);
    EXPECT_EQ(results.at(53), IndicatorResult());
    EXPECT_EQ(results.at(54), Hit(L"true"));
    EXPECT_EQ(Evaluate(before + Rule(expressions + kHolds + "," + kHolds)).at(53), Hit(L"true"));
}

TEST_F(Evaluation, APasswordIsComparedButNeverKept)
{
    // Decoded, the password holds the "@" that ends it.
    m_page.m_PageUrl = Parsed(L"http://me:Top%40Se-cret@a.test/");
    AddForm(1, 1).m_Action = L"http://me:FormSecret@f.test/in";
    AddForm(1, 1).m_Action = L"https:\\\\me:Form:Secret@g.test";
    m_page.m_Links = {L"http://me:LinkSecret@l.test/"};

    const Question cases[] = {
        {"UrlPassword", "Contains", R"("text": "-")", Hit(L"", L"-")},
        {"UrlPassword", "Equals", R"("texts": ["top@se-cret"])", Hit()},
        {"Url", "Contains", R"("text": "a.test")", Hit(L"http://me@a.test/", L"a.test")},
        {"Url", "ContainsAtLeast", R"("texts": ["2", "me:", "cret@", "z"])", Hit(L"http://me@a.test/", L"2")},
        {"FormActions", "ContainsAtLeast", R"("texts": ["0"])", Hit(L"http://me@f.test/inhttps:\\\\me@g.test", L"0")},
        {"Links", "Equals", R"("texts": ["http://me:LinkSecret@l.test/"])",
         Hit(L"http://me@l.test/", L"http://me@l.test/")},
    };
    ExpectAnswers(cases);
    for (const char* method : {"SpoofVerdictHigh", "SpoofVerdictLow"})
        EXPECT_EQ(Ask("Url", method).detailText, L"http://me@a.test/") << method;

    // A method on forms finds an action, which is one URL, whatever field it is asked on.
    FormRecord& secure = AddForm(1, 1);
    secure.m_Action = L"//fay:FormSecret@f1.test/a";
    secure.m_ActionScheme = L"https";
    for (const char* field : {"Url", "UrlHost", "Title"})
        EXPECT_EQ(Ask(field, "HttpsCredentialForm").foundText, L"//fay@f1.test/a") << field;
}

// A proxy reads a password in a target without a scheme of its own, which only the page's record knows to cut.
TEST_F(Evaluation, NoPasswordThatAProxyReadsInItsTargetIsKept)
{
    ProxyPatternMgr patterns;
    patterns.AddPattern({L"http://cproxy.test/", L"u"});
    patterns.AddPattern({L"http://csproxy.test/browse/", L"", false, true});
    ASSERT_TRUE(patterns.Compile());

    // The found text of a rule on the URL's path is the path of the URL as it may be shown.
    const struct {
        const wchar_t* url;
        const wchar_t* shownPath;
    } paths[] = {
        {L"http://csproxy.test/browse/gina:pw@pw.test/x", L"/browse/gina@pw.test/x"},
        {L"http://h.test/r/https://a,b:pw@m.test/", L"/r/https://a,b@m.test/"},
        {L"http://h.test/r/https%3A%2F%2Fa%3Apw%40m.test%2F", L"/r/https://a@m.test/"},
        {L"http://h.test/r/a,b:pw@m.test/", L"/r/a,b:pw@m.test/"},
    };
    for (const auto& [url, shownPath] : paths) {
        UrlParser path;
        ASSERT_TRUE(path.parseWithProxyPatterns(url, patterns)) << url;
        m_page.m_PageUrl = path.m_urlData;
        EXPECT_EQ(Ask("UrlPath", "Contains", R"("text": "m")").foundText, shownPath) << url;
    }

    UrlParser parser;
    ASSERT_TRUE(parser.parseWithProxyPatterns(L"http://cproxy.test/?u=Gina:Pw@pw.test/", patterns));
    m_page.m_PageUrl = parser.m_urlData;

    EXPECT_EQ(Ask("Url", "Contains", R"("text": "pw.test")"), Hit(L"http://cproxy.test/?u=gina@pw.test/", L"pw.test"));
    for (const char* method : {"SpoofVerdictHigh", "SpoofVerdictLow"})
        EXPECT_EQ(Ask("Url", method).detailText, L"http://cproxy.test/?u=Gina@pw.test/") << method;
}

// Sets the event when it is read for the second time, by when every look at the event is due.
class StoppingClock final : public Clock {
public:
    uint32_t TickCount() const override { return 0; }
    int64_t UnixTime() const override { return 0; }
    int64_t CounterFrequency() const override { return 1000; }
    int64_t Counter() const override
    {
        if (++m_readings == 2)
            stop.Set();
        return m_readings;
    }

    Signal stop;

private:
    mutable int64_t m_readings = 0;
};

TEST_F(Evaluation, AStopLeavesTheRestFresh)
{
    const standin::LoadedConfiguration loaded(Description(Repeated(Rule(kHolds) + ",", 49) + Rule(kHolds)));
    std::vector<IndicatorResult> results(50);

    Cancellation missing(nullptr);
    loaded.indicators.Evaluate(loaded.configuration, m_page, 0, results, missing);
    EXPECT_THAT(results, testing::Each(IndicatorResult()));

    const StoppingClock clock;
    Cancellation soon(clock.stop.Handle(), clock);
    loaded.indicators.Evaluate(loaded.configuration, m_page, 0, results, soon);
    const auto rest = std::ranges::find(results, IndicatorResult());
    ASSERT_TRUE(rest != results.begin() && rest != results.end());
    EXPECT_THAT(std::vector(results.begin(), rest), testing::Each(Hit()));
    EXPECT_THAT(std::vector(rest, results.end()), testing::Each(IndicatorResult()));
}

TEST_F(Evaluation, TheTestSwitchEmptiesTheSetButFreesNothingInUse)
{
    const standin::LoadedConfiguration loaded(Description(Rule(kHolds, R"("stage": 1,)") + "," + Rule(kFails)));
    const std::span<const Indicator> inUse = loaded.indicators.Indicators();
    std::vector<IndicatorResult> results(2);
    const auto countAfter = [&](uint32_t value, uint32_t stage) {
        SetTestSwitch(value);
        loaded.indicators.Evaluate(loaded.configuration, m_page, stage, results, m_never);
        return loaded.indicators.Count();
    };

    EXPECT_EQ(countAfter(1, 0), 2U) << "the stage does not hold the first indicator";
    EXPECT_EQ(countAfter(3, 1), 2U);
    results[0] = {};
    EXPECT_EQ(countAfter(1, 1), 0U);
    EXPECT_THAT(results, ElementsAre(Hit(), Miss()));
    EXPECT_EQ(inUse[1].rule.expressions.at(0).method.id, MethodId::AlwaysFalse);

    const CombinedScore outcome = loaded.indicators.CombineScore(results, m_never);
    EXPECT_EQ(std::tuple(outcome.verdict, outcome.score, outcome.decisive), std::tuple(Verdict::Undecided, 0.0F, true));
}

TEST_F(Evaluation, AnExceptionEmptiesTheResultsAndFailsTheScore)
{
    const standin::LoadedConfiguration loaded(Description(Rule(kHolds)));
    std::vector<IndicatorResult> results(1);
    SetTestSwitch(2);

    const TraceCapture trace;
    loaded.indicators.Evaluate(loaded.configuration, m_page, 0, results, m_never);
    EXPECT_TRUE(results.empty());
    EXPECT_THAT(trace.ErrorEvents(), ElementsAre(HasSubstr(L"0x80004005")));
    EXPECT_EQ(loaded.indicators.CombineScore(results, m_never).verdict, Verdict::Undecided);
}

CombinedScore Combine(const std::vector<float>& weights, Cancellation stop = Cancellation::Never())
{
    // Every other weight is selected by a miss, and an invalid result would decide if it counted.
    IndicatorsData set;
    set.Add({{1}, {1}, {}});
    std::vector<IndicatorResult> results{{false, true, {}, {}}};
    for (const float weight : weights) {
        const bool matched = results.size() % 2 != 0;
        set.Add({{matched ? weight : 1}, {matched ? 1 : weight}, {}});
        results.push_back(matched ? Hit() : Miss());
    }
    return set.CombineScore(results, stop);
}

TEST(Score, CombinesTheSelectedWeights)
{
    using enum Verdict;
    const std::pair<std::vector<float>, CombinedScore> cases[] = {
        {{2, 2}, {NotPhishing, 0.5F}},
        {{0.95F}, {SuspectedPhishing, 0.95F}},
        {{0.89F}, {NotPhishing, 0.89F}},
        {{0.75F, 0.25F}, {NotPhishing, 0.5F}},
        {{0.8F, 0.8F}, {SuspectedPhishing, 0.64F / 0.68F}},
        {{0.1F, 1, -1}, {SuspectedPhishing, 1, true}},
        {{0.99F, -1, 1}, {NotPhishing, 0, true}},
        {{0, 1}, {Trusted, 0, true}},
    };
    for (const auto& [weights, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(weights));
        const CombinedScore outcome = Combine(weights);
        EXPECT_EQ(outcome.verdict, expected.verdict);
        EXPECT_FLOAT_EQ(outcome.score, expected.score);
        EXPECT_EQ(outcome.decisive, expected.decisive);
    }

    const CombinedScore stopped = Combine({1}, Cancellation(nullptr));
    EXPECT_EQ(std::tuple(stopped.verdict, stopped.score, stopped.decisive), std::tuple(NotPhishing, 0.5F, false));
}

TEST(Score, IsThatOfThePlainProductsToTheBit)
{
    std::mt19937 random(1);
    for (int round = 0; round < 500; ++round) {
        std::vector<float> weights(random() % 25);
        float a = 1;
        float b = 1;
        for (float& weight : weights) {
            weight = std::uniform_real_distribution(0.05F, 0.95F)(random);
            a *= weight;
            b *= 1 - weight;
        }
        ASSERT_EQ(Combine(weights).score, a / (a + b));
    }
}

TEST(Score, SurvivesProductsThatUnderflow)
{
    std::vector weights(400, 0.5F);
    weights.push_back(0.95F);
    EXPECT_EQ(Combine(weights).score, 0.95F);

    // One product is far below the other before the evidence turns.
    weights.assign(50, 0.0625F);
    weights.insert(weights.end(), 51, 0.9375F);
    EXPECT_NEAR(Combine(weights).score, 0.9375F, 1e-5);
}

TEST(Score, TheDominantCategoryIsTheMostFrequentAndThenTheMostUrgent)
{
    using Votes = std::vector<std::pair<std::wstring, int32_t>>;
    const std::pair<Votes, std::wstring> cases[] = {
        {{{L"a", 1}, {L"b", 5}, {L"b", 6}}, L"b"},
        {{{L"a", 5}, {L"a", 6}, {L"b", 2}, {L"b", 9}}, L"b"},
        {{{L"b", 5}, {L"b", 6}, {L"a", 2}, {L"a", 9}}, L"a"},
        {{{L"b", 3}, {L"a", 3}}, L"b"},
        {{{L"c", 1}, {L"b", 2}, {L"b", 2}, {L"a", 3}, {L"a", 3}}, L"a"},
        {{{L"a", 0}, {L"b", -1}, {L"", 1}}, L""},
    };
    for (const auto& [votes, expected] : cases) {
        IndicatorsData set;
        set.Add({{}, {}, {.expressions = {}, .priority = 1, .category = {}}});
        std::vector results{Miss(L"", L"unmatched")};
        for (const auto& [text, priority] : votes) {
            set.Add({{}, {}, {.expressions = {}, .priority = priority, .category = {}}});
            results.push_back({false, true, {}, text});
        }
        EXPECT_EQ(set.GetDominantCategory(results), expected);
        EXPECT_EQ(set.GetDominantCategory({}), L"");
    }
}

} // namespace
} // namespace hexpane::test
