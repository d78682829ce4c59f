#include "tests/ratings/annotation/AnnotationFixture.h"
#include "tests/support/Signal.h"
#include "tests/support/TestEnvironment.h"

#include <thread>

namespace hexpane::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Collection = FakeSearchPage::Collection;

constexpr int kPost = -1;
constexpr wchar_t kSafeAndUnsafe[] = LR"(<?xml version="1.0" encoding="utf-8"?><data>)"
                                     L"<url><srcimage>wg_safeannotation.png</srcimage><index>0</index></url>"
                                     L"<url><srcimage>wg_unsafeannotation.png</srcimage><index>1</index></url></data>";

using DomAnnotation = AnnotationFixture;

struct MessageAnnotation : AnnotationFixture {
    MessageAnnotation() : AnnotationFixture(BrowserKind::Chrome) {}
};

struct Annotation : testing::WithParamInterface<BrowserKind>, AnnotationFixture {
    Annotation() : AnnotationFixture(GetParam()) {}

    // What RunCallbacks gives for a collection that is scheduled with this delay.
    static int Scheduled(int delay) { return GetParam() == BrowserKind::Chrome ? kPost : delay; }
};

INSTANTIATE_TEST_SUITE_P(Kinds, Annotation, testing::Values(BrowserKind::FirstDom, BrowserKind::Chrome));

TEST_P(Annotation, KnowsTheHostsKind)
{
    EXPECT_EQ(CSearchAnnotationMgr::GetBrowserKind(), GetParam());
}

TEST_P(Annotation, RatesTheResultsOnce)
{
    page->urls[0] = L"http://a.example/x/../y";
    AnnotateOutcome outcome;
    EXPECT_EQ(manager->Annotate(Request(), {}, &outcome), S_OK);
    EXPECT_TRUE(outcome.started);
    ASSERT_EQ(provider->requests.size(), 1U);
    const auto request = provider->requests[0];
    EXPECT_THAT(request.urls, ElementsAre(L"http://a.example/y", L"http://b.example/"));
    EXPECT_EQ(request.text, Request().url);
    EXPECT_TRUE(page->sink);

    EXPECT_EQ(manager->Annotate(Request(), {}), S_OK);
    std::thread([&] { request.Answer(); }).join();
    RunCallbacks();
    EXPECT_EQ(page->images, kSafeAndUnsafe);

    EXPECT_EQ(manager->Annotate(Request(), {}, &outcome), S_OK);
    EXPECT_FALSE(outcome.started);
    EXPECT_THAT(page->collections, ElementsAre(Collection{0, kPage, false}));

    CollectRequest nextPage = Request();
    ++nextPage.pageNumber;
    manager->Annotate(nextPage, {});
    EXPECT_EQ(provider->requests.size(), 2U);
    EXPECT_EQ(page->scripts.size(), GetParam() == BrowserKind::Chrome ? 0U : 1U);
}

TEST_P(Annotation, GivesAnEmptyOrBrokenPageThreeMoreTries)
{
    page->urls.clear();
    EXPECT_EQ(manager->Annotate(Request(), {.delayed = true, .delayMs = 40}), S_OK);
    EXPECT_THAT(RunCallbacks(), ElementsAre(Scheduled(40), Scheduled(750), Scheduled(750), Scheduled(750)));
    const Collection rescan{0, kPage, true};
    EXPECT_THAT(page->collections, ElementsAre(Collection{0, kPage, false}, rescan, rescan, rescan));

    page->broken = true;
    EXPECT_EQ(manager->Annotate(Request(), {.delayMs = 40}), S_OK);
    EXPECT_THAT(RunCallbacks(), ElementsAre(Scheduled(40), Scheduled(0), Scheduled(0)));
    EXPECT_THAT(provider->requests, IsEmpty());
}

TEST_P(Annotation, AsksForNothingWhenAResultIsNoText)
{
    page->urls[1] = nullptr;
    CollectRequest request = Request();
    request.tries = 0;
    EXPECT_EQ(manager->Annotate(request, {}), E_FAIL);
    EXPECT_THAT(provider->requests, IsEmpty());
}

TEST_P(Annotation, DropsAnswersThatDoNotFitThePage)
{
    manager->Annotate(Request(), {});
    const auto request = provider->requests.at(0);
    request.Answer({SafetyRating::Safe});
    request.Answer({});
    request.Answer({SafetyRating::Safe, SafetyRating::Safe}, S_FALSE);
    manager->OnRatingsComplete(nullptr, S_OK, kPage, 0);
    auto other = request;
    other.context1 = kPage - 1;
    other.Answer();
    other = request;
    other.context2 = 1;
    other.Answer();

    EXPECT_THAT(RunCallbacks(), IsEmpty());
    EXPECT_EQ(page->images, L"");
}

