#include "ratings/instance/PIIHelper.h"

#include "tests/ratings/instance/InstanceFixture.h"
#include "tests/support/Signal.h"
#include "tests/support/Slots.h"

namespace hexpane::test {
namespace {

using standin::StatusRecord;
using testing::ElementsAre;
using FormTexts = std::array<std::wstring, 6>;

const StatusRecord kUnprotected{1, 16, 50, 0, {}};

class FormProtectionTest : public testing::Test, public HostWithTab {
protected:
    FormProtectionTest() { EXPECT_EQ(helper->Init(kTab), S_OK); }
    ~FormProtectionTest() override { helper->Uninit(); }

    HRESULT Begin(const std::wstring& url = L"http://a.t/")
    {
        tab.Browser().SetDocument(MakeObject<standin::Document>(url, L"page text"));
        tab.Statuses().ClearHistory();
        return helper->OnBeginNavigation(MakeObject<standin::PageEvent<IBeginNavigationEvent>>(url).Get());
    }

    void Rate(const FormTexts& texts, PageNumber page = 0) const
    {
        helper->OnRatingResult(CollectionOf({.site = L"a.t", .formTexts = texts}).Get(), page);
    }

    RefPtr<IPIIStatusDetail> Detail() const
    {
        RefPtr<IStatusDetail> detail;
        tab.Statuses().Latest(StatusType::Safety, StatusSource::FormProtection)->GetDetail(detail.Put());
        return Query<IPIIStatusDetail>(detail);
    }

    // Empty while the page is not protected.
    std::wstring Fields() const { return Detail() ? TextOf(*Detail(), &IPIIStatusDetail::GetFieldList) : L""; }

    const RefPtr<PIIHelper> helper = MakeObject<PIIHelper>();
};

TEST_F(FormProtectionTest, TheRatingChoosesFieldsLevelAndScoreBitsInEitherOrder)
{
    const struct {
        FormTexts texts;
        const wchar_t* url;
        const wchar_t* fields;
        uint32_t level = 0, id = 0;
    } cases[] = {
        {{L"y", L"*"}, L"https://a.t/", L"1,3,9,12", 600},
        {{L"y", L"*", L"h"}, L"https://a.t/", L"1,3,9,12", 100},
        {{L"y", L"*", L"h"}, L"http://a.t/?https://", L"1,3,9,12", 600},
        {{L"y", L"12", L"dc"}, L"https://a.t/", L"12", 600},
        {{L"s", L"12", L"?"}, L"http://a.t/", L"12", 100},
        {{L"y", L"3, 9,,x,0,4,3"}, L"http://a.t/", L"3,9", 600},
        {{L"y", L"1", L"", L"", L"24", L"75"}, L"http://a.t/", L"1", 600, 0x81},
        {{L"y", L"1", L"", L"", L" 25x", L"0"}, L"http://a.t/", L"1", 600, 0x12},
        {{L"y", L"1", L"", L"", L"99", L"x"}, L"http://a.t/", L"1", 600, 0x08},
        {{L"y", L"1", L"", L"", L"100", L"-1"}, L"http://a.t/", L"1", 600, 0},
        {{L"y", L"4,5"}, L"http://a.t/", L""},
        {{L"y", L""}, L"http://a.t/", L""},
        {{L"Y", L"*"}, L"http://a.t/", L""},
        {{L"n", L"*"}, L"http://a.t/", L""},
        {{L"unknown", L"*"}, L"http://a.t/", L""},
    };
    for (const auto& expected : cases) {
        for (const bool formsFirst : {false, true}) {
            SCOPED_TRACE(&expected - cases);
            Begin(expected.url);
            if (!formsFirst)
                Rate(expected.texts);
            tab.ReportForms({{12, 3}, {}, {9, 1, 3}});
            if (formsFirst)
                Rate(expected.texts);

            std::vector history{kUnprotected};
            if (expected.level != 0)
                history.push_back({1, 16, expected.level, 1, expected.id});
            EXPECT_EQ(tab.Statuses().History(), history);
            EXPECT_EQ(Fields(), expected.fields);
        }
    }
}

TEST_F(FormProtectionTest, TheDetailDescribesThePage)
{
    Begin(L"https://a.t/login");
    tab.ReportForms({{2}});
    Rate({L"y", L"*", L"h", L"detail"});

    const auto detail = Detail();
    size_t slot = 5;
    for (const wchar_t* expected : {L"2", L"detail", L"https://a.t/login", L"a.t", L"page text"}) {
        Bstr text;
        CallSlot<HRESULT>(detail.Get(), slot++, text.Put());
        EXPECT_EQ(text.View(), expected);
    }
    for (const uint8_t expected : std::array<uint8_t, 2>{1, 0}) {
        uint8_t flag = 9;
        CallSlot<HRESULT>(detail.Get(), slot++, &flag);
        EXPECT_EQ(flag, expected);
    }
}

TEST_F(FormProtectionTest, TheDetailNamesThePageWithoutItsPassword)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"https://u:pw@a.t/login", L"https://u@a.t/login"},
        // Near misses stay whole: an address in the query, a user name without a password.
        {L"https://a.t/login?to=bob@x.com", L"https://a.t/login?to=bob@x.com"},
        {L"https://u@a.t/login", L"https://u@a.t/login"},
    };
    for (const auto& [url, named] : cases) {
        SCOPED_TRACE(url);
        Begin(url);
        tab.ReportForms({{2}});
        Rate({L"y", L"*"});
        ASSERT_TRUE(Detail());
        EXPECT_EQ(TextOf(*Detail(), &IPIIStatusDetail::GetDocumentUrl), named);
    }
}

