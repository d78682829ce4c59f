#include "standins/runtime/Profile.h"
#include "tests/e2e/phishing/ModuleFixture.h"
#include "tests/support/FakeDocument.h"
#include "tests/support/ScopedVariable.h"

#include <cstring>

namespace hexpane::test {
namespace {

using standin::Frame;
using testing::ElementsAre;

Frame PageWithTitle(const std::wstring& url, const wchar_t* title)
{
    const auto document = MakeObject<FakeDocument>(FakeNode{.tag = L"BODY"});
    document->url = url;
    document->title = title;
    return {.url = url, .document = document};
}

// No lookup server runs, so the engine's own verdicts stand.
class BrowserKindsTest : public ModuleFixture, public testing::WithParamInterface<BrowserKind> {
protected:
    BrowserKindsTest() : ModuleFixture(GetParam()) {}
};

TEST_P(BrowserKindsTest, EachSortOfPageGetsItsStatuses)
{
    const standin::StatusRecord begun = Status(50, 2);
    const standin::StatusRecord notListed = Status(50, 1);
    const standin::StatusRecord blocked = Status(700, 9);
    const struct {
        std::wstring url;
        const wchar_t* title;
        std::vector<standin::StatusRecord> statuses;
    } cases[] = {
        {L"http://blocked.test/", kHarmlessTitle, {begun, blocked}},
        {L"http://blocked.test/?" + std::wstring(10'000, L'q'), kHarmlessTitle, {begun, blocked}},
        {L"https://www.bank.test/", kSuspiciousTitle, {begun, notListed, Status(50, 0, true)}},
        {L"http://bank.test%2F@blocked.test/", kHarmlessTitle, {begun, blocked}},
        {L"http://cleared.safe.test/", kSuspiciousTitle, {begun, Status(50, 0), Status(50, 0, true)}},
        {L"http://plain.test/", kHarmlessTitle, {begun, notListed, Status(50, 1, true)}},
        {L"http://[::1]/", kSuspiciousTitle, {begun, Status(50, 1, true)}},
        {L"file:///c:/a.html", kSuspiciousTitle, {begun}},
        {L"http://imitation.test/", kSuspiciousTitle, {begun, notListed, Status(600, 3, true)}},
    };
    const standin::Tab& tab = Start();
    for (const auto& [url, title, statuses] : cases) {
        SCOPED_TRACE(testing::Message() << url.substr(0, 40));
        tab.Statuses().ClearHistory();
        const Frame top = PageWithTitle(url, title);
        tab.Navigate(top);
        LoadFrame(tab, top, title);
        if (statuses.back().flag)
            Settled(tab);
        EXPECT_EQ(EngineStatuses(tab), statuses);
    }
}

// Where an image breaks off: before any section, or inside the block list, after the sections before it.
std::vector<size_t> CutsOf(const std::vector<uint8_t>& image)
{
    constexpr size_t kBeforeAnySection = 16;
    const auto blockEnd = [&](size_t start) {
        uint32_t size = 0;
        std::memcpy(&size, &image.at(start), sizeof size);
        return start + sizeof size + size;
    };
    const size_t blockList = blockEnd(blockEnd(sizeof(uint8_t)));
    return {kBeforeAnySection, blockList + sizeof(uint32_t) + 1};
}

TEST_P(BrowserKindsTest, APageJudgedWithoutAConfigurationKeepsTheStatusOfItsBeginning)
{
    // Otherwise the engine would turn to the installed file.
    const ScopedVariable installFolder(L"HEXPANE_INSTALLDIR", TempPath());
    const std::vector<uint8_t> image = TestConfiguration{}.Image();
    for (const size_t cut : CutsOf(image)) {
        standin::PublishToFile(std::span(image).first(cut), TempPath(L"rzpw.dat"));
        module.emplace(*host);
        const standin::Tab& tab = module->OpenTab(1);

        for (const wchar_t* url : {L"http://blocked.test/", L"http://plain.test/"}) {
            SCOPED_TRACE(testing::Message() << url << " in an image cut at " << cut);
            tab.Statuses().ClearHistory();
            const Frame top = PageWithTitle(url, kHarmlessTitle);
            tab.Navigate(top);
            LoadFrame(tab, top, kHarmlessTitle);
            tab.AnalysisDone(url);
            tab.EndPage(url);
            ASSERT_TRUE(standin::qzStandInWaitForIdleWorkers(kPatience));
            EXPECT_THAT(EngineStatuses(tab), ElementsAre(Status(50, 2)));
        }
        EXPECT_EQ(module->Unload(), 0U);
        module.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(All, BrowserKindsTest,
                         testing::Values(BrowserKind::FirstDom, BrowserKind::SecondDom, BrowserKind::Chrome));

class HeldPageTest : public ModuleFixture {
protected:
    HeldPageTest() : ModuleFixture(BrowserKind::FirstDom) {}
};

TEST_F(HeldPageTest, APageThatTheHostHoldsIsJudgedBeforeItIsShown)
{
    const standin::Tab& tab = Start();
    const auto navigate = [&](const wchar_t* title, const wchar_t* hint) {
        Frame top = PageWithTitle(L"http://held.test/", title);
        top.pageDataHint = hint;
        tab.PageData().Hold(top.document);
        tab.Statuses().ClearHistory();
        tab.Navigate(top);
        return EngineStatuses(tab);
    };
    EXPECT_THAT(navigate(kSuspiciousTitle, L"held"), ElementsAre(Status(50, 2), Status(600, 3)));
    EXPECT_THAT(navigate(kHarmlessTitle, L"held"), ElementsAre(Status(50, 2), Status(50, 1), Status(50, 1)));
    EXPECT_THAT(navigate(kSuspiciousTitle, L""), ElementsAre(Status(50, 2), Status(50, 1)));
}

using PhishingPluginTest = ModuleFixture;

TEST_F(PhishingPluginTest, InitializingAgainKeepsTheEngine)
{
    const standin::Tab& tab = Start();
    const RefPtr<IZPEXEngineHost> service = host->Service<IZPEXEngineHost>();
    EXPECT_EQ(module->Phishing().object->Initialize(host.Get()), S_FALSE);
    EXPECT_EQ(module->Phishing().object->CreateInstance(tab.Id()), S_OK);
    EXPECT_EQ(host->Service<IZPEXEngineHost>(), service);
    EXPECT_TRUE(IsBlocked(tab, L"blocked.test"));
}

TEST_F(PhishingPluginTest, AnEngineThatCannotStartFailsInitialize)
{
    host->SetService(IZPEXEngineHost::kIid, host.Get());
    module.emplace(*host);
    host->SetService(IZPEXEngineHost::kIid, nullptr);
    EXPECT_EQ(module->Phishing().initialized, E_FAIL);
    EXPECT_EQ(module->Phishing().object->CreateInstance(1), E_INVALIDARG);
}

TEST_F(PhishingPluginTest, TheModuleUnloadsWithPagesInFlight)
{
    const standin::Tab& tab = Start();
    for (int page = 0; page < 50; ++page)
        Visit(tab, L"http://imitation.test/", kSuspiciousTitle);
    EXPECT_EQ(module->Unload(0), 0U);
    EXPECT_FALSE(host->Service<IZPEXEngineHost>());
}

} // namespace
} // namespace hexpane::test
