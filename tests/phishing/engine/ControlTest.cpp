/*
 * Drives a real control through configurations that arrive, fail or change, through reports that
 * cannot be sent, and through shutdown with work still queued. To fix what is running and what is
 * waiting, tests stop the worker inside the delivery of an answer. To fix the moment of a load,
 * they put configuration holders into the control by hand and act from a timer that fires inside
 * the control's own wait. The last tests share a named reload event with the control.
 */
#include "frame/SettingsHelper.h"
#include "standins/services/publisher/LoadedConfiguration.h"
#include "tests/phishing/engine/ControlFixture.h"
#include "tests/support/TraceCapture.h"

#include <cstring>
#include <future>

namespace hexpane::test {
namespace {

class ControlTest : public ControlFixture {
protected:
    // Leaves the worker inside the delivery of one answer, until `resume` is set.
    void HoldWorker()
    {
        // The answer is kept after the hook returns, so the first Take after `resume` gives this
        // harmless frame and not the request that the test queued. The hook stays in place for
        // later results too.
        sink->onResult = [this](IZPEXScanResult&) {
            m_held.Set();
            resume.Wait();
        };
        QueueFrame();
        ASSERT_TRUE(m_held.Wait());
    }

    static void SetReportTimeout(uint32_t milliseconds)
    {
        vxSettingsHelper settings;
        ASSERT_TRUE(SUCCEEDED(settings.Initialize()));
        settings.SetDword(SettingsScope::Machine, kWebProtectionKey, L"ReportURLTimeoutMsec", milliseconds);
    }

    // Without its last byte an image still yields its earlier parts before the read fails.
    static std::vector<uint8_t> CutShort(std::vector<uint8_t> image)
    {
        image.pop_back();
        return image;
    }

    const Signal resume;

private:
    const Signal m_held;
};

TEST_F(ControlTest, TheDataFolderComesBeforeTheInstallFolder)
{
    // The two files block different sites, so the verdicts tell which one was read: installed.test
    // passes because the install folder's file was not used.
    WriteFileBytes(TempPath(L"install/rzpw.dat"), standin::AsFileContents(TestConfiguration{"installed.test"}.Image()));
    Start();
    EXPECT_EQ(CheckURL(L"http://blocked.test/").verdict, Verdict::KnownPhishing);
    EXPECT_EQ(CheckURL(L"http://installed.test/").verdict, Verdict::NotPhishing);
}

TEST_F(ControlTest, WhenASourceFailsHalfWayTheNextIsUsedWhole)
{
    // Blocks damaged.test and then breaks off. That the site passes afterwards shows that nothing
    // read from the failed source was kept.
    standin::PublishToFile(CutShort(TestConfiguration{"damaged.test"}.Image()), TempPath(L"rzpw.dat"));
    WriteFileBytes(TempPath(L"install/rzpw.dat"), standin::AsFileContents(TestConfiguration{}.Image()));
    ASSERT_EQ(Initialize(true), S_OK);

    EXPECT_EQ(CheckURL(L"http://damaged.test/").verdict, Verdict::NotPhishing);
    EXPECT_EQ(CheckURL(L"http://blocked.test/").verdict, Verdict::KnownPhishing);
    EXPECT_EQ(control->GetIndicatorsData()->Count(), 3U);
}

// The test plays the loader, and the page is let into its wait by the messages that the wait pumps.
TEST_F(ControlTest, WhoeverWaitsForAFailedAttemptGoesOnWithTheNext)
{
    // A timer procedure is a plain function pointer, so its lambda cannot capture; a static is how
    // it reaches the test's locals.
    static std::function<void()> s_onPump;
    const auto whileWaiting = [&](const std::function<void()>& request) {
        const ConfigurationPair failing{MakeObject<ConfigurationHolder>(), MakeObject<IndicatorsDataHolder>()};
        const ConfigurationPair next{MakeObject<ConfigurationHolder>(), MakeObject<IndicatorsDataHolder>()};
        ASSERT_TRUE(standin::ReadImage(TestConfiguration{}.Image(), *next.configuration, *next.indicators));
        control->SetConfiguration(failing);

        s_onPump = [&] {
            // The next pair has to be in place before the first is abandoned. In the other order,
            // the waiter could wake, look again and still find the failed one.
            control->SetConfiguration(next);
            failing.configuration->Abandon();
        };
        // A timer without a window is a message to this thread, and its procedure runs when that
        // message is dispatched. So it fires inside the wait of the request below, not before.
        SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR timer, DWORD) {
            KillTimer(nullptr, timer);
            s_onPump();
        });
        request();
    };

    // Four different calls wait for a configuration, and each has to go round again after a failed
    // attempt.
    whileWaiting([&] { EXPECT_EQ(CheckURL(L"http://blocked.test/").verdict, Verdict::KnownPhishing); });
    whileWaiting([&] { EXPECT_EQ(CheckFrame(L"http://safe.test/").verdict, Verdict::Trusted); });
    whileWaiting([&] { EXPECT_EQ(page->EndPage(sink.Get(), L"http://a.test/", 1, 1, RunMode::Now), S_OK); });
    whileWaiting([&] { EXPECT_TRUE(control->WaitForConfigLoaded()); });
}

