// Site ratings through the built Hexpane.dll, with the rating service in a process of its own.

#include "frame/OutParameter.h"
#include "frame/SettingsKeys.h"
#include "standins/host/core/LoadedModule.h"
#include "standins/runtime/Profile.h"
#include "tests/ratings/RatingAnswers.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Signal.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

#include <thread>

namespace hexpane::test {
namespace {

using standin::Frame;
using standin::StatusRecord;
using standin::Tab;
using testing::ElementsAre;
using testing::StartsWith;

// What the service answers for each site. The tests rely on details here: the brands are out of
// order, only phish.test has a phishing threat, and a lifetime of 0 keeps safe.test out of the
// cache, so that each visit asks the service again.
constexpr char kRatings[] = R"([
    {"site": "shop.test", "safety": "w", "business": "g", "threats": {"computer": 1, "identity": 2, "annoy": 3},
     "shop": {"count": 4, "flags": 5, "brands": ["Zinnia", "aster"]}},
    {"site": "safe.test", "safety": "g", "lifetime": 0},
    {"site": "phish.test", "safety": "b", "threats": {"phishing": 1}},
    {"site": "forms.test", "safety": "g", "forms": {"protect": "y", "fields": "2,7", "scores": [30, 60]}},
    {"site": "late.test", "safety": "b", "forms": {"protect": "y", "fields": "*"}, "fault": "late", "lifetime": 0},
    {"site": "no-array.test", "safety": "b", "fault": "no array"},
    {"site": "no-ratings.test", "safety": "b", "fault": "no ratings"},
    {"site": "garbled.test", "safety": "b", "fault": "garbled"}
])";

constexpr RatingOwnerId kOtherModule = 1000;
// The fourth value is 1 once the answer is there. A page whose rating is still out has {1, 4, 50,
// 0, {}} instead, so a test can tell "unrated" from "not answered yet".
const StatusRecord kUnrated{1, 4, 50, 1, {}};
const StatusRecord kSafe{1, 4, 100, 1, 0};

struct UrlList final : CObject<IStringList> {
    HRESULT GetAt(uint32_t index, BSTR* text) override { return CopyToBstr(urls.at(index), text); }
    HRESULT GetCount(uint32_t* count) override { return CopyOut(static_cast<uint32_t>(urls.size()), count); }

    std::vector<std::wstring> urls;
};

// The settings have to be installed before the module is loaded, and the fixture loads it in a
// member initialiser, so both steps are done in one call.
RefPtr<standin::Host> InstalledHost()
{
    auto host = MakeObject<standin::Host>();
    host->Settings().Install();
    return host;
}

// The order of the members matters: the module is loaded into the finished host, and the tab
// belongs to the module. The service starts empty, so that a test decides when, or whether, there
// is one. The destructor unloads the module while the host and any running service still exist.
class RatingsTest : public testing::Test {
protected:
    RatingsTest() { WriteFileBytes(TempPath(L"ratings.json"), kRatings); }
    ~RatingsTest() override { EXPECT_EQ(module.Unload(), 0U) << "The module has objects left."; }

    void StartService()
    {
        service.emplace(L"RatingService.exe", L"--log \"" + TempPath(L"ratings.json") + L'"');
        // The service prints this line when it can take requests. A page opened earlier could be
        // answered as unrated.
        ASSERT_EQ(service->ReadLine(), "ready");
    }

    static Frame Open(Tab& where, const std::wstring& url)
    {
        where.Statuses().ClearHistory();
        Frame page = Frame::Top(url);
        where.Navigate(page);
        return page;
    }

    // The safety status, once both statuses have their answer.
    static std::optional<StatusRecord> RatingOf(Tab& where)
    {
        where.Statuses().WaitForFlagged(StatusType::Business, StatusSource::BusinessRating);
        // No time is allowed here, because the safety status has to be present by the time the
        // business status is flagged.
        return where.Statuses().WaitForFlagged(StatusType::Safety, StatusSource::SafetyRating, 0);
    }

    std::optional<StatusRecord> Visit(const std::wstring& url) { return Open(tab, url), RatingOf(tab); }

    // With 0 this only looks at what has already arrived, which is how the tests check that
    // protection is absent.
    std::optional<StatusRecord> Protection(DWORD milliseconds = kPatience) const
    {
        return tab.Statuses().WaitForFlagged(StatusType::Safety, StatusSource::FormProtection, milliseconds);
    }

    // Call this only after such a status has arrived, since the latest one is used without a
    // check.
    template <class Interface>
    RefPtr<Interface> Detail(StatusType type, StatusSource source) const
    {
        RefPtr<IStatusDetail> detail;
        tab.Statuses().Latest(type, source)->GetDetail(detail.Put());
        return Query<Interface>(detail);
    }

    std::optional<ChildProcess> service;
    const RefPtr<standin::Host> host = InstalledHost();
    standin::LoadedModule module{*host};
    Tab& tab = module.OpenTab(1);
};

