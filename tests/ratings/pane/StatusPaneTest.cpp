#include "frame/HostAccess.h"
#include "ratings/pane/StatusPanePopupWindow.h"
#include "ratings/provider/ShoppingInfo.h"
#include "ratings/provider/ThreatInfo.h"
#include "ratings/provider/VariantArray.h"
#include "standins/host/core/Host.h"
#include "tests/ratings/pane/FakePopup.h"
#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using Flags = FakePopup::Flags;
using testing::ElementsAre;
using enum PaneState;

constexpr char kHidden[] = "display: none";

struct Listener final : IStatusPaneListener {
    void OnStatusPaneClosed() override { ++closings; }
    bool AllowsStateHint() override { return true; }

    // The command is recorded before the decision, so "Stay" appears in the list too. For other
    // ids the caller's value of close is left as it came.
    void OnStatusPaneCommand(const wchar_t* id, PaneState state, bool& close) override
    {
        commands.emplace_back(id, state);
        if (id == std::wstring_view(L"Stay"))
            close = false;
    }

    int closings = 0;
    std::vector<std::pair<std::wstring, PaneState>> commands;
};

struct Key final : CObject<IPopupKeyEvent> {
    Key(uint32_t keyCode, bool withFlag) : code(keyCode), flag(withFlag) {}
    uint32_t QueryKeyFlag() override { return flag; }
    uint32_t IsKeyEvent() override { return 1; }
    uint32_t GetKeyCode() override { return code; }

    uint32_t code;
    bool flag;
};

// Builds a string list. An empty one also serves as an arbitrary object where a service merely has
// to exist.
RefPtr<IStringList> Names(const std::vector<std::wstring>& names)
{
    RefPtr<IStringList> list;
    CVariantArray::Create(names, list.Put());
    return list;
}

// The computer count is the largest 32-bit number, so that adding the 3 of annoy gives a total
// that needs 64 bits.
RefPtr<IThreatInfo> Threats(std::wstring_view site = L"site.example")
{
    ThreatCounts counts;
    counts.computer = 0xFFFFFFFF;
    counts.annoy = 3;
    return MakeObject<CThreatInfo>(site, counts);
}

class StatusPane : public testing::Test {
protected:
    StatusPane()
    {
        AcquireProcessHost(host.Get());
        host->SetService(ISiteRatingProvider::kIid, Names({}).Get()); // only its presence counts
        tab.Browser().traits.frameWindow = frame.Get();
        tab.Browser().traits.contentWindow = content.Get();
        // Each Show makes a new control and replaces popup. A test that still needs the previous
        // control has to copy the pointer first.
        tab.Popups().makeControl = [this] { return popup = MakeObject<FakePopup>(); };
        tab.Popups().GetResourceModule(IPopupHostService::kBrandingModule, &branding);
    }

    ~StatusPane() override
    {
        // A test may have dropped the pane itself, hence the check. Releasing the pane can still
        // call the listener, so it happens here, while the listener and the host are alive, and
        // before the host is withdrawn from the process.
        if (pane)
            pane->Close(0, 0);
        pane.Reset();
        ReleaseProcessHost();
    }

    void Show(PaneState state, const RefPtr<IThreatInfo>& threats = Threats(), ShoppingValues shop = {})
    {
        // A pane that the test made itself is kept, along with the module it was initialised with.
        if (!pane) {
            pane = MakeObject<CStatusPanePopupWindow>();
            pane->InitStates(branding);
        }
        pane->SetState(state, threats.Get(), MakeObject<CShoppingInfo>(L"", std::move(shop)).Get());
        // The assertion leaves only this function when it fails; the calling test goes on.
        ASSERT_EQ(pane->Show(branding, &tab.Popups(), &tab.Browser(), anchor, PopupSide::Beside), S_OK);
        pane->SetListener(&listener);
        pane->Refresh();
    }

