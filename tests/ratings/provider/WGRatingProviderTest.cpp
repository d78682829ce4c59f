#include "ratings/provider/WGRatingProvider.h"

#include "frame/VariantArrays.h"
#include "ratings/provider/LookupService.h"
#include "ratings/provider/LookupUrl.h"
#include "ratings/provider/VariantArray.h"
#include "standins/runtime/Profile.h"
#include "tests/ratings/RatingAnswers.h"
#include "tests/ratings/ScriptedRatingService.h"
#include "tests/support/FakeClock.h"
#include "tests/support/Signal.h"
#include "tests/support/Slots.h"

#include <gmock/gmock.h>

#include <thread>

namespace hexpane::test {
namespace {

using standin::MakeAnswer;
using testing::ElementsAre;

constexpr RatingOwnerId kOwner = 1;

class RatingProviderTest : public testing::Test {
protected:
    RatingProviderTest() { EXPECT_EQ(CWGRatingProvider::Create(provider.Put()), S_OK); }

    ~RatingProviderTest() override
    {
        if (provider)
            provider->ShutdownService();
    }

    RatingRequestId Ask(const wchar_t* url, uint64_t context = 0, RatingOwnerId owner = kOwner) const
    {
        RatingRequestId id = 0xBAD;
        EXPECT_EQ(provider->GetRatingAsync(owner, url, answers.Get(), context, context + 1, &id), S_OK);
        return id;
    }

    HRESULT AskForList(const std::vector<std::wstring>& urls, const wchar_t* text = nullptr) const
    {
        RefPtr<IStringList> list;
        CVariantArray::Create(urls, list.Put());
        RatingRequestId id = 0;
        return provider->GetRatingsAsync(kOwner, list.Get(), text, answers.Get(), 0, 0, &id);
    }

    uint64_t ReferencesToRequester() const { return answers->AddRef(), answers->Release(); }