TEST_P(Annotation, ALateAnswerDoesNotReplaceANewerOne)
{
    manager->Annotate(Request(), {});
    provider->answersAtOnce = true;
    manager->Annotate(Request(), {.skipCheck = true, .keepPages = true});
    EXPECT_THAT(provider->cancelled, ElementsAre(1));

    provider->requests.at(0).Answer({SafetyRating::Safe, SafetyRating::Safe});
    RunCallbacks();
    EXPECT_EQ(page->images, kSafeAndUnsafe);
}

TEST_P(Annotation, CollectsAgainAfterARefusalButNotForEver)
{
    provider->answersAtOnce = true;
    page->images = L"those of earlier results";
    page->refuses = true;
    manager->Annotate(Request(), {.delayed = true});
    EXPECT_THAT(RunCallbacks(), testing::Contains(10).Times(3));
    EXPECT_EQ(page->collections.size(), 4U);

    page->collections.clear();
    page->duringSetResults = [&] { page->refuses = page->collections.size() == 1; };
    manager->ResetAllPages(false);
    manager->Annotate(Request(), {.delayed = true});
    EXPECT_THAT(RunCallbacks(), testing::Contains(10).Times(1));
    EXPECT_EQ(page->images, kSafeAndUnsafe);
}

TEST_P(Annotation, LeavingThePageLeavesNothingBehind)
{
    const uint64_t references = page->References();
    const auto frame = MakeObject<FakeSearchPage>();
    manager->Annotate(Request(), {});
    manager->Annotate(Request(1, frame), {.keepPages = true});
    manager->Annotate(Request(2, frame), {.delayed = true, .keepPages = true});

    manager->ResetAllPages(false);
    manager->ClearRequests();
    EXPECT_THAT(provider->cancelled, ElementsAre(1, 2));
    EXPECT_EQ(page->References(), references);
    EXPECT_EQ(frame->References(), 1U);

    for (const auto& request : provider->requests)
        request.Answer();
    EXPECT_THAT(RunCallbacks(), testing::Each(kPost));
    EXPECT_EQ(page->images + frame->images, L"");
    EXPECT_EQ(provider->requests.size(), 2U);
}

TEST_P(Annotation, CanBeShutDownFromInsideAPageCall)
{
    page->duringSetResults = [&] { std::exchange(manager, nullptr)->Uninit(); };
    manager->SetWatchResults(true);
    manager->Annotate(Request(), {.delayed = true});
    RunCallbacks();
    provider->requests.at(0).Answer();
    RunCallbacks();

    EXPECT_FALSE(host->Callbacks().IsRegistered(kTab));
    EXPECT_THAT(provider->cancelledOwners, ElementsAre(kTab));
}

// A host may need the browser's thread to take a call that comes from another thread, and that thread may be on its way
// into the manager to leave the page. Here the page and the host wait for it when the provider's worker calls them.
TEST_P(Annotation, TheProvidersWorkerCallsOutWithoutTheLock)
{
    const DWORD browserThread = GetCurrentThreadId();
    const Signal workerCallsOut;
    const Signal pageLeft;
    const auto waitForTheBrowser = [&] {
        if (GetCurrentThreadId() != browserThread && !workerCallsOut.IsSet()) {
            workerCallsOut.Set();
            EXPECT_TRUE(pageLeft.Wait());
        }
    };
    page->duringSetResults = waitForTheBrowser;
    host->Callbacks().SetListener(waitForTheBrowser);

    manager->Annotate(Request(), {});
    std::thread worker([&] { provider->requests.at(0).Answer(); });
    EXPECT_TRUE(workerCallsOut.Wait());
    manager->ResetAllPages(false);
    pageLeft.Set();
    worker.join();

    EXPECT_THAT(RunCallbacks(), testing::AllOf(testing::Each(kPost), testing::SizeIs(testing::Le(1U))));
    EXPECT_EQ(page->images, GetParam() == BrowserKind::Chrome ? kSafeAndUnsafe : L"");
}