    // The branding module's text as the pane should write it; "-" for 0.
    std::string Text(unsigned id) const
    {
        std::string text = id ? ToNarrow(FindResourceString(branding, id), CodePage::Utf8) : "-";
        // An empty resource text would match an element that the pane left empty, so a missing id
        // is reported here.
        EXPECT_NE(text, "") << "There is no text " << id;
        // Only the first line break is replaced; a text with two would keep the second as it is.
        if (const size_t lineEnd = text.find('\n'); lineEnd != std::string::npos)
            text.replace(lineEnd, 1, "<br>");
        return text;
    }

    // The last argument is what the handled flag holds before the call, so a test can pretend that
    // someone else has already dealt with the key.
    HRESULT Press(uint32_t code, bool flag = true, uint8_t handled = 0)
    {
        return pane->OnKey(nullptr, MakeObject<Key>(code, flag).Get(), &handled);
    }

    const TestWindow frame{{50, 40, 950, 740}};
    const TestWindow content{{60, 140, 940, 730}};
    // The host has to be declared before the tab, which is a reference obtained from it; members
    // are initialised in the order of their declaration.
    const RefPtr<standin::Host> host = MakeObject<standin::Host>();
    standin::Tab& tab = host->OpenTab(1);
    HMODULE branding = nullptr;
    RECT anchor{200, 300, 220, 320};
    Listener listener;
    RefPtr<FakePopup> popup;
    RefPtr<CStatusPanePopupWindow> pane;
};

TEST_F(StatusPane, TakesItsTextsFromTheBrandingModuleWhenTheHostOffersNone)
{
    pane = MakeObject<CStatusPanePopupWindow>();
    // Show finds this pane and does not initialise it again. The branding module therefore reaches
    // it only through the call that opens the popup, and the texts must still appear.
    pane->InitStates(nullptr);
    Show(PaneState::SafeUnrated);
    EXPECT_EQ(popup->Read("Caption"), Text(5062));
    EXPECT_EQ(popup->Read("RatingText"), Text(5063));
    EXPECT_EQ(popup->Read("StatusPaneDesc"), Text(5099));
}

