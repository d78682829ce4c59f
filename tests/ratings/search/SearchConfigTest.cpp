#include "ratings/search/SearchConfig.h"

#include "base/platform/CodePage.h"
#include "frame/HostAccess.h"
#include "frame/SettingsHelper.h"
#include "ratings/search/vxSettingsKDX.h"
#include "standins/host/core/Host.h"
#include "tests/ratings/FakeSharedObjects.h"
#include "tests/ratings/RatingAnswers.h"
#include "tests/ratings/SettingsData.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using testing::ElementsAre;

constexpr wchar_t kConfigKey[] = L"Quillo\\Config";

TEST(SettingsDataTest, TheSharedStoreComesBeforeTheDataFile)
{
    WriteSettingsData(R"({"Quillo": {"Config": {"ReportServer": "file", "Other": ""}, "Empty": {}}})");
    std::wstring text;
    std::vector<std::wstring> names;

    vxSettingsKDX file;
    ASSERT_EQ(file.Init(), S_OK);
    EXPECT_EQ(file.ReadValue(kConfigKey, L"ReportServer", text), S_OK);
    EXPECT_EQ(text, L"file");
    EXPECT_EQ(file.ReadValue(kConfigKey, L"Missing", text), E_FAIL);
    EXPECT_EQ(file.ReadValueNames(L"Missing", names), E_FAIL);
    EXPECT_EQ(file.ReadValueNames(L"Quillo\\Empty", names), S_OK);
    EXPECT_EQ(file.ReadValueNames(kConfigKey, names), S_OK);
    EXPECT_THAT(names, testing::UnorderedElementsAre(L"Other", L"ReportServer"));

    vxSettingsHelper settings;
    settings.Initialize();
    settings.SetString(SettingsScope::Machine, LR"(KDX\VLX\WGKDX\Quillo\Config)", L"ReportServer", L"store");
    vxSettingsKDX store;
    ASSERT_EQ(store.Init(), S_OK);
    store.ReadValue(kConfigKey, L"ReportServer", text);
    EXPECT_EQ(text, L"store");
    names.clear();
    EXPECT_EQ(store.ReadSubkeyNames(L"Quillo", names), S_OK);
    EXPECT_THAT(names, ElementsAre(L"Config"));
}

TEST(SettingsDataTest, AFailedInitIsNotTakenForDone)
{
    vxSettingsKDX store;
    std::wstring text;
    EXPECT_EQ(store.Init(), MakeResult(0x80070003));
    EXPECT_EQ(store.Init(), MakeResult(0x80070003));
    WriteSettingsData("{ damaged");
    EXPECT_EQ(store.Init(), E_FAIL);
    EXPECT_EQ(store.ReadValue(kConfigKey, L"ReportServer", text), E_UNEXPECTED);

    WriteSettingsData("{}");
    EXPECT_EQ(store.Init(), S_OK);
}

class SearchConfigTest : public testing::Test {
protected:
    SearchConfigTest()
    {
        host->Helper().SetSharedObjectModule(sharedObjects);
        AcquireProcessHost(host.Get());
    }
    ~SearchConfigTest() override { ReleaseProcessHost(); }

    RefPtr<IAnnotationData> Engine(const wchar_t* name)
    {
        RefPtr<IAnnotationData> engine;
        config.GetSearchEngine(name, engine.Put());
        return engine;
    }

    std::wstring EngineOf(const wchar_t* url)
    {
        RefPtr<IAnnotationData> engine;
        const HRESULT result = config.MatchSearchUrl(url, engine.Put());
        EXPECT_EQ(result, engine ? S_OK : S_FALSE);
        return engine ? TextOf(*engine, &IAnnotationData::GetName) : L"";
    }

    const RefPtr<standin::Host> host = MakeObject<standin::Host>();
    const RefPtr<FakeSharedObjects> sharedObjects = MakeObject<FakeSharedObjects>();
    SearchConfig config;
};

TEST_F(SearchConfigTest, RulesAreTriedInOrderAndInLowerCase)
{
    EXPECT_EQ(EngineOf(L"http://a.test/find?q=1"), L"") << "there are no settings yet";
    WriteSearchSettings(R"json(
        "Annotation": {"One": {"SubFrameDetectionPattern": "test"}, "Another": {"SubFrameDetectionPattern": "a.te"},
                       "Plain": {}},
        "URLs": {"1": {"URLStripFront": "HTTP(S)://", "URLStripBack": "/Find", "ExtraInfo1": "Q=",
                       "List": {"A.test": "ONE", "b.test": "unknown"}},
                 "2": {"URLStripFront": "http://"},
                 "3": {"URLStripFront": "http://", "URLStripBack": "/", "List": {"a.test": "plain", "b.test": "plain"}}}
    )json");

    EXPECT_EQ(EngineOf(L"HTTPS://A.TEST/find?q=1"), L"one");
    EXPECT_EQ(EngineOf(L"http://a.test/find?q=1"), L"one");
    EXPECT_EQ(EngineOf(L"http://a.test/find?x=1"), L"plain");
    EXPECT_EQ(EngineOf(L"http://b.test/find?q=1"), L"plain");
    EXPECT_EQ(EngineOf(L"http://c.test/find?q=1"), L"");
    EXPECT_FALSE(Engine(L"One"));

    EXPECT_EQ(TextOf(config, &SearchConfig::MatchUrlList, L"a.test"), L"another");
    EXPECT_EQ(TextOf(config, &SearchConfig::MatchUrlList, L"b.test"), L"one");
    Bstr name;
    EXPECT_EQ(config.MatchUrlList(L"B.TEST", name.Put()), S_FALSE);

    WriteSearchSettings(R"("Annotation": {"new": {}})");
    EXPECT_FALSE(Engine(L"new"));
    config.ClearSearchConfig();
    EXPECT_TRUE(Engine(L"new"));
    EXPECT_EQ(EngineOf(L"http://a.test/find?q=1"), L"");
}