TEST_F(RatingsTest, APageGetsBothStatusesAndASecondVisitComesFromTheCache)
{
    StartService();
    // Both addresses belong to the site shop.test, so the second is answered without the service.
    // The log proves it below: the line after the basket page is already that of safe.test.
    for (const wchar_t* url : {L"https://www.shop.test/basket", L"http://shop.test/"}) {
        EXPECT_EQ(Visit(url), (StatusRecord{1, 4, 500, 1, 0}));
        EXPECT_THAT(tab.Statuses().History(StatusType::Business, StatusSource::BusinessRating),
                    testing::IsSupersetOf({StatusRecord{4, 1, 50, 0, {}}, StatusRecord{4, 1, 100, 1, 0}}));

        const auto threats = Detail<IThreatInfo>(StatusType::Safety, StatusSource::SafetyRating);
        EXPECT_EQ(TextOf(*threats, &IThreatInfo::GetSite), L"shop.test");
        EXPECT_EQ(NumberOf(*threats, &IThreatInfo::GetIdentityCount), 2U);
        RefPtr<IStringList> brands;
        Detail<IShoppingInfo>(StatusType::Business, StatusSource::BusinessRating)->GetBrands(brands.Put());
        // The order ignores case. By character code "Zinnia" would come first, as 'Z' is 90 and
        // 'a' is 97.
        EXPECT_THAT(TextsOf(*brands), ElementsAre(L"aster", L"Zinnia"));
    }

    Visit(L"http://safe.test/");
    EXPECT_EQ(service->ReadLine(), "1 https://www.shop.test/basket");
    EXPECT_EQ(service->ReadLine(), "1 http://safe.test/");
}

TEST_F(RatingsTest, AnotherModuleGets150RatingsInOrderAndCanCancel)
{
    StartService();
    const auto provider = host->Service<ISiteRatingProvider>();
    const auto answers = MakeObject<RatingAnswers>();
    RatingRequestId request = kNoRatingRequest;
    // The service holds this answer back until it is asked about another site, so the request is
    // certainly still out when it is cancelled.
    ASSERT_EQ(provider->GetRatingAsync(kOtherModule, L"http://late.test/", answers.Get(), 1, 0, &request), S_OK);
    EXPECT_EQ(provider->CancelRequest(request, kOtherModule), S_OK);

    const auto list = MakeObject<UrlList>();
    // Indices 0, 7, 14 and so on up to 147 give shop.test, which is 22 of the 150 entries. Each
    // duplicate must keep its own place in the answer. The other sites are unknown to the service
    // and come back as untested.
    const auto siteAt = [](uint32_t i) { return i % 7 == 0 ? L"shop.test" : L"site" + std::to_wstring(i) + L".test"; };
    for (uint32_t i = 0; i < 150; ++i)
        list->urls.push_back(L"http://" + siteAt(i) + L"/");
    ASSERT_EQ(provider->GetRatingsAsync(kOtherModule, list.Get(), L"list", answers.Get(), 2, 0, &request), S_OK);

    // The service has sent the cancelled ratings first.
    const auto answer = answers->WaitFor(0);
    // Context 2 belongs to the list. A 1 would mean that the cancelled request had still been
    // delivered.
    ASSERT_EQ(answer.context1, 2U);
    ASSERT_EQ(NumberOf(*answer.ratings, &IRatingCollection::GetCount), 150U);
    for (uint32_t i = 0; i < 150; ++i) {
        EXPECT_EQ(answer.At(i).site, siteAt(i));
        EXPECT_EQ(answer.At(i).safety, i % 7 == 0 ? SafetyRating::Caution : SafetyRating::Untested);
    }
}

TEST_F(RatingsTest, FormsAreProtectedWhicheverComesFirst)
{
    StartService();
    Visit(L"http://forms.test/");
    tab.ReportForms({{1, 2}, {7}});
    EXPECT_EQ(Protection(), (StatusRecord{1, 16, 600, 1, 0x42}));
    EXPECT_EQ(TextOf(*Detail<IPIIStatusDetail>(StatusType::Safety, StatusSource::FormProtection),
                     &IPIIStatusDetail::GetFieldList),
              L"2,7");

    // Now the forms come first. The rating is held back, so there can be no protection until the
    // visit in the second tab makes the service release it.
    Open(tab, L"http://late.test/");
    tab.ReportForms({{1}});
    EXPECT_FALSE(Protection(0));
    Open(module.OpenTab(2), L"http://safe.test/");
    EXPECT_EQ(Protection(), (StatusRecord{1, 16, 600, 1, 0}));
}

