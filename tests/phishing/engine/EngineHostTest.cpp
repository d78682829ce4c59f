/*
 * Checks the engine host as a service of the process: its registration, its stored settings and
 * its reports. Reports block their caller, so the tests run them on threads of their own and use a
 * URL that cannot be sent, which keeps a report open for the length of the configured time-out. In
 * that time they change the privacy mode, start another report or shut the engine down.
 */
#include "tests/phishing/engine/EngineFixture.h"
#include "tests/support/Slots.h"

#include <future>

namespace hexpane::test {
namespace {

class EngineHostTest : public EngineFixture {
protected:
    // A URL that the parser refuses is never sent, so its report waits out the time-out.
    std::future<HRESULT> StartDoomedReport() const
    {
        auto report =
            std::async(std::launch::async, [this] { return engine->SubmitReport(L"http://[::1]/", 1, L"", 0); });
        // A report with a last argument of 0 switches the control to NormalizedUrl while it runs,
        // which shows that it has begun. The second condition ends the loop if the report returns
        // early.
        while (control->Privacy() != PrivacyMode::NormalizedUrl &&
               report.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            SwitchToThread();
        return report;
    }

    uint32_t Privacy() const
    {
        uint32_t value = UINT32_MAX;
        EXPECT_EQ(engine->GetPrivacy(&value), S_OK);
        return value;
    }
};

TEST_F(EngineHostTest, IsAServiceFromInitializeToShutdown)
{
    StartEngine();
    const RefPtr<IZPEXEngineHost> service = host->Service<IZPEXEngineHost>();
    ASSERT_TRUE(service);

    uint32_t privacy = 7;
    // Calling by slot number pins the order of the interface's methods. SetPrivacy and GetPrivacy
    // count in opposite ways: 0 goes in at slot 4 and 1 comes out at slot 5, both for
    // NormalizedUrl.
    EXPECT_EQ(CallSlot<HRESULT>(service.Get(), 4, uint32_t{0}), S_OK);
    EXPECT_EQ(CallSlot<HRESULT>(service.Get(), 5, &privacy), S_OK);
    EXPECT_EQ(privacy, 1U);
    EXPECT_EQ(CallSlot<HRESULT>(service.Get(), 6), E_NOINTERFACE);
    EXPECT_EQ(CallSlot<HRESULT>(service.Get(), 7), E_NOINTERFACE);
    EXPECT_EQ(CallSlot<IObjectOwner*>(service.Get(), 8), nullptr);
    EXPECT_EQ(service->SubmitReport(nullptr, 1, nullptr, 0), E_INVALIDARG);

    EXPECT_EQ(engine->Shutdown(), S_OK);
    EXPECT_FALSE(host->Service<IZPEXEngineHost>());
    // The reference keeps the object callable after shutdown, and its methods then have to fail.
    EXPECT_EQ(service->SubmitReport(L"http://a.test/", 1, nullptr, 1), E_FAIL);
    EXPECT_EQ(service->SetPrivacy(1), E_FAIL);
    EXPECT_EQ(service->GetPrivacy(&privacy), E_FAIL);
}

TEST_F(EngineHostTest, MissingSettingsGetTheirDefaults)
{
    StartEngine();
    EXPECT_EQ(host->Settings().GetDword(kWebProtectionKey, L"Privacy"), 1U);
    EXPECT_EQ(host->Settings().GetDword(kWebProtectionKey, L"ForcePhishingLookup_ServerCode"), 0U);
    EXPECT_EQ(control->Privacy(), PrivacyMode::FullUrl);
    EXPECT_EQ(Privacy(), 0U);
}

TEST_F(EngineHostTest, StoredSettingsReachTheControl)
{
    SetSetting(L"Privacy", 2);
    SetSetting(L"ForcePhishingLookup_ServerCode", 5);
    StartEngine();
    EXPECT_EQ(control->Privacy(), PrivacyMode::NormalizedUrl);
    EXPECT_EQ(control->ServerCode(), 5U);
}

TEST_F(EngineHostTest, OneThatCannotRegisterStopsItsEngineWhenItGoes)
{
    StartEngine();
    const uint32_t objects = ModuleObjectCount::Get();
    // The name is taken by the engine started above. The temporary is destroyed at the end of this
    // statement, so an unchanged count shows that its control went with it.
    EXPECT_EQ(MakeObject<CZPEXEngineHost>()->Initialize(), E_FAIL);
    EXPECT_EQ(ModuleObjectCount::Get(), objects);
}

TEST_F(EngineHostTest, OverlappingReportsLeaveThePrivacyModeAsTheUserLastSetIt)
{
    SetSetting(L"ReportURLTimeoutMsec", 500);
    StartEngine();

    auto first = StartDoomedReport();
    auto second = StartDoomedReport();
    // The user's choice is reported as it was, although both reports have the control at
    // NormalizedUrl.
    EXPECT_EQ(Privacy(), 0U);
    EXPECT_EQ(first.get(), E_FAIL);
    EXPECT_EQ(second.get(), E_FAIL);
    EXPECT_EQ(control->Privacy(), PrivacyMode::FullUrl);

    auto third = StartDoomedReport();
    // Set in the middle of a report. When the report ends, it must not bring back the FullUrl that
    // was in force when it began.
    engine->SetPrivacy(0);
    EXPECT_EQ(third.get(), E_FAIL);
    EXPECT_EQ(control->Privacy(), PrivacyMode::NormalizedUrl);
    EXPECT_THAT(LoggedSites(), testing::IsEmpty());
}

TEST_F(EngineHostTest, AReportMayOutlastShutdown)
{
    SetSetting(L"ReportURLTimeoutMsec", 1000);
    StartEngine();
    auto report = StartDoomedReport();
    // Drops the test's own reference, so that it does not keep the control alive for the running
    // report.
    control.Reset();
    EXPECT_EQ(engine->Shutdown(), S_OK);
    EXPECT_EQ(report.get(), E_FAIL);
}

} // namespace
} // namespace hexpane::test
