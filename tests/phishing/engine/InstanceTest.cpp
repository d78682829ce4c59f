#include "frame/SiteStatus.h"
#include "phishing/engine/ZPEXInstance.h"
#include "phishing/engine/ZPEXPage.h"
#include "tests/phishing/engine/EngineFixture.h"

#include <hexpane/Ratings.h>

#include <future>

namespace hexpane::test {
namespace {

using standin::Frame;
using testing::ElementsAre;
using testing::IsEmpty;

const std::wstring kPlainUrl = L"http://plain.test/";
// Sent when a page begins, before anything is known about it.
const standin::StatusRecord kPageBegun = Status(50, 2);

// The detail of the other plug-in's rating.
class Threats final : public CObject<IThreatInfo> {
public:
    explicit Threats(uint32_t phishing) : m_phishing(phishing) {}

    HRESULT GetPhishingCount(uint32_t* count) override { return CopyOut(m_phishing, count); }
    // The other counts are 1 throughout. A rating without phishing threats therefore still has
    // threats, and a look-up made because of those would show.
    HRESULT GetComputerCount(uint32_t* count) override { return CopyOut(1, count); }
    HRESULT GetIdentityCount(uint32_t* count) override { return CopyOut(1, count); }
    HRESULT GetAnnoyCount(uint32_t* count) override { return CopyOut(1, count); }
    HRESULT GetSite(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetId(uint32_t*) override { return E_NOTIMPL; }
    bool IsEqual(IStatusDetail*) override { return false; }
    void Destroy() override { delete this; }

private:
    const uint32_t m_phishing;
};

class InstanceTest : public EngineFixture {
protected:
    // Every look-up is answered with "known phishing", so a status shows that one was made.
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Stored before the start, since the engine passes its settings to the control while it
        // initializes.
        SetSetting(L"ForcePhishingLookup_ServerCode", 5);
        StartEngine();
        ASSERT_EQ(instance->Initialize(tab.Id()), S_OK);
        ASSERT_EQ(instance->SetEngineHost(engine.Get()), S_OK);
        // Connecting to the engine announces the page already open. Taking that status here lets
        // each test start with an empty history.
        EXPECT_THAT(TakeStatuses(), ElementsAre(kPageBegun));
    }

    void TearDown() override
    {
        // The instance is disconnected while the engine it uses is still running.
        instance->Uninitialize();
        EngineFixture::TearDown();
        tab.Close();
    }

    // What has been sent since the last call, once the worker has run all that is queued.
    std::vector<standin::StatusRecord> TakeStatuses()
    {
        // Work items run in the order in which they were queued, so once the marker has run, the
        // requests before it have been answered.
        struct Marker final : qzRefCounted {
            void Destroy() override { delete this; }
            void Run(HANDLE) override { reached.Set(); }
            Signal reached;
        };
        const auto marker = MakeObject<Marker>();
        control->QueueWorkItem(*marker);
        EXPECT_TRUE(marker->reached.Wait());

        std::vector<standin::StatusRecord> statuses = EngineStatuses(tab);
        tab.Statuses().ClearHistory();
        return statuses;
    }

    // Brings a verdict as the worker would.
    void Answer(RequestId id, Verdict verdict) const
    {
        // Delivered on the calling thread, so the status has been sent, or dropped, when this
        // returns.
        const auto request = MakeObject<CZPEXScanResults>(nullptr, instance.Get(), id, PageId{}, RequestKind::Page);
        request->SetVerdict(verdict);
        request->DeliverPageResult();
    }

    // Holds the worker up until the signal is set.
    void BlockWorker(const Signal& resume) const
    {
        // Keeps a reference to the signal, so a test has to set it and drain the worker before the
        // signal goes out of scope.
        struct Block final : qzRefCounted {
            explicit Block(const Signal& signal) : until(signal) {}
            void Destroy() override { delete this; }
            void Run(HANDLE) override { until.Wait(); }
            const Signal& until;
        };
        control->QueueWorkItem(*MakeObject<Block>(resume));
    }

    void Rate(uint32_t phishingThreats) const
    {
        // Acts as the plug-in that rates sites: a safety status whose detail carries the number of
        // phishing threats.
        tab.Statuses().SetStatus(MakeObject<CSiteStatus>(StatusType::Safety, StatusSource::SafetyRating,
                                                         StatusLevel::Neutral, true,
                                                         MakeObject<Threats>(phishingThreats).Get())
                                     .Get());
    }