TEST_F(StatusPane, EachStateHasItsLookTextsAndHelp)
{
    // A 0 for a text means that the element shows "-". Threats and shopping flags are the same in
    // each round, so whatever differs between the rows comes from the state alone.
    const struct {
        uint32_t state;
        const char* look;
        unsigned rating;
        unsigned description;
        const char* threats;
        const char* shopColour;
        const char* topic;
    } cases[] = {
        {0, "neutral", 5063, 0, "yes", "-", "Toolbar_OK"},
        {1, "neutral", 5063, 5099, "no", "-", "Toolbar_OK"},
        {2, "unknown", 5047, 5053, "no", "-", "Ovex_Identity_Protection_unknown_site_LB"},
        {3, "nauth", 5065, 5066, "no", "-", "Toolbar_trusted"},
        {4, "nsecured", 0, 0, "yes", "green", "Tolvar_Secured_ZOW"},
        {5, "neutral_shop", 5063, 0, "yes", "green", "Ovex_Identity_Protection_safe_site_LB"},
        {6, "neutral_shop", 5063, 0, "yes", "green", "Ovex_Identity_Protection_safe_site_LB"},
        {7, "warn", 5123, 0, "yes", "-", "Ovex_ID_browse_with_caution_LB"},
        {8, "warn_shop", 5123, 0, "yes", "yellow", "Ovex_Identity_Protection_risk_detected_LB"},
        {9, "red", 5069, 5070, "no", "-", "Toolbar_suspicious"},
        {10, "red", 5067, 5068, "no", "-", "Toolbar_bad"},
        {11, "red", 5046, 0, "yes", "-", "Ovex_Identity_Protection_unsafe_site_LB"},
        {12, "red_shop", 5046, 0, "yes", "red", "Ovex_Identity_Protection_risk_detected_LB"},
        {15, "warn_shop", 5123, 0, "yes", "yellow", "Ovex_Identity_Protection_risk_detected_LB"},
        {16, "red", 5046, 5087, "yes", "-", "Unsafe_Site_BrowserWarn_KQD"},
        {17, "red_shop", 5046, 5087, "yes", "red", "Unsafe_Site_BrowserBad_ShopBad_KQD"},
        {18, "red", 5046, 5088, "yes", "-", "Unsafe_Site_BrowserWarn_KQD"},
        {19, "red_shop", 5046, 5088, "yes", "red", "Unsafe_Site_BrowserWarn_ShopBad_KQD"},
        {20, "unknown", 5074, 5075, "no", "-", "Toolbar_OK"},
        {21, "unknown", 5071, 5072, "no", "-", "Toolbar_JRT_off"},
    };
    ChildProcess help(L"HelpService.exe");
    // Waits for the helper's first line, so that it is running before F1 asks for help.
    ASSERT_TRUE(help.ReadLine());

    for (const auto& test : cases) {
        SCOPED_TRACE(test.state);
        Show(PaneState{test.state}, Threats(), {.flags = 0x11});
        EXPECT_EQ(popup->Read("ContentArea", "state"), test.look);
        // Two elements are joined into one comparison, here and below; a mistake in either makes
        // it fail.
        EXPECT_EQ(popup->Read("Caption") + popup->Read("StatusPaneTitle"), Text(5062) + Text(5506));
        EXPECT_EQ(popup->Read("RatingText"), Text(test.rating));
        EXPECT_EQ(popup->Read("StatusPaneDesc"), Text(test.description));
        EXPECT_EQ(popup->Read("StatusPaneDesc", "show"), test.description ? "yes" : "no");
        EXPECT_EQ(popup->Read("Threats", "show"), test.threats);
        EXPECT_EQ(popup->Read("ShoppingContentArea", "class"), test.shopColour);
        EXPECT_EQ(popup->Read("Help") + popup->Read("FullReport"), Text(5014) + Text(5120));
        EXPECT_EQ(popup->Read("FullReport", "style"), test.state == 21 ? kHidden : "-");
        EXPECT_EQ(popup->Read("RateSite", "style"), kHidden);

        // F1 closes the popup as well as opening the topic, so the next round starts with a new
        // one.
        EXPECT_EQ(Press(VK_F1), S_OK);
        EXPECT_EQ(popup->closedWith, Flags(0, 1));
        // Reading the last navigation of an empty list would be undefined, so the test stops here
        // if there is none.
        ASSERT_FALSE(tab.Browser().Navigations().empty());
        EXPECT_EQ(ToNarrow(tab.Browser().Navigations().back(), CodePage::Utf8),
                  std::string("https://help.example/topics/") + test.topic);
    }
}

TEST_F(StatusPane, AStandaloneProductHasItsOwnTopicsAndButton)
{
    // The setting has to be in place before the pane is shown for the first time.
    host->Settings().SetDword(L"Dynamic\\VLX\\Settings\\InstOps", L"StandaloneVaultix", 1);
    ChildProcess help(L"HelpService.exe", L"--offline");
    ASSERT_TRUE(help.ReadLine());

    Show(TurnedOff);
    EXPECT_EQ(popup->Read("StatusPaneDesc"), Text(5702));
    EXPECT_EQ(popup->Read("ErrorButton"), Text(5701));

    Show(Unsafe);
    // The element is called "Help" elsewhere; the id is matched without regard to case.
    EXPECT_TRUE(popup->Click(L"HELP"));
    EXPECT_EQ(popup->closedWith, Flags(0, 0));
    // With the helper started as offline the topic goes to it, first as "url" and then as "open",
    // and the browser does not navigate.
    help.Finish();
    EXPECT_EQ(help.ReadLine(), "url Kvlt_Site_Unsafe");
    EXPECT_EQ(help.ReadLine(), "open Kvlt_Site_Unsafe");
    EXPECT_THAT(tab.Browser().Navigations(), ElementsAre());
}