    std::optional<ScriptedRatingService> service{std::in_place};
    RefPtr<RatingAnswers> answers = MakeObject<RatingAnswers>();
    RefPtr<ISiteRatingProvider> provider;
};

TEST_F(RatingProviderTest, AnswersLaterOnItsWorkerAndThenAtOnceFromTheCache)
{
    EXPECT_EQ(Ask(L"http://www.a.t/x", 10), 1U);
    EXPECT_EQ(answers->Count(), 0U);
    service->Rate(1, {{.site = L"a.t", .safety = L"w"}});
    const auto first = answers->WaitFor(0);
    EXPECT_EQ(std::tuple(first.result, first.context1, first.context2), std::tuple(S_OK, 10, 11));
    EXPECT_NE(first.thread, GetCurrentThreadId());
    EXPECT_EQ(provider->CancelRequest(1, kOwner), S_FALSE);

    EXPECT_EQ(Ask(L"http://shop.a.t/y"), kNoRatingRequest);
    ASSERT_EQ(answers->Count(), 2U);
    const auto second = answers->WaitFor(1);
    EXPECT_EQ(second.result, S_OK);
    EXPECT_EQ(second.thread, GetCurrentThreadId());
    EXPECT_EQ(second.At(0).safety, SafetyRating::Caution);
    EXPECT_EQ(second.At(1).status, E_INVALIDARG);
    EXPECT_TRUE(Query<IRatingCollection>(second.ratings, IRatingCollection::kAlternateIid));
    EXPECT_THAT(service->Requests(), ElementsAre(ElementsAre(L"http://www.a.t/x")));
}

TEST_F(RatingProviderTest, AListKeepsItsOrderAndEndsAfter150)
{
    Ask(L"http://cached.t/");
    service->RateLast({.site = L"cached.t"});
    answers->WaitFor(0);

    EXPECT_EQ(AskForList({}), E_FAIL);
    EXPECT_EQ(AskForList({L"http://a.t/", L"", L"http://cached.t/", L"http://b.t/"}, L"page"), S_OK);
    EXPECT_THAT(service->Requests().at(1), ElementsAre(L"page", L"http://a.t/", L"", L"http://b.t/"));
    service->Rate(2, {{.site = L"a.t"}, {}, {.site = L"b.t"}});
    const auto answer = answers->WaitFor(1);
    EXPECT_THAT((std::array{answer.At(0).site, answer.At(1).site, answer.At(2).site, answer.At(3).site}),
                ElementsAre(L"a.t", L"", L"cached.t", L"b.t"));

    EXPECT_EQ(AskForList(std::vector<std::wstring>(160, L"http://c.t/")), S_OK);
    EXPECT_EQ(service->Requests().at(2).size(), 150U);
}

TEST_F(RatingProviderTest, WithoutTheServiceItFailsAtOnceButKeepsWhatIsCached)
{
    Ask(L"http://a.t/");
    service->RateLast({.site = L"a.t", .safety = L"b"});
    answers->WaitFor(0);
    provider->ShutdownService();
    service.reset();

    EXPECT_EQ(AskForList({L"http://b.t/", L"http://a.t/"}), S_OK);
    ASSERT_EQ(answers->Count(), 2U);
    const auto answer = answers->WaitFor(1);
    EXPECT_EQ(answer.result, E_FAIL);
    EXPECT_EQ(answer.At(0).safety, SafetyRating::Untested);
    EXPECT_EQ(answer.At(1).safety, SafetyRating::Unsafe);

    service.emplace();
    EXPECT_EQ(Ask(L"http://b.t/"), 1U);
}

TEST_F(RatingProviderTest, AnAnswerWithoutAUsableIdIsAFailure)
{
    const RefPtr<IObjectBase> replies[] = {MakeAnswer(5),     MakeAnswer(5),      MakeAnswer(0),
                                           MakeTextItem(L""), MakeVariantArray(), nullptr};
    service.emplace([&](uint32_t id) { return replies[id - 1]; });

    EXPECT_EQ(Ask(L"http://first.t/", 77), 5U);
    size_t count = 0;
    for (const HRESULT expected : {E_UNEXPECTED, E_FAIL, E_FAIL, E_FAIL, E_FAIL}) {
        EXPECT_EQ(Ask(L"http://a.t/"), kNoRatingRequest);
        EXPECT_EQ(answers->WaitFor(count++).result, expected);
    }
    service->Rate(5, {{}});
    EXPECT_EQ(answers->WaitFor(count).context1, 77U);
}

TEST_F(RatingProviderTest, StrayMessagesAndCancelledRequestsReachNobody)
{
    for (const RatingOwnerId owner : {1, 2, 1, 2, 3})
        Ask(L"http://a.t/", owner, owner);
    EXPECT_EQ(provider->CancelRequestsOf(1), S_OK);
    EXPECT_EQ(provider->CancelRequestsOf(9), S_OK);
    EXPECT_EQ(provider->CancelRequest(2, 9), S_OK) << "whoever owns it";
    EXPECT_EQ(ReferencesToRequester(), 3U);

    service->Post(MakeTextItem(L"no array"));
    service->Post(MakeVariantArray());
    for (const uint32_t id : {99, 1, 2, 3, 4, 4, 5})
        service->Rate(id, {{}}, E_ABORT);
    EXPECT_EQ(answers->WaitFor(0).context1, 2U);
    EXPECT_EQ(answers->WaitFor(1).context1, 3U);
    EXPECT_EQ(answers->WaitFor(1).result, E_ABORT);
}

TEST_F(RatingProviderTest, RatingsThatOvertakeTheirIdStillCompleteTheRequest)
{
    service.emplace([&](uint32_t id) {
        service->Rate(id, {{.site = L"a.t", .lifetime = 0}});
        // Traffic that the sender has to wait behind gives the worker time to look for the request.
        for (int i = 0; i < 20; ++i)
            service->Post(MakeTextItem(L"no array"));
        return MakeAnswer(id);
    });
    for (size_t i = 0; i < 20; ++i) {
        Ask(L"http://a.t/");
        ASSERT_EQ(answers->WaitFor(i).At(0).site, L"a.t");
    }
}

TEST_F(RatingProviderTest, AnAnswerGivenAtOnceLeavesTheProviderToOtherThreads)
{
    service.reset();
    const Signal done;
    std::thread other;
    answers->onAnswer = [&] {
        other = std::thread([&] { provider->SetInstanceUrl(2, L"x"), done.Set(); });
        EXPECT_TRUE(done.Wait());
    };
    Ask(L"http://a.t/");
    other.join();
}

TEST_F(RatingProviderTest, TheLastReleaseMayComeOnTheWorker)
{
    UniqueHandle worker;
    answers->onAnswer = [&] {
        worker = UniqueHandle(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()));
        provider.Reset();
    };
    Ask(L"http://a.t/");
    service->RateLast({.site = L"a.t"});

