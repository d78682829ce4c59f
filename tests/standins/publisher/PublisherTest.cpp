#include "standins/services/publisher/Publisher.h"

#include "base/platform/CodePage.h"
#include "base/platform/Path.h"
#include "phishing/engine/ConfigurationMgr.h"
#include "standins/services/publisher/LoadedConfiguration.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using namespace standin;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr char kEverything[] = R"({
    "resources": {"lookupServerHost": "l.test", "reportPageAnalysis": true, "pageReportHost": "r.test"},
    "proxyPatterns": [{"pattern": "http://p.test/", "parameter": "U", "skipToSlash": true}],
    "blockList": [{"host": "*.d.test", "name": "Kit \u00fc"}, {"exactHost": "e.test", "name": "Other"},
                  {"normalizedUrl": "http://n.test/p"}, {"url": "http://f.test/?q"}],
    "safeList": ["1.test"], "exceptionDomains": ["2.test"], "fullUrlDomains": ["3.test"], "searchServices": ["4.test"],
    "popularSites": ["5.test"], "webHostingSites": ["6.test"], "trustedDomainSites": ["7.test"],
    "tokenScores": {"login": 0.85}, "tokenizerWords": ["in"], // a comment
    "trustedDomains": [{"key": "bank", "text": "The Bank", "hosts": ["bank.test"], "words": ["the bank"],
                        "secondWords": ["savings"], "letters": ["bnk"]}, {"key": "shop", "hosts": ["shop.test"]}],
    "indicators": [{"about": "all members", "ifMatched": 0.75, "ifNotMatched": "DecidesNotPhishing", "stage": 2,
                    "priority": -3, "kind": "Any", "expressions": [
        {"field": "UrlHost", "method": "HostInList", "list": "PopularSites"},
        {"field": "EndOfPage", "method": 200, "texts": ["a"], "thirdTexts": ["c"], "integer": 4, "number": 0.5,
         "secondWords": ["savings"], "thirdLetters": ["bnk"]}]}]
})";

std::wstring Hit(const NetLocations& list, std::wstring_view url)
{
    std::wstring name = L"-";
    list.ContainsURL(url, name);
    return name;
}

void ExpectLists(const Configuration& config)
{
    for (const auto& [url, name] : {std::pair(L"a.b.d.test", L"Kit \u00FC"),
                                    {L"e.test", L"Other"},
                                    {L"w.e.test", L"-"},
                                    {L"n.test/p?x", L"n.test"},
                                    {L"f.test/?q", L"f.test"},
                                    {L"f.test/", L"-"}})
        EXPECT_EQ(Hit(config.m_blockList, url), name);

    int number = 0;
    for (const NetLocations* list :
         {&config.m_safeList, &config.m_exceptionDomains, &config.m_fullUrlDomains, &config.m_searchServices,
          &config.m_popularSites, &config.m_webHostingSites, &config.m_trustedDomainSites}) {
        const std::wstring domain = std::to_wstring(++number) + L".test";
        EXPECT_EQ(Hit(*list, L"w." + domain), domain);
    }
}