TEST_F(StatusPane, ThePasswordStoreAddsAButtonThatStays)
{
    Show(TurnedOff);
    EXPECT_EQ(popup->Read("ErrorButton", "show"), "-");

    // A null value deletes the variable. In the second round the button must therefore stay
    // although the sign that brought it is gone, and no later test inherits the variable.
    for (const wchar_t* ready : std::initializer_list<const wchar_t*>{L"1", nullptr}) {
        SetEnvironmentVariableW(L"HEXPANE_PASSWORD_STORE", ready);
        Show(TurnedOff);
        EXPECT_EQ(popup->Read("ErrorButton"), Text(5073));
        EXPECT_EQ(popup->Read("ErrorButton", "show"), "yes");
    }
}

TEST_F(StatusPane, CountsThreats)
{
    // Puts the label, the number and the class of one row together. A row that the pane has not
    // written reads "---", one dash for each part.
    const auto row = [&](const char* number) {
        const std::string count = std::string("thread_cnt_r") + number;
        return popup->Read(std::string("thread_text_r") + number) + popup->Read(count) + popup->Read(count, "class");
    };

    Show(Unsafe);
    EXPECT_EQ(row("1"), Text(5511) + "4294967295count");
    EXPECT_EQ(row("2"), Text(5512) + "0none");
    EXPECT_EQ(row("3"), Text(5510) + "3count");
    // The last row holds the sum: 4294967295 + 0 + 3 = 4294967298, which would wrap to 2 in 32
    // bits.
    EXPECT_EQ(row("4"), Text(5510) + "4294967298count");

    // With a bad shop the last row gives up the sum and shows the shopping count under a label of
    // its own.
    Show(UnsafeBadShop, Threats(), {.count = 2});
    EXPECT_EQ(row("4"), Text(5513) + "2count");

    // The counts passed in are the same as before, yet the safe state shows 0 in the first row and
    // leaves the last one unwritten.
    Show(Safe);
    EXPECT_EQ(row("1") + row("4"), Text(5511) + "0none---");

    Show(Unsafe, nullptr);
    EXPECT_EQ(row("1"), "---");
}

TEST_F(StatusPane, NamesTheRatedSiteOrElseThePage)
{
    tab.Browser().traits.resourceProtocol = L"product://";
    // A rated site wins over the page's address. The query, the fragment and a password are cut
    // off, a user name stays, and 3000 characters are shortened to 2048. The product's own pages
    // show no address at all, and the comparison with their protocol ignores case.
    const struct {
        std::wstring site;
        std::wstring page;
        std::string domain;
        bool report;
    } cases[] = {
        {L"<b>.example/a?q#f", L"http://page.test/", "<b>.example/a", true},
        {L"", L"http://page.test/a#f?q", "http://page.test/a", true},
        {L"", L"https://u:pw@page.test/a", "https://u@page.test/a", true},
        {L"", L"https://u@page.test/a", "https://u@page.test/a", true},
        {L"", std::wstring(3000, L'x'), std::string(2048, 'x'), true},
        {L"", L"PRODUCT://start", "-", true},
        {L"", L"FILE:///c:/a", "FILE:///c:/a", false},
        {L"", L"mhtml:a", "mhtml:a", false},
        {L"", L"res://a", "res://a", false},
    };
    for (const auto& test : cases) {
        tab.Browser().SetDocument(MakeObject<standin::Document>(test.page));
        Show(Safe, Threats(test.site));
        EXPECT_EQ(popup->Read("Domain", "text"), test.domain);
        EXPECT_EQ(popup->Read("Domain", "title"), test.domain);
        EXPECT_EQ(popup->Read("FullReport", "style"), test.report ? "-" : kHidden) << test.domain;
    }
}

TEST_F(StatusPane, OffersNoReportIfTheProviderWasMissingAtFirst)
{
    // The first round has no provider. The second has one, but it uses the same pane, which must
    // keep to what it found when it was first shown.
    for (const auto& provider : {RefPtr<IStringList>(), Names({})}) {
        host->SetService(ISiteRatingProvider::kIid, provider.Get());
        Show(Safe);
        EXPECT_EQ(popup->Read("FullReport", "style"), kHidden);
    }
}