    answers->WaitFor(0);
    EXPECT_EQ(WaitForSingleObject(worker.Get(), kPatience), WAIT_OBJECT_0);
    EXPECT_FALSE(SharedRatingCache());
    EXPECT_EQ(ReferencesToRequester(), 1U);
}

// A client of the service on its own, whose answers go to the test's requester with the request id as context 1.
class OwnClient {
public:
    explicit OwnClient(const Clock& clock = Clock::System()) : client(MakeObject<CLookupService>(clock)) {}

    ~OwnClient()
    {
        if (client)
            client->Shutdown();
    }

    void Ask(RatingAnswers& answers, const wchar_t* url = L"http://a.t/") const
    {
        const auto completions = MakeObject<Completions>();
        completions->answers = &answers;
        RefPtr<CLookup> lookup;
        CLookup::Create(lookup.Put());
        lookup->AddURL(url);
        RatingRequestId id = kNoRatingRequest;
        EXPECT_EQ(client->Lookup(lookup.Get(), completions.Get(), &id, 0), S_OK);
    }

    RefPtr<CLookupService> client;

private:
    struct Completions final : CObject<ILookupCallback> {
        HRESULT OnLookupComplete(CLookup*, RatingRequestId request, HRESULT status) override
        {
            return answers->OnRatingsComplete(nullptr, status, request, 0);
        }
        RefPtr<RatingAnswers> answers;
    };
};

TEST_F(RatingProviderTest, ARequestThatTheServiceHasLostFailsInTheEnd)
{
    FakeClock clock;
    const OwnClient own(clock);
    own.Ask(*answers);
    clock.Advance(std::chrono::milliseconds(1));
    own.Ask(*answers);
    clock.Advance(std::chrono::milliseconds(CLookupService::kReplyPatienceMs));
    own.Ask(*answers);
    service->Rate(3, {{.site = L"a.t"}});
    service->Rate(1, {{.site = L"a.t"}});
    service->Rate(2, {{.site = L"a.t"}});

    const std::pair<uint64_t, HRESULT> expected[] = {{3, S_OK}, {1, E_FAIL}, {2, S_OK}};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(std::pair(answers->WaitFor(i).context1, answers->WaitFor(i).result), expected[i]);
    own.client->Shutdown();
    EXPECT_TRUE(standin::qzStandInWaitForIdleWorkers(kPatience));
}

TEST_F(RatingProviderTest, ARequestFailsInTheEndAlsoWhenTheServiceSaysNothingMore)
{
    FakeClock clock;
    const OwnClient own(clock);
    own.Ask(*answers);
    clock.Advance(std::chrono::milliseconds(CLookupService::kReplyPatienceMs + 1));
    EXPECT_EQ(answers->WaitFor(0).result, E_FAIL);
    EXPECT_EQ(answers->WaitFor(0).context1, 1U);
}

TEST_F(RatingProviderTest, ReleasingItDropsRequestsWithoutAnswering)
{
    for (const bool shutDownFirst : {true, false}) {
        SCOPED_TRACE(shutDownFirst ? "shut down first" : "only released");
        provider.Reset();
        EXPECT_TRUE(standin::qzStandInWaitForIdleWorkers(kPatience));
        const uint32_t objects = ModuleObjectCount::Get();
        ASSERT_EQ(CWGRatingProvider::Create(provider.Put()), S_OK);

        Ask(L"http://a.t/");
        Ask(L"http://b.t/");
        if (shutDownFirst)
            EXPECT_EQ(CallSlot<HRESULT>(provider.Get(), 18), S_OK);
        provider.Reset();
        EXPECT_EQ(ReferencesToRequester(), 1U);
        service->RateLast({.site = L"b.t"});
        EXPECT_TRUE(standin::qzStandInWaitForIdleWorkers(kPatience));
        EXPECT_EQ(answers->Count(), 0U);
        EXPECT_EQ(ModuleObjectCount::Get(), objects) << "the provider, its client or a request is left";
    }
}

// The slot's cache: made by the first client, then shared by one made later; or made by each of two clients.
TEST_F(RatingProviderTest, TheEndOfAnOlderClientLeavesTheCacheOfANewerOne)
{
    // Each asks for a site of its own, which the cache cannot answer yet.
    const auto rated = [&](const OwnClient& own, const wchar_t* url, const wchar_t* site) {
        const size_t before = answers->Count();
        own.Ask(*answers, url);
        service->RateLast({.site = site});
        answers->WaitFor(before);
    };
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "one each");
        ASSERT_FALSE(SharedRatingCache());
        std::optional<OwnClient> older(std::in_place);
        std::optional<OwnClient> newer;
        if (!shared)
            newer.emplace();
        rated(*older, L"http://old.t/", L"old.t");
        if (shared)
            newer.emplace();
        else
            rated(*newer, L"http://new.t/", L"new.t");
        const auto cache = SharedRatingCache();
        ASSERT_TRUE(cache);

