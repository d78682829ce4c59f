#include "tests/ratings/instance/InstanceFixture.h"
#include "tests/support/Signal.h"
#include "tests/support/Slots.h"

#include <thread>

namespace hexpane::test {
namespace {

using standin::Frame;
using standin::SiteRating;
using standin::StatusRecord;
using testing::ElementsAre;
using testing::IsEmpty;

const SiteRating kUnsafeWithForms{.site = L"old.t", .safety = L"b", .formTexts = {L"y", L"*"}};

class PageRatingTest : public testing::Test, public TabWithInstance {
protected:
    void Start()
    {
        ASSERT_EQ(instance->Initialize(kTab), S_OK);
        tab.Statuses().ClearHistory();
    }

    // The first page has the number 1.
    void Answer(const SiteRating& rating, uint64_t page, HRESULT result = S_OK) const
    {
        instance->OnRatingsComplete(CollectionOf(rating).Get(), result, 0, page);
    }

    StatusRecord Latest(StatusType type, StatusSource source) const
    {
        return StatusRecord::Of(*tab.Statuses().Latest(type, source));
    }
    StatusRecord Safety() const { return Latest(StatusType::Safety, StatusSource::SafetyRating); }
    StatusRecord Business() const { return Latest(StatusType::Business, StatusSource::BusinessRating); }
    StatusRecord Forms() const { return Latest(StatusType::Safety, StatusSource::FormProtection); }
};

TEST_F(PageRatingTest, StartsNeutralAndNeedsItsServices)
{
    for (const GUID& needed : {ISiteStatusService::kIid, IPopupHostService::kIid}) {
        host->OpenTab(6).SetService(needed, nullptr);
        EXPECT_TRUE(FAILED(MakeObject<CWGInstance>()->Initialize(6)));
        host->CloseTab(6);
    }

    ASSERT_EQ(instance->Initialize(kTab), S_OK);
    EXPECT_THAT(tab.Statuses().History(), ElementsAre(StatusRecord{1, 4, 50, 0, {}}, StatusRecord{4, 1, 50, 0, {}}));
    EXPECT_EQ(instance->Initialize(kTab), E_FAIL);
    EXPECT_EQ(Query<IObjectBase>(instance.Get(), kObjectBaseIid).Get(), static_cast<IRatingCallback*>(instance.Get()));
}

TEST_F(PageRatingTest, RatingsBecomeLevels)
{
    const struct {
        const wchar_t *safety, *business;
        uint32_t flags, safetyLevel, businessLevel;
    } cases[] = {
        {L"r", L"g", 0, 200, 100}, {L"g", L"", 3, 100, 100},  {L"g", L"", 0, 100, 50}, {L"w", L"", 3, 500, 50},
        {L"b", L"b", 0, 600, 500}, {L"g", L"w", 3, 100, 500}, {L"u", L"g", 3, 50, 50},
    };
    Start();
    for (const auto& [safety, business, flags, safetyLevel, businessLevel] : cases) {
        Answer({.safety = safety, .business = business, .shoppingFlags = flags}, 0);
        EXPECT_EQ(Safety(), (StatusRecord{1, 4, safetyLevel, 1, 0}));
        const auto shopping = safetyLevel == 50 ? std::nullopt : std::optional(0U);
        EXPECT_EQ(Business(), (StatusRecord{4, 1, businessLevel, 1, shopping}));
    }
}

TEST_F(PageRatingTest, ANewPageCancelsTheOldOnesRequestAndStartsNeutral)
{
    Start();
    tab.Navigate(Frame::Top(L"http://old.t/"));
    const auto page = Frame::Top(L"https://www.new.t/x");
    tab.Navigate(page);
    tab.Navigate(page.Child(1, L"http://frame.t/"));
    EXPECT_THAT(service.Requests(), ElementsAre(ElementsAre(L"http://old.t/"), ElementsAre(page.url)));

    service.Rate(1, {kUnsafeWithForms});
    service.Rate(2, {{.site = L"new.t", .safety = L"g"}});
    EXPECT_EQ(tab.Statuses().WaitForFlagged(StatusType::Safety, StatusSource::SafetyRating),
              (StatusRecord{1, 4, 100, 1, 0}));
    EXPECT_EQ(TextOf(*provider, &ISiteRatingProvider::GetInstanceUrl, kTab), page.url);
    EXPECT_EQ(TextOf(*provider, &ISiteRatingProvider::GetInstanceText, kTab), L"new.t");

    tab.Navigate(Frame::Top(L"ftp://new.t/"));
    EXPECT_EQ(service.Requests().size(), 2U);
    EXPECT_EQ(TextOf(*provider, &ISiteRatingProvider::GetInstanceUrl, kTab), L"");
    EXPECT_EQ(TextOf(*provider, &ISiteRatingProvider::GetInstanceText, kTab), L"");
}

TEST_F(PageRatingTest, ASecondUrlOfThePageCancelsTheRequestForTheFirst)
{
    Start();
    tab.Navigate(Frame::Top(L"http://a.t/"));
    tab.UrlEvent(Frame::Top(L"http://b.t/"));
    EXPECT_EQ(provider->CancelRequest(1, kTab), S_FALSE);
    instance->Uninitialize();
    EXPECT_EQ(provider->CancelRequest(2, kTab), S_FALSE);
    EXPECT_EQ(service.Requests().size(), 2U);
}

TEST_F(PageRatingTest, TheIdOfAnAnsweredRequestIsNotCancelledLater)
{
    Start();
    for (const auto& [page, result] : {std::pair(1, S_OK), {3, E_ABORT}}) {
        tab.Navigate(Frame::Top(L"http://a.t/"));
        const auto id = static_cast<RatingRequestId>(service.Requests().size());
        // The provider is not told of this answer, so to it the id is as good as another requester's.
        Answer({}, page, result);
        tab.FrameNavigateComplete(Frame::Top(L"http://b.t/"));
        EXPECT_EQ(provider->CancelRequest(id, kTab), S_OK);
    }
}

TEST_F(PageRatingTest, TheHandlersFollowTheOwnerOperations)
{
    Start();
    const auto page = Frame::Top(L"http://a.t/");
    const auto call = [&](size_t slot, const RefPtr<IObjectBase>& event) {
        EXPECT_EQ(CallSlot<HRESULT>(static_cast<ISubscriber*>(instance.Get()), slot, event.Get()), S_OK);
    };
    call(12, MakeObject<standin::PageEvent<IBeginNavigationEvent>>(page.url));
    call(8, MakeObject<standin::FrameNavigateCompleteEvent>(page));
    EXPECT_EQ(tab.Statuses().History().size(), 3U);
    call(9, MakeObject<standin::FrameEvent<INavigateCompleteEvent>>(page));
    call(10, MakeObject<standin::FrameEvent<IUrlEvent>>(page));
    EXPECT_EQ(service.Requests().size(), 2U);
}

TEST_F(PageRatingTest, TheHostsFlagLeavesTheFirstPageToNavigateComplete)
{
    host->Settings().SetInstanceFlag(kTab);
    Start();
    const auto page = Frame::Top(L"http://a.t/");
    tab.FrameNavigateComplete(page);
    tab.UrlEvent(page);
    EXPECT_THAT(service.Requests(), IsEmpty());
    tab.NavigateComplete(page);
    tab.NavigateComplete(page);
    EXPECT_EQ(service.Requests().size(), 1U);

    tab.FrameNavigateComplete(page);
    tab.UrlEvent(page);
    EXPECT_EQ(service.Requests().size(), 2U);
}

TEST_F(PageRatingTest, AnOlderOrFailedAnswerOnlyRepublishes)
{
    Start();
    tab.Navigate(Frame::Top(L"http://old.t/"));
    tab.Navigate(Frame::Top(L"http://new.t/"));
    tab.ReportForms({{1}});
    tab.Statuses().ClearHistory();

    Answer(kUnsafeWithForms, 1);
    EXPECT_THAT(tab.Statuses().History(), ElementsAre(StatusRecord{1, 4, 50, 1, {}}, StatusRecord{4, 1, 50, 1, {}}));
    Answer({.safety = L"b"}, 2, E_FAIL);
    instance->OnRatingsComplete(nullptr, S_OK, 0, 2);
    EXPECT_EQ(Safety().level, 50U);

    Answer(kUnsafeWithForms, 0x10002);
    EXPECT_EQ(Safety().level, 600U);
    EXPECT_EQ(Forms().level, 600U);
}

TEST_F(PageRatingTest, AnAnswerThatComesAsThePageIsLeftDoesNotProtectTheNext)
{
    Start();
    tab.Navigate(Frame::Top(L"http://old.t/"));
    tab.BeginNavigation(L"http://new.t/");
    Answer(kUnsafeWithForms, 1);
    tab.FrameNavigateComplete(Frame::Top(L"http://new.t/"));
    tab.ReportForms({{1}});
    EXPECT_EQ(Forms().level, 50U);
}

TEST_F(PageRatingTest, TheNextPageWaitsForAStatusThatIsOnItsWay)
{
    const Signal publishing;
    const Signal navigated;
    tab.Statuses().SetListener([&](ISiteStatus& status) {
        if (StatusRecord::Of(status) == StatusRecord{1, 4, 600, 1, 0}) {
            publishing.Set();
            EXPECT_FALSE(navigated.Wait(200));
        }
    });
    Start();
    tab.Navigate(Frame::Top(L"http://old.t/"));

    std::thread worker([&] { Answer(kUnsafeWithForms, 1); });
    EXPECT_TRUE(publishing.Wait());
    tab.Navigate(Frame::Top(L"http://new.t/"));
    navigated.Set();
    worker.join();
    EXPECT_EQ(Safety(), (StatusRecord{1, 4, 50, 0, {}}));
}

TEST_F(PageRatingTest, AStatusThatTheHostOvertakesFromInsideTheCallIsPutRight)
{
    tab.Statuses().SetListener([&](ISiteStatus& status) {
        if (StatusRecord::Of(status).level == 600) {
            tab.Navigate(Frame::Top(L"http://new.t/"));
            tab.ReportForms({{1}});
        }
    });
    Start();
    tab.Navigate(Frame::Top(L"http://old.t/"));
    Answer(kUnsafeWithForms, 1);

    EXPECT_EQ(Safety(), (StatusRecord{1, 4, 50, 0, {}}));
    EXPECT_EQ(Business(), (StatusRecord{4, 1, 50, 0, {}}));
    EXPECT_EQ(Forms().level, 50U);
}

// The worker holds the form protection's lock and calls the host, which calls the provider. Meanwhile the browser's
// thread is inside the provider with an answer from the cache, on its way to that lock.
TEST_F(PageRatingTest, AnAnswerAtOnceAndOneOnTheWorkerDoNotDeadlock)
{
    const DWORD browserThread = GetCurrentThreadId();
    const Signal workerInHost;
    const Signal answeringAtOnce;
    tab.Statuses().SetListener([&](ISiteStatus& status) {
        const auto record = StatusRecord::Of(status);
        if (record.flag && GetCurrentThreadId() == browserThread) {
            answeringAtOnce.Set();
        } else if (record.flag && record.IsFrom(StatusType::Safety, StatusSource::FormProtection)) {
            workerInHost.Set();
            EXPECT_TRUE(answeringAtOnce.Wait());
            EXPECT_EQ(TextOf(*provider, &ISiteRatingProvider::GetInstanceText, kTab), L"old.t");
        }
    });
    Start();
    tab.Navigate(Frame::Top(L"http://old.t/"));
    tab.ReportForms({{1}});
    service.RateLast(kUnsafeWithForms);
    ASSERT_TRUE(workerInHost.Wait());

    tab.UrlEvent(Frame::Top(L"http://old.t/cached"));
    EXPECT_EQ(tab.Statuses().History(StatusType::Safety, StatusSource::FormProtection).size(), 3U);
}

} // namespace
} // namespace hexpane::test