TEST_F(StatusPane, ListsWhatSpeaksForOrAgainstAShop)
{
    // The state decides which flags count and which picture is used. For Secured, 0x80 gives item
    // 5602 alone, and 0xC0 adds 5600 and 5603 and changes the picture.
    const struct {
        PaneState state;
        uint32_t flags;
        std::string image;
        std::vector<unsigned> items;
        unsigned extra;
    } cases[] = {
        {Secured, 0xC0, "statpane_Tolvar_CheckMark.png", {5600, 5602, 5603}, 5552},
        {Secured, 0x80, "statpane_Green_Shopping_Status.png", {5602}, 5552},
        {SafeGoodShop, 0x3F, "statpane_Green_Shopping_Status.png", {5600, 5602, 5603}, 0},
        {UnsafeBadShop, 0xFF, "statpane_bad_Shopping_Status.png", {5604, 5605}, 0},
        {CautionBadShop, 0x21, "statpane_Caution_Shopping_Status.png", {5605}, 0},
    };
    HMODULE images = nullptr;
    tab.Popups().GetResourceModule(IPopupHostService::kImageModule, &images);

    for (const auto& test : cases) {
        SCOPED_TRACE(test.flags);
        Show(test.state, Threats(), {.flags = test.flags});
        std::string html;
        for (const unsigned item : test.items)
            html += "<li><div><img src=\"" + test.image + "\" /><br/>" + Text(item) + "</div></li>";
        EXPECT_EQ(popup->Read("ShopList"), html);
        EXPECT_EQ(popup->Read("ShopList", "show"), "yes");
        EXPECT_EQ(popup->Read("VerySecureText"), Text(test.extra));
        // The picture must exist in the image module under the name that was written, so a
        // misspelt name fails here.
        EXPECT_TRUE(FindResourceBytes(images, ToWide(test.image, CodePage::Utf8).c_str(), RT_HTML));
    }

    // A list without merchants hides both containers. The class is then written as empty, which is
    // not the same as the "-" of an element that was left alone.
    Show(SafeGoodShop, Threats(), {.merchants = Names({})});
    EXPECT_EQ(popup->Read("ShopList", "show") + popup->Read("LargeRetailer", "show"), "nono");
    EXPECT_EQ(popup->Read("ShoppingContentArea", "class"), "");
}

TEST_F(StatusPane, JoinsAndEscapesTheNamesOfAShop)
{
    // The names are escaped, the separators between them are not. An ampersand inside a name is
    // escaped too, so a name that already contains an entity is shown letter by letter.
    const ShoppingValues shop{.brands = Names({L"A", L"B", L"C"}),
                              .resellers = Names({L"D\nE", L"F"}),
                              .merchants = Names({L"<img src=\"x\" onerror='go()'>&lt;"})};

    Show(SafeGoodShop, Threats(), shop);
    EXPECT_EQ(popup->Read("OfficialDesc") + popup->Read("Brands"), Text(5514) + "A, B & C");
    EXPECT_EQ(popup->Read("AuthResellerDesc") + popup->Read("AuthResellers"), Text(5515) + "D\nE & F");
    EXPECT_EQ(popup->Read("ReportedBy") + popup->Read("Merchants"),
              Text(5507) + "&lt;img src=&quot;x&quot; onerror=&#39;go()&#39;&gt;&amp;lt;");
    EXPECT_EQ(popup->Read("ShoppingContentArea", "class"), "green");

    // "--yes" means that the first two containers were not written for this state, whereas "no"
    // would mean written and hidden.
    for (const auto& [state, shown] :
         {std::pair{SafeGoodShop, "yesyesyes"}, {CautionBadShop, "--yes"}, {Secured, "---"}}) {
        Show(state, Threats(), shop);
        EXPECT_EQ(popup->Read("OfficalBrandsContainer", "show") + popup->Read("AuthResellerContainer", "show") +
                      popup->Read("MerchantsContainer", "show"),
                  shown);
    }
}