TEST_F(RatingsTest, FormProtectionFollowsASettingThatAnotherProcessChanges)
{
    StartService();
    Visit(L"http://forms.test/");

    for (const bool enabled : {true, false, true}) {
        // The stand-in store lies in the registry.
        ChildProcess writer(L"C:\\windows\\system32\\reg.exe",
                            L"add \"HKCU\\" + standin::ProfileRegistryKey() + L"\\Settings\\" + kFormProtectionKey +
                                L"\" /v Enabled /t REG_DWORD /f /d " + std::to_wstring(enabled));
        // An exit code of 0 means that the value is written, not that the module has seen it,
        // hence the polling below.
        ASSERT_EQ(writer.Finish(), 0U);

        // Nothing tells when the module has heard of it. The rating is cached, so each try ends on this thread.
        const auto protects = [&] {
            // Opening the page again clears the history, so a protection status from the previous
            // try cannot count for this one.
            Open(tab, L"http://forms.test/");
            tab.ReportForms({{2}});
            return Protection(0).has_value();
        };
        const uint64_t deadline = GetTickCount64() + kPatience;
        while (protects() != enabled)
            ASSERT_LT(GetTickCount64(), deadline);
    }
}

TEST_F(RatingsTest, PagesStayUnratedWhileTheServiceIsAbsentOrKilled)
{
    EXPECT_EQ(Visit(L"http://safe.test/"), kUnrated);
    StartService();
    Open(tab, L"http://late.test/");
    // Once the service has logged the request, it is surely out when the service goes away.
    EXPECT_EQ(service->ReadLine(), "1 http://late.test/");

    service.reset();
    // Losing the service does not answer the page: it keeps its pending status, while the next
    // visit is answered as unrated at once.
    EXPECT_THAT(tab.Statuses().History(StatusType::Safety, StatusSource::SafetyRating),
                ElementsAre(StatusRecord{1, 4, 50, 0, {}}));
    EXPECT_EQ(Visit(L"http://safe.test/"), kUnrated);

    // The request that was lost had the old service's first id, and this one has the new service's.
    StartService();
    EXPECT_EQ(Visit(L"http://safe.test/"), kSafe);
    // This rating is still held back when the fixture unloads the module, which must leave no
    // objects even so.
    Open(tab, L"http://late.test/");
}

TEST_F(RatingsTest, MalformedRepliesLeavePagesUnrated)
{
    StartService();
    EXPECT_EQ(Visit(L"http://no-ratings.test/"), kUnrated);
    EXPECT_EQ(Visit(L"http://garbled.test/"), kUnrated);

    // This page gets no answer at all. The visit in the other tab comes after it, so once that one
    // is rated, the bad reply has had its turn and no further wait is needed.
    Open(tab, L"http://no-array.test/");
    Tab& other = module.OpenTab(2);
    Open(other, L"http://safe.test/");
    EXPECT_EQ(RatingOf(other), kSafe);
    EXPECT_FALSE(tab.Statuses().WaitForFlagged(StatusType::Safety, StatusSource::SafetyRating, 0));
}

TEST_F(RatingsTest, TabsOnThreadsOfTheirOwnEachGetTheirOwnRatings)
{
    StartService();
    // The threads use the fixture's module, and the vector joins them at the end of the test body,
    // before the destructor unloads it.
    std::vector<std::jthread> browsers;
    for (InstanceId id = 10; id < 14; ++id) {
        browsers.emplace_back([this, id] {
            Tab& own = module.OpenTab(id);
            for (int i = 0; i < 10; ++i) {
                // One of the two is cached, so answers given at once meet answers on the worker.
                Open(own, L"http://shop.test/");
                Open(own, L"http://safe.test/");
                EXPECT_TRUE(own.Statuses().WaitFor([](const StatusRecord& status) { return status == kSafe; }));
            }
            // The tab is closed without waiting, so its last answer may arrive when the tab is
            // already gone.
            Open(own, L"http://safe.test/");
            module.CloseTab(id);
        });
    }
}

// The lookup server needs port 443.
using RatingsSerialTest = RatingsTest;

TEST_F(RatingsSerialTest, PhishingThreatsMakeTheEngineAskTheLookupServer)
{
    StartService();
    ChildProcess server(L"LookupServer.exe");
    ASSERT_EQ(server.ReadLine(), "ready");

    // The order carries the proof: shop.test has threats too, but none of phishing. Had it caused
    // a lookup, that would be the first line read below.
    for (const wchar_t* url : {L"http://shop.test/", L"http://phish.test/"}) {
        const Frame page = Open(tab, url);
        RatingOf(tab);
        tab.DocumentComplete(page);
        tab.AnalysisDone(url);
    }
    EXPECT_THAT(server.ReadLine().value_or(""), StartsWith("lookup http://phish.test/"));
}

TEST(RatingServiceTest, ServesTheSamplesAndRefusesAFileThatItCannotUse)
{
    ChildProcess samples(L"RatingService.exe");
    EXPECT_EQ(samples.ReadLine(), "ready");
    EXPECT_EQ(samples.Finish(), 0U);

    // A threat count has to be a number, so the text "many" makes the service exit with 1 instead
    // of starting to serve.
    WriteFileBytes(TempPath(L"bad.json"), R"([{"site": "a.test", "threats": {"annoy": "many"}}])");
    EXPECT_EQ(ChildProcess(L"RatingService.exe", L'"' + TempPath(L"bad.json") + L'"').Finish(), 1U);
}

} // namespace
} // namespace hexpane::test