// The wait for the block list gives up (its stop event) just as the list is read: the URL was still asked of no list.
TEST_F(ControlTest, AURLWhoseBlockListCameTooLateForItsWaitGetsNoVerdict)
{
    const std::vector<uint8_t> image = TestConfiguration{}.Image();
    // An image is one byte followed by blocks, each led by its 32-bit size: a block of 10 bytes at
    // offset 1 ends at 1 + 4 + 10 = 15. The size is copied out because its offset need not be
    // aligned.
    const auto blockEnd = [&](size_t start) {
        uint32_t size = 0;
        std::memcpy(&size, &image.at(start), sizeof size);
        return start + sizeof size + size;
    };
    // Where the third block starts. What comes before it holds the proxy patterns, as the wait
    // below confirms.
    const size_t blockList = blockEnd(blockEnd(sizeof(uint8_t)));

    const ConfigurationPair late{MakeObject<ConfigurationHolder>(), MakeObject<IndicatorsDataHolder>()};
    const Signal stop;
    // The cut image fails as a whole but leaves the proxy patterns loaded, so the block list is
    // all that ClassifyURL still has to wait for.
    ASSERT_FALSE(standin::ReadImage(std::span(image).first(blockList), *late.configuration, *late.indicators));
    ASSERT_TRUE(late.configuration->WaitOnProxyPatternsLoaded());
    late.configuration->m_stopEvent = stop.Handle();
    control->SetConfiguration(late);

    static std::function<void()> s_onPump;
    // Both steps run within one dispatched message. When the wait looks again, the list is loaded
    // and the stop event is set, and the stop has to win.
    s_onPump = [&] {
        EXPECT_TRUE(standin::ReadImage(image, *late.configuration, *late.indicators));
        stop.Set();
    };
    SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        s_onPump();
    });
    const TraceCapture traces(Severity::Error);
    EXPECT_EQ(page->ClassifyURL(kRequest, kPage, L"http://blocked.test/", sink.Get()), E_UNEXPECTED);
    EXPECT_EQ(sink->Untaken(), 0U);
    EXPECT_TRUE(traces.Contains(Severity::Error, L"The block list is not loaded"));

    // The list was there all the same.
    EXPECT_EQ(CheckURL(L"http://blocked.test/").verdict, Verdict::KnownPhishing);
    // The holder keeps the handle of `stop`, a local of this test, so the control has to let go of
    // it first. The static is emptied because it refers to locals as well.
    control->SetConfiguration({});
    s_onPump = nullptr;
}

TEST_F(ControlTest, WithoutAnyConfigurationEveryRequestFailsInItsOwnWay)
{
    const TraceCapture traces;
    EXPECT_EQ(Initialize(true), E_FAIL);
    ASSERT_TRUE(callback->failed.Wait());
    EXPECT_EQ(callback->error, L"Invalid Config file - cannot load");

    // A URL check fails in its return value and brings no answer, while a queued request is
    // accepted and gets an error through the sink.
    EXPECT_EQ(page->ClassifyURL(1, 1, L"http://a.test/", sink.Get()), E_UNEXPECTED);
    const Answer frame = CheckFrame(L"http://a.test/");
    EXPECT_EQ(frame.error, ScanError::ConfigurationTimeout) << "a page that nothing judged is not clean";
    EXPECT_EQ(frame.reason, L"Timeout waiting for configuration file to load in ClassifyPageIE");
    // Answered without any configuration, so it does not time out.
    EXPECT_EQ(CheckFrame(L"about:blank").reason, L"Resource");
    EXPECT_EQ(page->EndPage(sink.Get(), L"http://a.test/", 1, 1, RunMode::Now), E_FAIL);
    EXPECT_EQ(page->ClassifyURLServer(1, 1, L"http://a.test/", sink.Get(), RunMode::Queued), S_OK);
    const Answer lookup = sink->Take();
    EXPECT_EQ(lookup.error, ScanError::ConfigurationTimeout);
    EXPECT_EQ(lookup.reason, L"Timeout waiting for configuration file to load in ClassifyPageServer");

    control->Shutdown();
    EXPECT_THAT(traces.ErrorEvents(), testing::Contains(testing::HasSubstr(L"0x00000002 in ZPEXLib")));
}

TEST_F(ControlTest, AQueuedRequestThatFindsNoConfigurationSaysSo)
{
    Start();
    HoldWorker();
    QueueFrame();
    const ConfigurationPair failed{MakeObject<ConfigurationHolder>(), MakeObject<IndicatorsDataHolder>()};
    failed.configuration->Abandon();
    // Swapped in after the frame was queued, so the request meets the failure when it runs and not
    // when it is sent.
    control->SetConfiguration(failed);
    resume.Set();

    // The answer that held the worker; it was judged before the swap.
    EXPECT_FALSE(sink->Take().error);
    const Answer answer = sink->Take();
    EXPECT_EQ(answer.error, ScanError::ConfigurationTimeout);
    EXPECT_EQ(answer.reason, L"Timeout waiting for configuration file to load in ClassifyPageIE");
}