TEST_F(StatusPane, ClicksCloseItOrGoToTheListener)
{
    // An action counts by its beginning and without regard to case: "KVLTLB_closeAnything" closes,
    // while "kvltlb_clos" is too short, so that click is treated as the command "Go". An empty
    // optional means that the popup must still be open afterwards.
    const struct {
        PaneState state;
        const wchar_t* id;
        const wchar_t* action;
        std::optional<Flags> closedWith;
    } cases[] = {
        {Safe, L"Help", L"KVLTLB_closeAnything", Flags(0, 0)},
        {Safe, L"Cross", L"CLOSEPOPUP", Flags(1, 1)},
        {None, L"Help", nullptr, Flags(1, 0)},
        {Caution, L"Go", L"kvltlb_clos", Flags(1, 0)},
        {Unsafe, L"Stay", nullptr, std::nullopt},
        {Safe, nullptr, L"closePopup", std::nullopt},
    };
    for (const auto& test : cases) {
        Show(test.state);
        EXPECT_TRUE(popup->Click(test.id, test.action));
        EXPECT_EQ(popup->closedWith, test.closedWith);
        EXPECT_EQ(pane->IsOpen(), !test.closedWith);
    }
    // Help, the cross and the closing actions are handled by the pane itself and must not reach
    // the listener.
    EXPECT_THAT(listener.commands, ElementsAre(std::pair{L"Go", Caution}, std::pair{L"Stay", Unsafe}));

    // Without a listener nobody can answer the command, and the popup stays open.
    pane->SetListener(nullptr);
    popup->Click(L"Go");
    EXPECT_TRUE(pane->IsOpen());
}

TEST_F(StatusPane, OnlyKeysThatScrollCloseIt)
{
    Show(None);
    // Space and Select are the key codes directly before and after the range that scrolls, which
    // runs from Page Up to Down. F1 is ignored here because the state None has no help topic.
    for (const uint32_t key : {VK_SPACE, VK_SELECT, VK_F1})
        EXPECT_EQ(Press(key), S_FALSE);
    EXPECT_EQ(Press(VK_DOWN, false), S_FALSE);
    // A key that is already handled is reported as S_OK but must not close the popup.
    EXPECT_EQ(Press(VK_DOWN, true, 1), S_OK);
    EXPECT_TRUE(pane->IsOpen());

    for (const uint32_t key : {VK_PRIOR, VK_DOWN}) {
        Show(Safe);
        EXPECT_EQ(Press(key), S_OK);
        EXPECT_EQ(popup->closedWith, Flags(0, 1));
    }
}

TEST_F(StatusPane, ForwardsToItsControlOnlyWhileItIsOpen)
{
    Show(Safe);
    // Keeps the first control, because the next Show replaces popup.
    const auto first = popup;
    Show(Safe);
    EXPECT_EQ(first->closedWith, Flags(0, 0));

    uint32_t option = 0;
    EXPECT_EQ(pane->SetControlOption(7), S_OK);
    EXPECT_EQ(pane->GetControlOption(&option), S_OK);
    EXPECT_EQ(option, 7U);
    EXPECT_EQ(pane->SetControlValue(1), S_OK);

    // From here on no control can be made. A missing service is told apart from a failed creation
    // by the result, and after both the pane has no control left to forward to.
    tab.Popups().makeControl = [] { return nullptr; };
    EXPECT_EQ(pane->Show(branding, nullptr, &tab.Browser(), anchor, PopupSide::Beside), E_INVALIDARG);
    EXPECT_EQ(pane->Show(branding, &tab.Popups(), &tab.Browser(), anchor, PopupSide::Beside), E_FAIL);
    EXPECT_EQ(pane->SetControlOption(7), E_FAIL);
    EXPECT_EQ(pane->SetControlValue(1), E_UNEXPECTED);
    EXPECT_EQ(pane->Refresh(), E_UNEXPECTED);
    EXPECT_EQ(pane->Close(0, 0), E_UNEXPECTED);
}

