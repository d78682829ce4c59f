#include "tests/ratings/annotation/AnnotationFixture.h"
#include "tests/ratings/pane/FakePopup.h"

namespace hexpane::test {
namespace {

using Flags = FakePopup::Flags;
using Report = standin::PopupHost::Report;
using testing::ElementsAre;

constexpr wchar_t kTopKey[] = L"0000000000000000";

// The page has a safe and an unsafe result, and the browser is in the foreground. All processes share the foreground
// window and the cursor.
class PageEventsSerial : public AnnotationFixture {
protected:
    explicit PageEventsSerial(BrowserKind kind = BrowserKind::FirstDom) : AnnotationFixture(kind)
    {
        ShowWindow(window.Get(), SW_SHOW);
        SetForegroundWindow(window.Get());
        tab.Browser().traits.frameWindow = tab.Browser().traits.contentWindow = window.Get();
        tab.Popups().makeControl = [this] { return popup = MakeObject<FakePopup>(); };
        provider->answersAtOnce = true;
        Annotate();
    }

    void Annotate()
    {
        manager->Annotate(Request(), {.skipCheck = true});
        RunCallbacks();
    }

    template <class... Arguments>
    HRESULT Raise(const wchar_t* name, const wchar_t* elementId, Arguments... arguments)
    {
        std::vector<Variant> items;
        (items.push_back(std::move(arguments)), ...);
        const Variant array = Variant::FromArray(items);
        VARIANT lent = array.Get();
        const auto element = elementId ? MakeObject<FakeElement>(elementId) : nullptr;
        return page->sink->OnPageEvent(Bstr(name).Get(), &lent, sizeof...(arguments), element.Get());
    }

    HRESULT Point(const wchar_t* id, const wchar_t* offset = L"", const wchar_t* key = kTopKey)
    {
        return Raise(L"vxQuillo", id, Variant::FromText(key), Variant::FromText(offset));
    }

    HRESULT MouseUp(const wchar_t* id, int button)
    {
        return Raise(L"VXQUILLOMOUSEUP", id, Variant::FromText(kTopKey), Variant::FromInt32(button));
    }

    const TestWindow window{{0, 50, 600, 500}};
    RefPtr<FakePopup> popup;
};

struct MessageEvents : PageEventsSerial {
    MessageEvents() : PageEventsSerial(BrowserKind::Chrome) {}
};

TEST_F(PageEventsSerial, ThePaneFollowsThePointerFromResultToResult)
{
    EXPECT_EQ(Point(L"wgresult_0"), S_OK);
    const auto first = popup;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Read("ContentArea", "state"), "neutral");

    Point(L"wgresult_0");
    EXPECT_EQ(popup, first);

    Point(L"wgresult_1");
    EXPECT_EQ(first->closedWith, Flags(0, 0));
    EXPECT_EQ(popup->Read("ContentArea", "state"), "red");
}

TEST_F(PageEventsSerial, FindsTheImageFromThePointerOrElseAsksThePage)
{
    SetCursorPos(400, 300);
    tab.Browser().traits.scale = 1.25F;
    const std::pair<const wchar_t*, RECT> cases[] = {
        {L"12,5", {385, 294, 405, 314}},     {L"-12, -5px", {385, 294, 405, 314}},
        {L"-1,5", FakeElement::kScreenRect}, {L"12,-1", FakeElement::kScreenRect},
        {L"12", FakeElement::kScreenRect},   {L"-99999999999,0", {400 - (1 << 24), 300, 420 - (1 << 24), 320}},
    };
    for (const auto& [offset, anchor] : cases) {
        manager->HideStatusPane();
        Point(L"wgresult_0", offset);
        ASSERT_TRUE(popup);
        EXPECT_EQ(Sides(popup->anchor), Sides(anchor)) << offset;
    }
}

TEST_F(PageEventsSerial, OpensOnTheOtherSideOfAPageThatReadsFromTheRight)
{
    const std::tuple<const wchar_t*, const wchar_t*, PopupSide> cases[] = {
        {L"RTLish", L"ltr", PopupSide::AboveOrBelow},
        {L"ltr", L"Rtl", PopupSide::AboveOrBelow},
        {L"", L"rtl ", PopupSide::Beside},
    };
    for (const auto& [root, script, side] : cases) {
        page->rootDirection = root;
        page->direction = script;
        manager->HideStatusPane();
        Point(L"wgresult_0");
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->side, side) << root;
    }
}

TEST_F(PageEventsSerial, IgnoresThePointerWhileAnotherWindowIsInFront)
{
    const TestWindow behind;
    tab.Browser().traits.frameWindow = behind.Get();
    EXPECT_EQ(Point(L"wgresult_0"), S_OK);
    EXPECT_FALSE(popup);
}

