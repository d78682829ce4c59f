/*
 * Swaps the engine's configuration under a running module and watches the effect through the
 * verdicts on pages. Each test publishes a first section and creates the reload event before the
 * module is loaded, then overwrites the section, signals the event and polls, because the reload
 * takes effect at a time of its own.
 */
#include "tests/e2e/phishing/ModuleFixture.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TraceCapture.h"

#include <thread>

namespace hexpane::test {
namespace {

using RepublishingSerialTest = ModuleFixture;

TEST_F(RepublishingSerialTest, ANewConfigurationTakesEffectWhilePagesAreInFlight)
{
    constexpr InstanceId kBusyTabs = 4;
    standin::ConfigurationSection section;
    const standin::ReloadEvent reload;
    section.Publish(TestConfiguration{"blocked0.test"}.Image());
    // The section must win over the file: the last check of this test finds that the file's host
    // is not blocked.
    TestConfiguration{"in-the-file.test"}.PublishToDataFolder();
    const standin::Tab& tab = Load(L"blocked0.test");

    std::vector<std::jthread> browsers;
    for (InstanceId id = 2; id < 2 + kBusyTabs; ++id) {
        // The capture opens the tab here, before its thread starts, so only the judging runs in
        // parallel. The threads are stopped and joined when the vector is destroyed, ahead of the
        // unload in TearDown.
        browsers.emplace_back([&busy = module->OpenTab(id)](const std::stop_token& stop) {
            do {
                ASSERT_EQ(Judge(busy, L"http://plain.test/", kHarmlessTitle), Status(50, 1, true));
                busy.EndPage(L"http://next.test/");
            } while (!stop.stop_requested());
        });
    }

    for (int edition = 1; edition <= 20; ++edition) {
        section.Publish(TestConfiguration{"blocked" + std::to_string(edition) + ".test"}.Image());
        reload.Signal();
        WaitUntilBlocked(tab, L"blocked" + std::to_wstring(edition) + L".test");
        // For edition 1 this is blocked0.test: a new edition replaces the old list and does not
        // add to it.
        EXPECT_FALSE(IsBlocked(tab, L"blocked" + std::to_wstring(edition - 1) + L".test"));
    }
    EXPECT_FALSE(IsBlocked(tab, L"in-the-file.test"));
}

TEST_F(RepublishingSerialTest, ADamagedConfigurationLeavesTheOldOneInForce)
{
    // Otherwise the engine would turn to the installed file.
    const ScopedVariable installFolder(L"HEXPANE_INSTALLDIR", TempPath());
    standin::ConfigurationSection section;
    const standin::ReloadEvent reload;
    section.Publish(TestConfiguration().Image());
    const standin::Tab& tab = Load();

    const TraceCapture traces(Severity::Error);
    std::vector<uint8_t> damaged = TestConfiguration{"damaged.test"}.Image();
    std::ranges::fill(std::span(damaged).last(100), 0xFF);
    section.Publish(damaged);
    reload.Signal();
    // The error shows that the engine has met the damaged image. Without this wait the checks
    // below could pass before the reload.
    for (const DWORD start = GetTickCount(); traces.ErrorEvents().empty(); SwitchToThread())
        ASSERT_LT(GetTickCount() - start, kPatience);

    EXPECT_THAT(traces.ErrorEvents(), testing::ElementsAre(testing::HasSubstr(L"ZPEXLib")));
    EXPECT_TRUE(IsBlocked(tab, L"blocked.test"));
    EXPECT_FALSE(IsBlocked(tab, L"damaged.test"));
    EXPECT_EQ(Judge(tab, L"http://imitation.test/", kSuspiciousTitle), Status(600, 3, true));
}

} // namespace
} // namespace hexpane::test