TEST_F(DomAnnotation, TouchesThePageOnlyFromTheHostsCallback)
{
    const auto frame = MakeObject<FakeSearchPage>();
    manager->Annotate(Request(0xA00000002, frame), {});
    EXPECT_THAT(frame->collections, ElementsAre(Collection{0xA00000002, kPage, false}));
    EXPECT_THAT(frame->events, ElementsAre(std::pair{L"vxQuillo", 3}, std::pair{L"vxQuilloScroll", 2},
                                           std::pair{L"vxQuilloMouseUp", 3}));

    provider->requests.at(0).Answer();
    EXPECT_EQ(frame->images, L"");
    EXPECT_THAT(Pending(), ElementsAre(testing::FieldsAre(kPage, 0xA00000002, 1, std::nullopt)));
}

TEST_F(DomAnnotation, TellsTheScriptWhereTheImagesAre)
{
    SetEnvironmentVariableW(L"HEXPANE_INSTALLDIR", L"C:\\Program Files\\Product\\\\");
    const auto scriptFor = [&](BrowserType type, std::optional<std::wstring> protocol) {
        tab.Browser().traits.type = type;
        tab.Browser().traits.resourceProtocol = std::move(protocol);
        page->scripts.clear();
        manager->Annotate(Request(), {.skipCheck = true});
        return page->scripts.at(0);
    };

    const std::wstring path = LR"(|C:\\Program Files\\Product\\vxUICtlr.dll/)";
    EXPECT_EQ(scriptFor(BrowserType::First, std::nullopt), L"$RESPROTOCOL$" + path + path);
    EXPECT_EQ(scriptFor(BrowserType::Second, L"res://"), L"res://" + path + path);
    EXPECT_EQ(scriptFor(BrowserType::Third, L"p://x"), L"p://x/images/Wayguard/" + path + path);
    EXPECT_EQ(scriptFor(BrowserType::Fourth, L"p://x"), L"p://x/images/Wayguard/" + path + path);
    SetEnvironmentVariableW(L"HEXPANE_INSTALLDIR", nullptr);
}

TEST_F(DomAnnotation, TellsTheScriptOfANewerBrowser)
{
    const std::tuple<BrowserType, uint32_t, bool> cases[] = {
        {BrowserType::Second, 29, false}, {BrowserType::Second, 30, true}, {BrowserType::First, 30, false}};
    for (const auto& [type, version, newer] : cases) {
        tab.Browser().traits.type = type;
        tab.Browser().traits.majorVersion = version;
        manager->Annotate(Request(), {.skipCheck = true});
        EXPECT_EQ(page->toldOfNewerBrowser, newer) << version;
    }
}

TEST_F(DomAnnotation, PostsAtOnceForAListedUrl)
{
    WriteFileBytes(TempPath(L"VLX/WGKDX.dat"), R"({"Quillo": {"Search": {"AsyncCallbackMatch": {"/Quick": ""}}}})");
    CollectRequest request = Request();
    for (const auto& [url, delay] : {std::pair{L"http://a.test/Quick?q", kPost}, {L"http://a.test/quick?q", 40}}) {
        request.url = url;
        manager->Annotate(request, {.delayed = true, .delayMs = 40, .skipCheck = true});
        EXPECT_THAT(RunCallbacks(), ElementsAre(delay));
    }
}

TEST_F(DomAnnotation, WatchesTheTopLevelPageAndPutsLostImagesBack)
{
    provider->answersAtOnce = true;
    EXPECT_FALSE(manager->GetWatchResults());
    manager->SetWatchResults(true);
    EXPECT_TRUE(manager->GetWatchResults());
    manager->Annotate(Request(), {.delayed = true, .delayMs = 100});
    EXPECT_THAT(RunCallbacks(4), ElementsAre(100, kPost, 500, 500));
    EXPECT_EQ(page->collections.size(), 1U);

    page->images.clear();
    EXPECT_THAT(RunCallbacks(2), ElementsAre(500, kPost));
    EXPECT_EQ(page->images, kSafeAndUnsafe);
    EXPECT_EQ(RunCallbacks(), std::vector(20, 500));

    manager->Annotate(Request(), {.delayed = true, .delayMs = 100, .skipCheck = true});
    page->available = false;
    EXPECT_THAT(RunCallbacks(), ElementsAre(100, kPost, 500));
}