TEST_F(PageEventsSerial, ForgedEventsOpenNothing)
{
    const auto key = [] { return Variant::FromText(kTopKey); };
    EXPECT_EQ(page->sink->OnPageEvent(nullptr, nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(
        page->sink->OnPageEvent(Bstr(L"vxQuillo").Get(), nullptr, 2, MakeObject<FakeElement>(L"wgresult_0").Get()),
        E_INVALIDARG);
    EXPECT_EQ(Raise(L"vxQuillo", L"wgresult_0", key()), E_FAIL);
    EXPECT_EQ(Raise(L"vxQuillo", L"wgresult_0", Variant::FromInt32(0), key()), E_INVALIDARG);
    EXPECT_EQ(Point(nullptr), E_INVALIDARG);
    EXPECT_EQ(Point(L"logo_0"), E_INVALIDARG);
    for (const wchar_t* badKey : {L"", L"zz", L"0000000000000001"})
        EXPECT_EQ(Point(L"wgresult_0", L"", badKey), S_OK);
    for (const wchar_t* id : {L"wgresult_", L"wgresult_2", L"wgresult_-1", L"wgresult_4294967296"}) {
        EXPECT_EQ(Point(id), E_FAIL) << id;
        EXPECT_EQ(MouseUp(id, 1), S_OK);
    }
    EXPECT_EQ(Raise(L"vxQuilloMouseUp", L"wgresult_0", key(), Variant::FromText(L"left")), S_OK);

    EXPECT_FALSE(popup);
    EXPECT_THAT(tab.Popups().Reports(), ElementsAre());
}

TEST_F(PageEventsSerial, OnlyTheBrowsersLeftButtonOpensTheReport)
{
    const std::pair<BrowserType, int> leftButtons[] = {
        {BrowserType::First, 1}, {BrowserType::Second, 0}, {BrowserType::Third, 0}, {BrowserType::Fourth, -1}};
    for (const auto& [type, left] : leftButtons) {
        tab.Browser().traits.type = type;
        for (const int button : {0, 1, 2}) {
            const size_t before = tab.Popups().Reports().size();
            MouseUp(L"wgresult_1", button);
            EXPECT_EQ(tab.Popups().Reports().size() - before, button == left ? 1U : 0U);
        }
    }
    EXPECT_THAT(tab.Popups().Reports(), testing::Each(Report{L"http://b.example/", true, 0}));
}

TEST_F(PageEventsSerial, AScrollARightClickOrAResetClosesThePane)
{
    const std::pair<std::function<void()>, Flags> cases[] = {
        {[&] { Raise(L"vxQuilloScroll", nullptr, Variant()); }, {1, 0}},
        {[&] { MouseUp(L"wgresult_1", 2); }, {0, 0}},
        {[&] { manager->HideStatusPane(); }, {0, 0}},
        {[&] { manager->ResetPage(5); }, {0, 0}},
        {[&] { manager->Uninit(); }, {0, 0}},
    };
    for (const auto& [close, flags] : cases) {
        Point(L"wgresult_0");
        ASSERT_TRUE(popup && !popup->closedWith);
        close();
        EXPECT_EQ(popup->closedWith, flags);
    }
}

TEST_F(PageEventsSerial, OutlivesAnOwnerThatGoesWhileThePaneCloses)
{
    const std::function<void(CSearchAnnotationMgr&)> closers[] = {
        [](auto& borrowed) { borrowed.HideStatusPane(); },
        [](auto& borrowed) { borrowed.ResetPage(kTopLevelPage); },
        [](auto& borrowed) { borrowed.ResetAllPages(false); },
    };
    for (const auto& close : closers) {
        Point(L"wgresult_0");
        ASSERT_TRUE(popup && !popup->closedWith);
        popup->duringClose = [&] {
            manager->Uninit();
            page->sink.Reset();
            provider->requests.clear();
            ASSERT_GT(manager.Detach()->Release(), 0U) << "It has been destroyed in the middle of its work.";
        };
        close(*manager);

        ASSERT_EQ(CSearchAnnotationMgr::Create(kTab, manager.Put()), S_OK);
        Annotate();
    }
}

TEST_F(PageEventsSerial, ThePanesLinksReportOnTheResultThatItShows)
{
    Point(L"wgresult_1");
    Point(L"wgresult_7");
    ASSERT_TRUE(popup);
    popup->Click(L"fullreport");
    EXPECT_FALSE(popup->closedWith);
    popup->Click(L"ReportSite");
    EXPECT_EQ(popup->closedWith, Flags(1, 0));
    EXPECT_THAT(tab.Popups().Reports(),
                ElementsAre(Report{L"http://b.example/", true, 0}, Report{L"http://b.example/", false, 11}));
}

// The rated list is the page's own, and so is the result that the pane shows; what the host is asked to open has no
// password.
TEST_F(PageEventsSerial, TheHostIsGivenAResultWithoutItsPassword)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"https://u:pw@coupon-storm.example/boots", L"https://u@coupon-storm.example/boots"},
        // Near misses stay whole: an address in the query, a user name without a password.
        {L"https://h.example/search?q=bob@x.com", L"https://h.example/search?q=bob@x.com"},
        {L"https://u@h.example/x", L"https://u@h.example/x"},
    };
    for (const auto& [url, sent] : cases) {
        SCOPED_TRACE(url);
        page->urls = {url, L"http://b.example/"};
        Annotate();
        ASSERT_FALSE(provider->requests.empty());
        EXPECT_EQ(provider->requests.back().urls.front(), url);

        const size_t before = tab.Popups().Reports().size();
        MouseUp(L"wgresult_0", 1);
        Point(L"wgresult_0");
        ASSERT_TRUE(popup);
        popup->Click(L"fullreport");
        popup->Click(L"ReportSite");
        std::vector<std::wstring> opened;
        for (const Report& report : std::span(tab.Popups().Reports()).subspan(before))
            opened.push_back(report.url);
        EXPECT_THAT(opened, ElementsAre(sent, sent, sent));
    }
}

TEST_F(MessageEvents, NeedNeitherTheForegroundNorAScreenRectangle)
{
    page->direction = L"RTL";
    Annotate();
    tab.Browser().traits.type = BrowserType::Third;
    tab.Browser().traits.frameWindow = nullptr;

    Point(L"wgresult_0", L"-1,-1");
    ASSERT_TRUE(popup);
    EXPECT_EQ(Sides(popup->anchor), Sides({0, 50, 600, 50}));
    EXPECT_EQ(popup->side, PopupSide::AboveOrBelow);
}

} // namespace
} // namespace hexpane::test