        older.reset();
        EXPECT_TRUE(standin::qzStandInWaitForIdleWorkers(kPatience));
        EXPECT_EQ(SharedRatingCache(), cache);
        newer.reset();
        EXPECT_TRUE(standin::qzStandInWaitForIdleWorkers(kPatience));
        EXPECT_FALSE(SharedRatingCache());
    }
}

TEST_F(RatingProviderTest, RefusesBadArgumentsAndWhatItCannotDo)
{
    RatingRequestId id = 9;
    EXPECT_EQ(provider->GetRatingAsync(kInvalidRatingOwner, L"x", answers.Get(), 0, 0, &id), E_INVALIDARG);
    EXPECT_EQ(id, kNoRatingRequest);
    EXPECT_EQ(provider->GetRatingAsync(kOwner, L"x", nullptr, 0, 0, &id), E_INVALIDARG);
    EXPECT_EQ(provider->GetRatingAsync(kOwner, nullptr, answers.Get(), 0, 0, &id), E_INVALIDARG);
    EXPECT_EQ(provider->GetRatingsAsync(kOwner, nullptr, nullptr, answers.Get(), 0, 0, &id), E_INVALIDARG);
    EXPECT_EQ(provider->CancelRequest(1, kInvalidRatingOwner), E_INVALIDARG);
    EXPECT_EQ(provider->CancelRequestsOf(kInvalidRatingOwner), E_INVALIDARG);
    EXPECT_EQ(provider->QueryServiceValue(nullptr, nullptr), E_INVALIDARG);

    const auto rateNow = [&] {
        return provider->GetRating(L"x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    EXPECT_EQ(rateNow(), E_UNEXPECTED);
    EXPECT_EQ(provider->QueryServiceValue(L"x", nullptr), E_NOTIMPL);

    CallSlot<HRESULT>(provider.Get(), 22); // Uninit
    EXPECT_EQ(rateNow(), E_FAIL);
    EXPECT_EQ(provider->GetRatingAsync(kOwner, L"x", answers.Get(), 0, 0, &id), E_FAIL);
    EXPECT_EQ(provider->ShutdownService(), E_FAIL);
    EXPECT_EQ(answers->Count(), 0U);

    EXPECT_EQ(CallSlot<HRESULT>(provider.Get(), 23), S_OK); // Init
    EXPECT_EQ(Ask(L"x"), 1U);
}

TEST_F(RatingProviderTest, KeepsTwoTextsForEachOwner)
{
    Bstr text;
    EXPECT_EQ(provider->GetInstanceUrl(1, text.Put()), S_FALSE);
    EXPECT_EQ(provider->SetInstanceUrl(kInvalidRatingOwner, L"x"), E_INVALIDARG);

    CallSlot<HRESULT>(provider.Get(), 7, RatingOwnerId{1}, L"site");
    EXPECT_EQ(provider->GetInstanceUrl(1, text.Put()), S_OK);
    EXPECT_TRUE(text.IsNull());
    CallSlot<HRESULT>(provider.Get(), 9, RatingOwnerId{1}, L"url");
    provider->SetInstanceUrl(2, L"another");
    provider->Uninit();
    EXPECT_EQ(TextOf(*provider, &ISiteRatingProvider::GetInstanceText, 1), L"site");
    EXPECT_EQ(TextOf(*provider, &ISiteRatingProvider::GetInstanceUrl, 1), L"url");
}

} // namespace
} // namespace hexpane::test