TEST_F(DomAnnotation, AnEmptySubFrameFallsBackOnThePageOnlyWhenAskedTo)
{
    const auto frame = MakeObject<FakeSearchPage>();
    frame->urls.clear();
    CollectRequest request = Request(1, frame);
    EXPECT_EQ(manager->Annotate(request, {}), S_OK);
    EXPECT_THAT(RunCallbacks(), IsEmpty());
    EXPECT_THAT(page->collections, IsEmpty());

    request.fallback = true;
    AnnotateOutcome outcome;
    EXPECT_EQ(manager->Annotate(request, {}, &outcome), S_OK);
    EXPECT_EQ(outcome.document.Get(), page.Get());
    EXPECT_THAT(page->collections, ElementsAre(Collection{1, kPage, true}));

    page->urls.clear();
    EXPECT_EQ(manager->Annotate(request, {.skipCheck = true}), E_FAIL);
}

TEST_F(DomAnnotation, OnlyTheRetriesOfAnEmptyPageSpareItsSubFrames)
{
    const auto frame = MakeObject<FakeSearchPage>();
    page->urls.clear();
    manager->Annotate(Request(), {});
    manager->Annotate(Request(1, frame), {.keepPages = true});
    RunCallbacks();

    provider->requests.at(0).Answer();
    RunCallbacks();
    EXPECT_EQ(frame->images, kSafeAndUnsafe);
    EXPECT_THAT(provider->cancelled, IsEmpty());

    manager->Annotate(Request(), {});
    EXPECT_EQ(frame->References(), 1U) << "The sub-frame's state is still there.";
}

TEST_F(DomAnnotation, AFailureLeavesThePageReadyForAnotherAttempt)
{
    provider->result = E_ACCESSDENIED;
    EXPECT_EQ(manager->Annotate(Request(), {}), E_ACCESSDENIED);
    provider->result = S_OK;
    EXPECT_EQ(manager->Annotate(Request(), {}), S_OK);
    EXPECT_EQ(provider->requests.size(), 2U);

    EXPECT_EQ(manager->Annotate({}, {}), E_INVALIDARG);
    EXPECT_THAT(provider->cancelled, ElementsAre(2));

    const uint64_t references = page->References();
    manager->Annotate(Request(), {.delayed = true});
    manager->Uninit();
    EXPECT_EQ(manager->Annotate(Request(), {.delayed = true}), E_FAIL);
    EXPECT_EQ(page->References(), references) << "A request is still filed.";
}

TEST_F(DomAnnotation, NeedsEachOfItsServices)
{
    RefPtr<CSearchAnnotationMgr> other;
    host->SetService(IHostCallbackService::kIid, nullptr);
    EXPECT_EQ(CSearchAnnotationMgr::Create(kTab, other.Put()), E_NOINTERFACE);
    tab.SetService(IPopupHostService::kIid, nullptr);
    EXPECT_EQ(CSearchAnnotationMgr::Create(kTab, other.Put()), E_FAIL);
    tab.SetService(IBrowserService::kIid, nullptr);
    EXPECT_EQ(CSearchAnnotationMgr::Create(kTab, other.Put()), E_NOINTERFACE);
    EXPECT_FALSE(other);
    EXPECT_THAT(provider->cancelledOwners, IsEmpty());
}

TEST_F(MessageAnnotation, SpeaksJsonAndDeliversOnTheProvidersThread)
{
    Json::Value expected;
    expected["caller_thread_id"] = static_cast<int>(GetCurrentThreadId());
    expected["windowId"] = -5;
    expected["tabId"] = int{kTab};

    manager->Annotate(Request(3), {});
    Json::Value collect = expected;
    collect["callerId"] = "collectURLs";
    collect["frameid"] = 3;
    collect["siteid"] = int{kPage};
    collect["rescan"] = false;
    EXPECT_EQ(page->message.toStyledString(), collect.toStyledString());

    provider->requests.at(0).Answer();
    expected["callerId"] = "setResults";
    expected["annotateURLRatingsArray"] = ToNarrow(kSafeAndUnsafe, CodePage::Utf8);
    EXPECT_EQ(page->message.toStyledString(), expected.toStyledString());
    EXPECT_THAT(Pending(), IsEmpty());
}

TEST_F(MessageAnnotation, NeedsAFrameAndAWholeReply)
{
    CollectRequest request = Request();
    request.tries = 0;
    page->direction = nullptr;
    EXPECT_EQ(manager->Annotate(request, {}), E_FAIL);
    request.document = MakeObject<standin::Document>(L"http://search.test/");
    EXPECT_EQ(manager->Annotate(request, {}), E_INVALIDARG);
}

} // namespace
} // namespace hexpane::test