    standin::Tab& tab = host->OpenTab(1);
    const RefPtr<CZPEXInstance> instance = MakeObject<CZPEXInstance>();
};

TEST_F(InstanceTest, EachVerdictHasItsLevelAndCode)
{
    // Indexed by the number of the verdict: 5, for one, gives level 700 with code 9, while 0 and 7
    // send nothing.
    const std::vector<standin::StatusRecord> expected[] = {
        {}, {Status(50, 0)}, {Status(600, 3)}, {Status(50, 1)}, {Status(600, 3)}, {Status(700, 9)}, {Status(600, 6)},
        {}};
    for (uint32_t verdict = 0; verdict < std::size(expected); ++verdict) {
        // A new page for each verdict, because a level reached on the same page would hold back
        // the lower ones after it.
        tab.BeginNavigation(kPlainUrl);
        EXPECT_THAT(TakeStatuses(), ElementsAre(kPageBegun));
        Answer(0, static_cast<Verdict>(verdict));
        EXPECT_EQ(TakeStatuses(), expected[verdict]) << verdict;
    }
}

TEST_F(InstanceTest, TheLevelNeverFallsWithinAPage)
{
    using enum Verdict;
    tab.BeginNavigation(kPlainUrl);
    // Trusted (50) after 600 is dropped, XssAttack (600) passes because an equal level may replace
    // the last, and the final 600 is dropped after 700.
    for (const Verdict verdict : {SuspectedPhishing, Trusted, XssAttack, KnownPhishing, SuspectedPhishing})
        Answer(0x1'0000, verdict);
    tab.BeginNavigation(kPlainUrl);
    // The page number stands above the low 16 bits of the id: 0x1'0000 belongs to the first page
    // and is dropped on the second, 0x2'0000 fits.
    Answer(0x1'0000, KnownPhishing);
    Answer(0x2'0000, Trusted);
    EXPECT_THAT(TakeStatuses(),
                ElementsAre(kPageBegun, Status(600, 3), Status(600, 6), Status(700, 9), kPageBegun, Status(50, 0)));
}

TEST_F(InstanceTest, ANavigationCannotComeBetweenTheCheckOfAnAnswerAndItsStatus)
{
    tab.BeginNavigation(kPlainUrl);
    std::future<HRESULT> navigation;
    // Called while the status is being set. The level is compared so that the begin status of the
    // next page does not start another navigation.
    tab.Statuses().SetListener([&](ISiteStatus& status) {
        if (standin::StatusRecord::Of(status).level != 700)
            return;
        navigation = std::async(std::launch::async, [&] { return tab.BeginNavigation(kPlainUrl); });
        // The other thread has to wait until the answer is through. If the navigation finished
        // here, the warning for the old page would land on the new one.
        EXPECT_EQ(navigation.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    });
    Answer(0x1'0000, Verdict::KnownPhishing);
    navigation.wait();
    Answer(0x2'0000, Verdict::NotPhishing);
    EXPECT_THAT(TakeStatuses(), ElementsAre(kPageBegun, Status(700, 9), kPageBegun, Status(50, 1)));
}

TEST_F(InstanceTest, TheHostMayLeaveThePageFromInsideTheWarning)
{
    tab.Statuses().SetListener([&](ISiteStatus& status) {
        // The same thread comes back into the instance from inside its own status call, so this
        // must neither deadlock nor leave the old page's level behind.
        if (standin::StatusRecord::Of(status).level == 700)
            tab.BeginNavigation(L"http://warning.test/");
    });
    tab.Navigate(Frame::Top(L"http://blocked.test/"));
    TakeStatuses();
    // 600 comes through, so the 700 of the page that was left does not count for the warning page.
    Answer(0, Verdict::SuspectedPhishing);
    EXPECT_THAT(TakeStatuses(), ElementsAre(Status(600, 3)));
}

// Neither request has a cookie that tells its page by itself: one is for page 0, the other for an unknown frame.
TEST_F(InstanceTest, NoLateAnswerLandsOnTheNextPage)
{
    instance->SetForcedLookups({.onContentLoaded = true});
    const Frame top = Frame::Top(kPlainUrl);
    tab.FrameNavigateComplete(top);
    TakeStatuses();

    const Signal resume;
    // Holds back both look-ups until their pages have been left, so that their answers are sure to
    // come late.
    BlockWorker(resume);
    tab.DocumentComplete(top);
    tab.BeginNavigation(kPlainUrl);
    // This child frame was not announced by a navigation of its own.
    tab.DocumentComplete(top.Child(1, kPlainUrl));
    tab.BeginNavigation(kPlainUrl);
    resume.Set();
    EXPECT_THAT(TakeStatuses(), ElementsAre(kPageBegun, kPageBegun));
}

TEST_F(InstanceTest, ThePageCounterWraps)
{
    // 0xFFFF navigations take the 16-bit page number to its highest value, and the one in Visit
    // wraps it to 0. The page after the wrap still has to get its answers.
    for (int i = 0; i < 0xFFFF; ++i)
        tab.Fire(IBeginNavigationEvent::kIid, nullptr);
    EXPECT_THAT(TakeStatuses(), IsEmpty());
    Visit(tab, kPlainUrl, kHarmlessTitle);
    EXPECT_THAT(TakeStatuses(), ElementsAre(kPageBegun, Status(50, 1), Status(50, 1, true)));
}

TEST_F(InstanceTest, ThePageIsCompleteWhenNoFrameIsPending)
{
    const Frame top = Frame::Top(kPlainUrl);
    const Frame slow = top.Child(1, L"http://safe.test/");
    const Frame local = top.Child(2, L"file:///c:/a.html");
    const Frame excluded = top.Child(3, L"http://excluded.test/");
    const Frame unparsable = top.Child(4, L"http://[::1]/");
    host->Helper().SetUrlFlags(excluded.url, IUrlFlags::kDoNotCollect);
    for (const Frame& frame : {top, slow, local, excluded, unparsable})
        tab.Navigate(frame);
    EXPECT_THAT(TakeStatuses(), ElementsAre(kPageBegun, Status(50, 1), Status(50, 1), Status(50, 1)));

    // The document is there but its collected text is not, so this frame stays pending and holds
    // the page open while the other three load.
    tab.DocumentComplete(slow);
    LoadFrame(tab, local, kHarmlessTitle);
    LoadFrame(tab, excluded, kHarmlessTitle);
    LoadFrame(tab, top, kHarmlessTitle);
    EXPECT_THAT(TakeStatuses(), ElementsAre(Status(50, 1)));

    tab.ScriptMessage(L"zpex", CollectedPage(kHarmlessTitle), slow.document, 1);
    // The third argument marks a complete page. It appears with the answer for the last pending
    // frame.
    EXPECT_THAT(TakeStatuses(), ElementsAre(Status(50, 0, true)));

    // Navigating the top frame starts over: the new page is not complete, although the same frame
    // was finished before.
    tab.Navigate(top);
    EXPECT_THAT(TakeStatuses(), ElementsAre(kPageBegun, Status(50, 1)));
}

TEST_F(InstanceTest, AKnownPhishingPageIsNotAnalysed)
{
    const Frame top = Frame::Top(L"http://blocked.test/");
    tab.Navigate(top);
    // Starts as true, so the false below must have been written by the call.
    bool collectionRequested = true;
    tab.DocumentComplete(top, &collectionRequested);
    EXPECT_FALSE(collectionRequested);
    EXPECT_THAT(TakeStatuses(), ElementsAre(kPageBegun, Status(700, 9)));
}

TEST_F(InstanceTest, OnlyTheCollectionScriptsMessagesAreTaken)
{
    const Frame top = Frame::Top(L"http://safe.test/");
    // The name has to begin with "zpex" in upper or lower case: "zpe" is too short, "xzpex" has it
    // in the wrong place, and "ZPEXCollect" is taken. Other messages are passed over with S_OK,
    // since they belong to somebody else.
    for (const wchar_t* name : {L"", L"zpe", L"xzpex"})
        EXPECT_EQ(tab.ScriptMessage(name, L"", top.document), S_OK);
    EXPECT_EQ(tab.ScriptMessage(L"zpex", L"", nullptr), E_FAIL);
    EXPECT_EQ(tab.Fire(IScriptMessageEvent::kIid, nullptr), E_INVALIDARG);
    EXPECT_THAT(TakeStatuses(), IsEmpty());

    EXPECT_EQ(tab.ScriptMessage(L"ZPEXCollect", L"", top.document), S_OK);
    EXPECT_THAT(TakeStatuses(), ElementsAre(Status(50, 0)));
}

TEST_F(InstanceTest, TheServerIsAskedWhenASettingOrTheRatingSaysSo)
{
    const struct {
        ForcedLookups forced;
        uint32_t threatsAtLoad;
        uint32_t threatsAtAnalysisDone;
        size_t lookupsAtLoad;
        size_t lookupsAtAnalysisDone;
    } cases[] = {
        {{}, 0, 0, 0, 0},
        {{}, 1, 1, 1, 0},
        {{}, 0, 2, 0, 1},
        {{.onContentLoaded = true}, 0, 1, 1, 0},
        {{.onAnalysisDone = true}, 0, 0, 0, 1},
        {{.onContentLoaded = true, .onAnalysisDone = true}, 0, 0, 1, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        instance->SetForcedLookups(test.forced);
        const Frame top = Frame::Top(kPlainUrl);
        tab.Navigate(top);
        TakeStatuses();

        Rate(test.threatsAtLoad);
        tab.DocumentComplete(top);
        // Each look-up is answered with the forced code, so the number of equal statuses is the
        // number of look-ups.
        EXPECT_EQ(TakeStatuses(), std::vector(test.lookupsAtLoad, Status(700, 9, true)));
        Rate(test.threatsAtAnalysisDone);
        tab.AnalysisDone(kPlainUrl);
        EXPECT_EQ(TakeStatuses(), std::vector(test.lookupsAtAnalysisDone, Status(700, 9, true)));
    }
    EXPECT_THAT(LoggedSites(), IsEmpty()) << "A forced answer is not the server's.";
}

TEST_F(InstanceTest, ThePreviousPagesURLIsNotLookedUpForThisOne)
{
    Visit(tab, kPlainUrl, kHarmlessTitle);
    tab.Navigate(Frame::Top(L"http://next.test/"));
    TakeStatuses();
    Rate(1);
    // The rating calls for a look-up, but the new page has not had its DocumentComplete. The URL
    // of the page before must not be used in its place.
    tab.AnalysisDone(L"http://next.test/");
    EXPECT_THAT(TakeStatuses(), IsEmpty());
}

TEST_F(InstanceTest, TheEndOfAPageJudgesItsFramesTogetherAtOnce)
{
    control->SetPrivacyMode(static_cast<PrivacyMode>(0));
    const Frame top = Frame::Top(kPlainUrl);
    const Frame child = top.Child(1, L"http://frame.test/");
    tab.Navigate(top);
    tab.Navigate(child);
    // Each frame holds half of a suspicious title and is harmless by itself, as the status below
    // shows.
    LoadFrame(tab, child, kSecondHalfTitle, 1);
    LoadFrame(tab, top, kFirstHalfTitle);
    EXPECT_EQ(TakeStatuses().back(), Status(50, 1, true));

    tab.EndPage(kPlainUrl);
    // Read without draining the worker: the joint verdict has to be there when EndPage returns.
    EXPECT_THAT(EngineStatuses(tab), ElementsAre(Status(600, 3, true)));
}

TEST_F(InstanceTest, WithoutAStatusServiceTheInstanceIsInactive)
{
    standin::Tab& bare = host->OpenTab(2);
    // Without this service the instance has nowhere to send a status. It still initializes and
    // answers events, with S_FALSE or S_OK, but asks nothing of the engine that would show.
    bare.SetService(ISiteStatusService::kIid, nullptr);
    const auto inactive = MakeObject<CZPEXInstance>();
    ASSERT_EQ(inactive->Initialize(bare.Id()), S_OK);
    EXPECT_EQ(inactive->SetEngineHost(nullptr), E_INVALIDARG);
    EXPECT_EQ(bare.ScriptMessage(L"zpex", L"", nullptr), E_FAIL);
    ASSERT_EQ(inactive->SetEngineHost(engine.Get()), S_OK);

    // On a working tab this URL would bring a warning at level 700.
    const Frame top = Frame::Top(L"http://blocked.test/");
    EXPECT_EQ(bare.BeginNavigation(top.url), S_OK);
    EXPECT_EQ(bare.FrameNavigateComplete(top), S_FALSE);
    EXPECT_EQ(bare.NavigateComplete(top), S_FALSE);
    EXPECT_EQ(bare.DocumentComplete(top), S_FALSE);
    EXPECT_EQ(bare.AnalysisDone(top.url), S_FALSE);
    EXPECT_EQ(bare.ScriptMessage(L"zpex", L"", top.document), S_OK);
    EXPECT_EQ(bare.EndPage(top.url), S_OK);
    EXPECT_THAT(EngineStatuses(bare), IsEmpty());
    // TearDown takes care of the fixture's own instance, not of this one.
    inactive->Uninitialize();
}

TEST_F(InstanceTest, NothingIsSentAfterUninitialize)
{
    const Signal resume;
    BlockWorker(resume);
    // Its requests wait behind the blocked worker, so their answers arrive after Uninitialize.
    Visit(tab, kPlainUrl, kHarmlessTitle);
    tab.Statuses().ClearHistory();
    instance->Uninitialize();
    resume.Set();
    // Now the events themselves must have no effect. TearDown calls Uninitialize once more, so a
    // second call has to be harmless.
    Visit(tab, kPlainUrl, kHarmlessTitle);
    EXPECT_THAT(TakeStatuses(), IsEmpty());
}

} // namespace
} // namespace hexpane::test