TEST_F(SearchConfigTest, AScriptIsTheCommonOnesAndTheEnginesOwnAndEachFileIsReadOnce)
{
    sharedObjects->scripts = {{L"base.js", L"base;"}, {L"own.js", L"own;"}};
    WriteSearchSettings(R"(
        "Common": {"1": {"Default": "base.js"}, "2": {"Content": "skipped;"},
                   "3": {"Default": "unused.js", "Content": "inline;"}},
        "Annotation": {"file": {"ScriptFileNameDefault": "own.js"}, "none": {},
                       "text": {"ScriptFileNameDefault": "own.js", "ScriptFileContent": "text;"},
                       "lost": {"ScriptFileNameDefault": "lost.js"}})");

    std::wstring script;
    for (const auto& [engine, expected] : {std::pair(L"file", L"base;inline;own;"),
                                           {L"none", L"base;inline;"},
                                           {L"text", L"base;inline;text;"},
                                           {L"file", L"base;inline;own;"}}) {
        EXPECT_EQ(BuildAnnotationScript(Engine(engine).Get(), script), S_OK);
        EXPECT_EQ(script, expected);
    }
    EXPECT_EQ(sharedObjects->scriptReads, 2);

    EXPECT_EQ(BuildAnnotationScript(Engine(L"lost").Get(), script), STG_E_FILENOTFOUND);
    Bstr text;
    uint8_t loaded = 1;
    EXPECT_EQ(Engine(L"lost")->GetScript(0, text.Put(), &loaded), S_OK);
    EXPECT_EQ(text.View(), L"lost.js");
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(Engine(L"lost")->GetScript(1, text.Put(), &loaded), E_INVALIDARG);
}

TEST_F(SearchConfigTest, TheParseDelayIsThatOfTheFirstPieceThatBeginsWithHostAndPath)
{
    WriteSearchSettings(R"("Annotation": {"e": {"ParseDelay": "h.t/bare,,h.t/open;,h.t/search;500ms,h.t/text;x"}})");
    const auto engine = Engine(L"e");
    const std::pair<const wchar_t*, std::optional<uint32_t>> cases[] = {
        {L"https://h.t:81/search?q=1#f", 500},
        {L"http://h.t/", 500},
        {L"http://h.t/text", 0},
        {L"http://h.t/search/more", {}},
        {L"http://h.t/bare", {}},
        {L"http://h.t/open", {}},
        {L"no url", {}},
    };
    for (const auto& [url, expected] : cases) {
        uint32_t delay = 1;
        EXPECT_EQ(engine->GetParseDelay(url, &delay), expected ? S_OK : E_FAIL) << testing::PrintToString(url);
        EXPECT_EQ(delay, expected.value_or(1));
    }
}

TEST_F(SearchConfigTest, TheReportServerIsReadOnceAndTheUsersCountryComesFirst)
{
    Bstr url;
    EXPECT_EQ(config.GetReportServerUrl(url.Put()), MakeResult(0x80070003));

    wchar_t country[3] = {};
    ASSERT_TRUE(GetGeoInfoW(GetUserGeoID(GEOCLASS_NATION), GEO_ISO2, country, 3, 0));
    const auto write = [&](const std::string& regional) {
        WriteSettingsData(R"({"Quillo": {"Config": {"ReportServer": " general\t"}, "Config-)" +
                          ToNarrow(country, CodePage::Utf8) + R"(": {"ReportServer": ")" + regional + R"("}}})");
    };
    write("");
    EXPECT_EQ(TextOf(config, &SearchConfig::GetReportServerUrl), L"general");
    write("regional");
    EXPECT_EQ(TextOf(config, &SearchConfig::GetReportServerUrl), L"general");
    SearchConfig fresh;
    EXPECT_EQ(TextOf(fresh, &SearchConfig::GetReportServerUrl), L"regional");

    WriteSettingsData("{}");
    SearchConfig unconfigured;
    EXPECT_EQ(TextOf(unconfigured, &SearchConfig::GetReportServerUrl), L"");
}

} // namespace
} // namespace hexpane::test