TEST_F(ControlTest, AReportNeedsAURLAndALiveCancelHandle)
{
    Start();
    const TraceCapture traces;
    const Signal cancel;
    EXPECT_EQ(control->ReportURL(1, nullptr, L"", cancel.Handle()), E_FAIL);
    EXPECT_EQ(control->ReportURL(1, L"http://a.test/", L"", nullptr), E_FAIL);
    cancel.Set();
    EXPECT_EQ(control->ReportURL(1, L"http://a.test/", L"", cancel.Handle()), E_FAIL);
    // A trace about the time-out would mean that the report had been queued; these three are
    // refused at once.
    EXPECT_FALSE(traces.Contains(Severity::Error, L"not accepted within"));
}

TEST_F(ControlTest, AReportThatRunsOutOfTimeLosesNoQueuedRequestAndIsNotSentLater)
{
    Start();
    // With no time to wait and the worker held, the report cannot be picked up before it gives up.
    SetReportTimeout(0);
    HoldWorker();
    QueueFrame(L"http://before.test/");
    // The temporary Signal lives until the full expression ends, so its handle is valid throughout
    // the call.
    EXPECT_EQ(control->ReportURL(1, L"http://reported.test/", L"", Signal().Handle()), E_FAIL);
    resume.Set();
    sink->Take();
    EXPECT_EQ(sink->Take().url, L"http://before.test/");

    // This frame is queued behind anything the report left. Once it is answered, a report still in
    // the queue would have run and shown up in GetLastReportURL.
    EXPECT_EQ(CheckFrame(L"http://after.test/").url, L"http://after.test/");
    Bstr lastReport;
    EXPECT_EQ(control->GetLastReportURL(lastReport.Put()), S_OK);
    EXPECT_EQ(lastReport.View(), L"");
}

TEST_F(ControlTest, ShutdownWaitsForTheRunningRequestAndDropsTheRest)
{
    Start();
    HoldWorker();
    QueueFrame();
    // Shutdown waits for the worker and the worker waits for `resume`, so another thread has to
    // set it. Waiting for the stop event first makes sure that shutdown has begun while the
    // request is still running.
    const auto releaser = std::async(std::launch::async, [&] {
        WaitForSingleObject(control->StopEvent(), kPatience);
        resume.Set();
    });
    control->Shutdown();
    // The held answer is delivered and the queued frame is dropped.
    EXPECT_EQ(sink->Untaken(), 1U);
    EXPECT_FALSE(control->WaitForConfigDataSet());
    EXPECT_FALSE(control->WaitForConfigLoaded());
}

TEST_F(ControlTest, TheLastReleaseMayComeOnTheWorker)
{
    // Is told, on the worker, once the control is gone.
    struct Owner final : CObject<IObjectOwner> {
        HRESULT OnObjectAttached(HMODULE) override { return S_OK; }
        HRESULT OnObjectDestroyed(HMODULE) override
        {
            // A real handle, because GetCurrentThread gives one that means whichever thread uses
            // it. With it the test can wait for the worker to end.
            thread = UniqueHandle(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()));
            told.Set();
            return S_OK;
        }
        UniqueHandle thread;
        Signal told;
    };
    const auto owner = MakeObject<Owner>();
    control->SetOwner(owner.Get());

    Start();
    HoldWorker();
    QueueFrame();
    // With the worker held, the test gives up its references first, so the last one is released
    // over there.
    page.Reset();
    control.Reset();
    resume.Set();

    ASSERT_TRUE(owner->told.Wait());
    EXPECT_EQ(WaitForSingleObject(owner->thread.Get(), kPatience), WAIT_OBJECT_0);
    // Nobody called Shutdown here, so the queued frame is answered as well, unlike in the test
    // above.
    EXPECT_EQ(sink->Untaken(), 2U);
}

using ControlSerialTest = ControlTest;

TEST_F(ControlSerialTest, AReloadEventThatIsNeverResetDoesNotHoldUpShutdown)
{
    // Manual-reset and set from the start, so the control sees a request to reload each time it
    // looks.
    const UniqueHandle reload(CreateEventW(nullptr, TRUE, TRUE, L"NewZPEXConfigForBrowser"));
    Start();
    const RefPtr<ConfigurationHolder> first = control->GetConfiguration();
    // Holding `first` keeps its address from being used again, so a different pointer proves that
    // a reload took place.
    while (control->GetConfiguration() == first)
        SwitchToThread();
    EXPECT_EQ(control->Shutdown(), S_OK);
}

TEST_F(ControlSerialTest, AReloadEventThatCannotBeOpenedLeavesTheEngineWorking)
{
    // Named kernel objects share one namespace: while a mutex has this name, no event can be
    // created or opened under it.
    const UniqueHandle squatter(CreateMutexW(nullptr, FALSE, L"NewZPEXConfigForBrowser"));
    Start();
    EXPECT_EQ(CheckURL(L"http://blocked.test/").verdict, Verdict::KnownPhishing);
    EXPECT_EQ(control->Shutdown(), S_OK);
}

} // namespace
} // namespace hexpane::test