void ExpectTables(const Configuration& config)
{
    const Resources& resources = config.m_resources;
    EXPECT_EQ(std::tuple(resources.m_lookupServerHost, resources.m_wholePageAnalysis, resources.m_reportPageAnalysis,
                         resources.m_pageReportHost),
              std::tuple(L"l.test", false, true, L"r.test"));

    std::wstring parameter;
    bool completeScheme = true;
    bool skipToSlash = false;
    EXPECT_EQ(config.m_proxyPatterns.Match(L"http://p.test/x", parameter, completeScheme, skipToSlash), 14);
    EXPECT_EQ(std::tuple(parameter, completeScheme, skipToSlash), std::tuple(L"u", false, true));

    float score = 0;
    EXPECT_TRUE(config.m_urlAnalysisData.GetTokenScore(L"login", score) && score == 0.85F);
    EXPECT_THAT(config.m_urlAnalysisData.m_tokenizerWords, ElementsAre(L"in"));

    std::array<std::wstring, 4> keys;
    uint32_t walked = 0;
    config.m_trustedDomainInfo.FindByURL(L"www.bank.test", keys[0]);
    config.m_trustedDomainInfo.FindByLetters(L"mybnk", keys[1]);
    config.m_trustedDomainInfo.FindByWords(HashWords(L"at the bank", false), keys[2], walked);
    config.m_trustedDomainInfo.FindBySecondWords(HashWords(L"my savings", false), keys[3], walked);
    EXPECT_THAT(keys, testing::Each(L"bank"));
    EXPECT_EQ(config.GetTrustedDomainInfo(L"bank"), L"The Bank");

    std::vector<WordHashList> noticeWords;
    std::vector<std::wstring> noticeTexts;
    config.m_copyrightWords.FindInText(HashWords(L"(c) me", false), noticeWords, L"(c) me", noticeTexts);
    EXPECT_THAT(noticeTexts, ElementsAre(L"(c) me"));
}

void ExpectIndicators(const IndicatorsData& indicators)
{
    ASSERT_EQ(indicators.Count(), 1U);
    const auto& [ifMatched, ifNotMatched, rule] = indicators.Indicators().front();
    EXPECT_EQ(std::tuple(ifMatched.value, ifNotMatched.value, rule.category.stage, rule.priority, rule.kind),
              std::tuple(0.75F, -1.0F, 2, -3, RuleKind::Any));
    ASSERT_EQ(rule.expressions.size(), 2U);

    const auto summary = [](const IndicatorExpression& e) {
        return std::tuple(e.field.id, e.method.id, e.value.kind, e.value.integer, e.value.number);
    };
    EXPECT_EQ(summary(rule.expressions[0]),
              std::tuple(FieldId::UrlHost, MethodId::HostInList, OperandKind::ListSelector, 6, 0.0));
    EXPECT_EQ(summary(rule.expressions[1]),
              std::tuple(FieldId::EndOfPage, MethodId{200}, OperandKind::TextList, 4, 0.5));

    const ExpressionValue& value = rule.expressions[1].value;
    uint32_t id = 0;
    uint32_t walked = 0;
    EXPECT_THAT(value.lists, ElementsAre(ElementsAre(L"a"), ElementsAre(), ElementsAre(L"c")));
    EXPECT_TRUE(value.wordTries[1].Match(HashWords(L"savings", false), 0, id, walked));
    EXPECT_TRUE(value.letterTries[2].FindInString(L"bnk", id));
}

void ExpectEverything(const Configuration& config, const IndicatorsData& indicators)
{
    EXPECT_TRUE(config.IsFullyLoaded());
    ExpectLists(config);
    ExpectTables(config);
    ExpectIndicators(indicators);
}

TEST(Description, AnErrorNamesItsPlace)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "Line 1, Column 1: Syntax error"},
        {"{\n\"safeList\": [}", "Line 2, Column 14: Syntax error"},
        {R"({"safeList": [], "safeList": []})", "Duplicate key"},
        {"[]", "line 1, top level: expected an object"},
        {"{\n\n\"blocklist\": []}", "line 3, blocklist: unknown member"},
        {R"({"safeList": "a.test"})", "safeList: expected an array"},
        {R"({"safeList": ["a.test", " "]})", "safeList[1]: must not be empty"},
        {R"({"safeList": [{"host": "a", "url": "b"}]})", "safeList[0]: needs exactly one of"},
        {R"({"resources": {"wholePageAnalysis": 1}})", "resources.wholePageAnalysis: expected true or false"},
        {R"({"tokenScores": {"a": 1.5}})", "tokenScores.a: expected a number from 0 to 1"},
        {R"({"trustedDomains": [{}]})", "trustedDomains[0].key: is missing"},
        {R"({"trustedDomains": [{"key": "k", "letters": [")" + std::string(20'000, 'a') + R"("]}]})",
         "trustedDomains: more than the format can hold"},
        {R"({"indicators": [{"stage": 256, "expressions": []}]})", "indicators[0].stage: expected a whole number"},
        {R"({"indicators": [{"expressions": [{"field": "Titel", "method": "Equals"}]}]})",
         "indicators[0].expressions[0].field: unknown name \"Titel\""},
    };
    for (const auto& [json, message] : cases)
        EXPECT_THAT([&] { CompileDescription(json); }, testing::ThrowsMessage<DescriptionError>(HasSubstr(message)));
}