TEST_F(FormProtectionTest, OnlyNewFieldsArePublishedAgain)
{
    Begin();
    Rate({L"y", L"*"});
    tab.ReportForms({{2}});
    tab.ReportForms({{2}, {2}});
    EXPECT_EQ(tab.Statuses().History().size(), 2U);
    tab.ReportForms({{1}});
    EXPECT_EQ(Fields(), L"1,2");
}

TEST_F(FormProtectionTest, APageThatIsLeftWhileTheBrowserIsAskedIsNotPublished)
{
    struct LeftMeanwhile final : standin::Document {
        using Document::Document;
        HRESULT GetPageText(BSTR* text) override { return leave(), Document::GetPageText(text); }
        std::function<void()> leave;
    };
    Begin();
    const auto document = MakeObject<LeftMeanwhile>(L"http://a.t/");
    document->leave = [&] { Begin(L"http://b.t/"); };
    tab.Browser().SetDocument(document);

    tab.ReportForms({{1}});
    Rate({L"y", L"*"});
    EXPECT_THAT(tab.Statuses().History(), ElementsAre(kUnprotected));
}

TEST_F(FormProtectionTest, OnlyTheValue1SwitchesItOnAndWhatCameMeanwhileIsLost)
{
    for (const uint32_t value : {0, 2}) {
        host->Settings().SetDword(kFormProtectionKey, kEnabledValue, value);
        helper->OnSettingsChanged(nullptr);
        Begin();
        tab.ReportForms({{1}});
        Rate({L"y", L"*"});

        host->Settings().SetDword(kFormProtectionKey, kEnabledValue, 1);
        helper->OnSettingsChanged(nullptr);
        Rate({L"y", L"*"});
        EXPECT_THAT(tab.Statuses().History(), ElementsAre(kUnprotected));
        tab.ReportForms({{2}});
        EXPECT_EQ(Fields(), L"2");
    }
}

TEST_F(FormProtectionTest, AfterUninitItHearsAndSaysNothing)
{
    Begin();
    tab.ReportForms({{1}});
    helper->Uninit();

    EXPECT_TRUE(host->Helper().FormSinks(kTab).empty());
    Rate({L"y", L"*"});
    EXPECT_THAT(tab.Statuses().History(), ElementsAre(kUnprotected));
    EXPECT_EQ(Begin(), E_FAIL);
}

// A store without keys, whose registration takes as long as the test likes.
struct SlowStore final : CObject<ISettingsManager> {
    HRESULT RegisterChangeNotification(const wchar_t*, uint32_t, uint32_t, ISettingsChangeCallback*, uint32_t,
                                       uint32_t* cookie) override
    {
        thread = UniqueHandle(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()));
        entered.Set();
        proceed.Wait();
        return CopyOut(42, cookie);
    }

    HRESULT UnregisterChangeNotification(uint32_t cookie) override { return unregistered.push_back(cookie), kOk; }

    HRESULT CreateKey(const wchar_t*, ISettingsKey**) override { return E_FAIL; }
    HRESULT OpenKey(const wchar_t*, ISettingsKey**) override { return ++reads, E_FAIL; }
    HRESULT OpenEnumerator(const wchar_t*, ISettingsEnumerator**) override { return E_FAIL; }
    HRESULT CreateUserKey(const wchar_t*, const wchar_t*, ISettingsKey**) override { return E_FAIL; }
    HRESULT OpenUserKey(const wchar_t*, const wchar_t*, ISettingsKey**) override { return E_FAIL; }
    HRESULT CreateUserStore(const wchar_t*) override { return E_FAIL; }
    HRESULT OpenUserStore(const wchar_t*) override { return E_FAIL; }
    HRESULT Commit(ISettingsKey*, uint32_t) override { return E_FAIL; }
    HRESULT DeleteKey(const wchar_t*, uint32_t) override { return E_FAIL; }

    Signal entered;
    Signal proceed;
    UniqueHandle thread;
    int reads = 0;
    std::vector<uint32_t> unregistered;
};

TEST(FormProtectionWatchTest, TheRegistrationIsTakenBackOnceHoweverSlowItWas)
{
    const HostWithTab world;
    for (const bool slow : {false, true}) {
        const auto store = MakeObject<SlowStore>();
        auto helper = MakeObject<PIIHelper>(MakeObject<CSettingsWriter>(store));
        helper->Init(HostWithTab::kTab);
        ASSERT_TRUE(store->entered.Wait());
        if (slow) {
            helper->Uninit();
            helper.Reset();
        }

        store->proceed.Set();
        ASSERT_EQ(WaitForSingleObject(store->thread.Get(), kPatience), WAIT_OBJECT_0);
        if (!slow) {
            EXPECT_EQ(store->reads, 2) << "the switch may have changed before the registration";
            EXPECT_TRUE(store->unregistered.empty());
            helper->Uninit();
        }
        EXPECT_THAT(store->unregistered, ElementsAre(42));
    }
}

} // namespace
} // namespace hexpane::test