TEST_F(StatusPane, SurvivesAControlThatCallsBackWhileItCloses)
{
    Show(Safe);
    const auto first = popup;
    // Runs inside the control's own closing. The pane must have let go of this control by then, so
    // a nested Close finds nothing open, and the popup opened here belongs to the pane.
    first->duringClose = [&] {
        EXPECT_EQ(pane->Close(0, 0), E_UNEXPECTED);
        EXPECT_EQ(Press(VK_DOWN), S_OK);
        Show(Unsafe);
    };
    EXPECT_EQ(pane->Close(1, 1), S_OK);
    // The flags are those of the outer call; the nested one must not have reached the control a
    // second time.
    EXPECT_EQ(first->closedWith, Flags(1, 1));
    EXPECT_TRUE(pane->IsOpen()) << "The popup that was opened meanwhile has been lost.";
}

TEST_F(StatusPane, OutlivesItsLastOwnerUntilTheClickIsDone)
{
    Show(Safe);
    // Whether the pane is still there shows in the help that it opens after closing.
    ChildProcess help(L"HelpService.exe");
    ASSERT_TRUE(help.ReadLine());
    // The help is opened after the listener has heard of the closing, so the count is already 1
    // here.
    tab.Browser().traits.onNavigate = [&](const wchar_t*) { EXPECT_EQ(listener.closings, 1); };
    // Drops the test's only reference while the pane is still working on the click. The pane has
    // to hold itself alive until the help is open.
    popup->duringClose = [&] { pane.Reset(); };

    popup->Click(L"Help");
    EXPECT_EQ(tab.Browser().Navigations().size(), 1U);
    EXPECT_EQ(listener.closings, 2) << "The second is that of its final release.";
}

TEST_F(StatusPane, ItsArrowFollowsTheBrowserWindow)
{
    // Proposes a box at the anchor's right edge. Place rewrites the four numbers where they stand,
    // so the array returned is the corrected box.
    const auto place = [&](int32_t y) {
        int32_t box[] = {220, y, 300, 200};
        EXPECT_EQ(pane->Place(&box[0], &box[1], &box[2], &box[3]), S_OK);
        return std::to_array(box);
    };

    Show(Safe);
    EXPECT_EQ(popup->Read("body", "pointer"), "Left");
    // At 700 there is no room beside the anchor, so the box goes above it: 300 - 220 = 80. The
    // arrow stands at 200 - 180 = 20.
    EXPECT_THAT(place(700), ElementsAre(180, 80, 300, 220));
    EXPECT_EQ(popup->Read("body", "style"), "foreground-position: 20px Bottom");
    EXPECT_EQ(popup->Read("body", "pointer"), "Bottom");

    // The frame moves by 30 to the right and 10 down at the same size, and the anchor goes with
    // it. The top becomes 310 - 220 = 90 and the arrow 230 - 180 = 50, while the box keeps its
    // left edge.
    MoveWindow(frame.Get(), 80, 50, 900, 700, FALSE);
    EXPECT_THAT(place(700), ElementsAre(180, 90, 300, 220));
    EXPECT_EQ(popup->Read("body", "style"), "foreground-position: 50px Bottom");

    // When the control has chosen the side above, the proposed box is left as it is.
    popup->side = PopupSide::Above;
    EXPECT_THAT(place(700), ElementsAre(220, 700, 300, 200));
}

TEST_F(StatusPane, WithoutAnAnchorItHangsFromTheTopOfThePage)
{
    // An all-zero anchor counts as none. It is replaced by the content window's upper edge, a
    // rectangle of full width and no height.
    anchor = {};
    Show(Safe);
    EXPECT_EQ(Sides(popup->anchor), Sides({60, 140, 940, 140}));
}

} // namespace
} // namespace hexpane::test