class PublisherSerial : public testing::Test {
protected:
    static std::wstring Describe(std::wstring_view name, std::string_view json)
    {
        WriteFileBytes(TempPath(name), json);
        return TempPath(name);
    }

    static std::wstring Quoted(const std::wstring& path) { return L'"' + path + L'"'; }
    bool TakeReloadSignal() const { return WaitForSingleObject(m_reload.Get(), 0) == WAIT_OBJECT_0; }

    const UniqueHandle m_reload{CreateEventW(nullptr, FALSE, FALSE, L"NewZPEXConfigForBrowser")};
    Configuration m_config;
    IndicatorsData m_indicators;
};

TEST_F(PublisherSerial, WritesAFileAndKeepsItWhenADescriptionIsBad)
{
    const std::wstring file = TempPath(L"rzpw.dat");
    const auto publish = [&](std::string_view json) {
        return ChildProcess(L"ConfigPublisher.exe", Quoted(Describe(L"a.json", json)) + L" --file " + Quoted(file))
            .Finish();
    };
    EXPECT_EQ(publish("{}"), 0U);
    EXPECT_EQ(publish(kEverything), 0U);
    EXPECT_TRUE(TakeReloadSignal());
    EXPECT_EQ(publish(R"({"indicators": 1})"), 1U);
    EXPECT_FALSE(TakeReloadSignal());

    ASSERT_TRUE(ConfigurationMgr::LoadConfigFile(file, m_config, m_indicators));
    ExpectEverything(m_config, m_indicators);
}

TEST_F(PublisherSerial, RepublishesTheSectionWhileAReaderHasItOpen)
{
    EXPECT_FALSE(ConfigurationMgr::LoadConfigFromMemoryFile(m_config, m_indicators));

    ChildProcess publisher(L"ConfigPublisher.exe", Quoted(Describe(L"empty.json", "{}")) + L" --section");
    ASSERT_EQ(publisher.ReadLine(), "published");
    EXPECT_TRUE(TakeReloadSignal());
    MemoryFile reader;
    ASSERT_TRUE(reader.LoadMemoryMappedFile());

    publisher.WriteLine(ToNarrow(Describe(L"all.json", kEverything), CodePage::Utf8));
    EXPECT_EQ(publisher.ReadLine(), "published");
    EXPECT_TRUE(TakeReloadSignal());
    publisher.WriteLine(ToNarrow(Describe(L"bad.json", "[]"), CodePage::Utf8));
    EXPECT_THAT(publisher.ReadLine(), testing::Optional(HasSubstr("bad.json: line 1")));
    EXPECT_FALSE(TakeReloadSignal());

    ASSERT_TRUE(ConfigurationMgr::LoadConfigFromMemoryFile(m_config, m_indicators));
    ExpectEverything(m_config, m_indicators);
    EXPECT_EQ(publisher.Finish(), 0U);
}

TEST_F(PublisherSerial, AShorterImageLeavesNothingOfTheLastOne)
{
    const std::vector<uint8_t> image = CompileDescription(kEverything);
    ConfigurationSection section;
    section.Publish(image);
    section.Publish(std::span(image).first(image.size() / 2));
    EXPECT_FALSE(ConfigurationMgr::LoadConfigFromMemoryFile(m_config, m_indicators));
}

} // namespace
} // namespace hexpane::test
