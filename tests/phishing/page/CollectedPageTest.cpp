#include "phishing/page/Extraction.h"
#include "tests/phishing/page/PageTest.h"
#include "tests/support/Signal.h"

namespace hexpane::test {
namespace {

using S = CollectedString;
using CollectedPage = PageTest;

std::wstring FullPage()
{
    return S()
        .Number(L"FLAS", 1)
        .Number(L"PTAG", 11)
        .Number(L"VPTG", 12)
        .Number(L"BRTG", 5)
        .Number(L"TRTG", 13)
        .Number(L"NSEL", 14)
        .Number(L"NELM", 100)
        .Text(L"IMAG", L"A.b.GIF")
        .List(L"BIMG", {L"Back"})
        .Text(L"BHTM", L"<BR><br/><Form>User<input><br>")
        .Text(L"BODY", L"  Hello \t World\r\nCopyright Acme")
        .List(L"BTXT", {L"Press"})
        .List(L"COMT", {L"Note"})
        .Objects(L"FRMS", {S::Form(L"Go.PHP", {S::Input(L"text")}, 0, 2)})
        .List(L"FAMS", {L"Frame"})
        .List(L"IFMS", {L"IFrame"})
        .Objects(L"INPS", {S::Input(L"", L"", L"One"), S::Input(L"text"), S::Input(L"TEXT", L"", L"Two"),
                           S::Input(L"email", L"", L"Three"), S::Input(L"password"), S::Input(L"file"),
                           S::Input(L"file"), S::Input(L"submit", L"", L"Send"), S::Input(L"button")})
        .Objects(L"IMGS", {S::Image(L"Logo.png", 3, 4)})
        .Objects(L"LTGS", {S::Link(L"http://Icons.test/i", L"", L"Shortcut Icon"), S::Link(L"", L"", L"shortcut icon"),
                           S::Link(L"http://other.test/", L"", L"icon")})
        .Objects(L"ARTG", {S::Link(L"Area", L"Map")})
        .Objects(L"ATGS",
                 {S::Link(L"A1", L"First  "), S::Link(L"", L"Nowhere"), S::Link(L"A2", L"Last"), S::Link(L"A3")})
        .Text(L"PSIG", L"3IB")
        .Text(L"HIST", L"http://From.test/")
        .Objects(L"SCPS", {S::Script(L"Run(`a`)", L"", L"VBScript"), S::Script(L"function ZPEXCollect() {}", L"own.js"),
                           S::Script(L"", L"Lib.js")})
        .Text(L"TITL", L" Sign  In")
        .Text(L"URL ", L"http://dropped.test/")
        .List(L"TAGS", {L"HTML", L"svg"})
        .Build();
}

TEST_F(CollectedPage, PutsEveryGroupInItsPlace)
{
    ASSERT_TRUE(configuration->m_copyrightWords.AddDefaultWords());
    ASSERT_TRUE(Process(FullPage()));

    EXPECT_TRUE(page.m_bComplete && page.m_bHasFlash);
    EXPECT_EQ(std::tie(page.m_nParagraphs, page.m_nVisibleParagraphs, page.m_nTableRows, page.m_nSelects),
              std::tuple(11, 12, 13, 14));
    EXPECT_EQ(std::tie(page.m_nLineBreaks, page.m_nElementCount, page.m_nRefreshDelay), std::tuple(3, 97, -1));
    EXPECT_EQ(std::tie(page.m_nTextInputs, page.m_nTextAreas, page.m_nPasswordInputs, page.m_nFileInputs),
              std::tuple(1, 2, 1, 2));
    EXPECT_EQ(std::tie(page.m_BackgroundImage, page.m_BackgroundImageExtension), std::tuple(L"a.b.gif", L"gif"));
    EXPECT_THAT(page.m_BackgroundImages, ElementsAre(L"back"));
    EXPECT_THAT(page.m_ButtonTexts, ElementsAre(L"press", L"send", L""));
    EXPECT_THAT(page.m_Comments, ElementsAre(L"note"));
    EXPECT_THAT(page.m_Frames, ElementsAre(L"frame"));
    EXPECT_THAT(page.m_IFrames, ElementsAre(L"iframe"));
    EXPECT_EQ(page.m_TextInputValues, L"one two");
    EXPECT_THAT(page.m_ImagePaths, ElementsAre(L"/dir/logo.png"));
    EXPECT_EQ(page.m_FaviconHost, L"icons.test");
    EXPECT_THAT(page.m_Links, ElementsAre(L"area", L"a1", L"a2", L"a3"));
    EXPECT_THAT(page.m_LinkTexts, ElementsAre(L"first  ", L"nowhere", L"last"));
    EXPECT_EQ(page.m_AnchorTexts, L"first last");
    EXPECT_EQ(page.m_PageSignature, L"3IB");
    EXPECT_EQ(page.m_Referrer, L"http://from.test/");
    EXPECT_EQ(std::tie(page.m_nScriptCount, page.m_nSourcedScripts), std::tuple(2, 1));
    EXPECT_THAT(page.m_ScriptTexts, ElementsAre(L"run(`a`)"));
    EXPECT_THAT(page.m_ScriptLanguages, ElementsAre(L"vbscript"));
    EXPECT_THAT(page.m_ScriptSources, ElementsAre(L"lib.js"));
    EXPECT_THAT(page.m_Tags, ElementsAre(L"HTML", L"svg"));

    EXPECT_EQ(text.m_BodyText, L"Hello World\rCopyright Acme");
    EXPECT_EQ(text.m_BodyTextLower, L"hello world\rcopyright acme");
    EXPECT_EQ(std::tie(text.m_nWordCount, text.m_nLineBreaks, text.m_nBodyWordEntries), std::tuple(4, 1, 5u));
    EXPECT_THAT(text.m_CopyrightOwners, testing::Contains(L"copyright acme"));
    EXPECT_EQ(std::tie(text.m_Title, text.m_TitleLower), std::tuple(L"sign in", L"sign in"));
    EXPECT_EQ(text.m_TitleWords.Count(), 3u);
    EXPECT_EQ(std::tie(text.m_LabelTextLower, text.m_nEntryFields), std::tuple(L" user ", 1u));
    EXPECT_EQ(text.m_LabelWords.Count(), 2u);
    ASSERT_THAT(page.m_Forms, SizeIs(1));
    EXPECT_EQ(page.m_Forms[0].m_FormText, L" user ");
}

TEST_F(CollectedPage, FailsWhereverItIsCutAndKeepsWhatCameBefore)
{
    const std::wstring whole = FullPage();
    for (size_t length = 0; length < whole.find(L"S4`Done"); ++length) {
        Reset();
        ASSERT_FALSE(Process(whole.substr(0, length))) << length;
        EXPECT_FALSE(page.m_bComplete);
    }

    Reset();
    Process(whole.substr(0, whole.find(L"S4`SCPS")));
    EXPECT_EQ(page.m_Referrer, L"http://from.test/");
    EXPECT_EQ(page.m_nScriptCount, -1);
    EXPECT_EQ(text.m_BodyHtml, L"<br><br/><form>user<input><br>");
    EXPECT_EQ(text.m_LabelText, L"");
}

TEST_F(CollectedPage, SortsTheInputsOfForms)
{
    const S::Items login = {S::Input(L"PASSWORD"),
                            S::Input(L"submit", L"", L"First"),
                            S::Input(L"submit", L"", L"Last"),
                            S::Input(L"hidden", L"Token"),
                            S::Input(L"hidden", L"", L"A@B.c"),
                            S::Input(L"hidden", L"", L"d@e.f"),
                            S::Input(L"file"),
                            S::Input(L"tel"),
                            S::Input(L""),
                            S::Input(L"radio")};
    ASSERT_TRUE(Process(S().Objects(L"FRMS", {S::Form(L"HTTPS://Drop.test/a.PHP?x", login),
                                              S::Form(L"../send.asp", {S::Input(L"text")}), S::Form(L"", {}, 1),
                                              S::Form(L"", {S::Input(L"checkbox")})})
                            .Build()));

    EXPECT_EQ(std::tie(page.m_nFormCount, page.m_nFormsWithInputs, page.m_nPasswordForms), std::tuple(4, 3, 1));
    ASSERT_THAT(page.m_Forms, SizeIs(4));
    const FormRecord& form = page.m_Forms[0];
    EXPECT_EQ(std::tie(form.m_nInputs, form.m_nTextInputs, form.m_nPasswordInputs, form.m_nHiddenInputs,
                       form.m_nSubmitInputs),
              std::tuple(10, 3, 1, 3, 2));
    EXPECT_EQ(form.m_SubmitValue, L"last");
    EXPECT_THAT(form.m_HiddenNames, ElementsAre(L"token", L"", L""));
    EXPECT_THAT(form.m_HiddenValues, ElementsAre(L"", L"a@b.c", L"d@e.f"));
    EXPECT_EQ(form.m_HiddenEmail, L"a@b.c");
    EXPECT_TRUE(form.m_bCredentialForm && form.m_bHiddenEmail);
    EXPECT_FALSE(page.m_Forms[1].m_bCredentialForm);

    const auto target = [&](size_t i) {
        return Texts{page.m_Forms[i].m_ActionScheme, page.m_Forms[i].m_ActionHost, page.m_Forms[i].m_ActionExtension};
    };
    EXPECT_THAT(target(0), ElementsAre(L"https", L"drop.test", L"php"));
    EXPECT_THAT(target(1), ElementsAre(L"http", L"site.test", L"asp"));
    EXPECT_THAT(target(2), ElementsAre(L"", L"", L""));
}

TEST_F(CollectedPage, ReadsPageUrlsAsTheBrowserDoes)
{
    S::Items forms;
    for (const ActionShape& shape : kActionShapes)
        forms.push_back(S::Form(shape.written, {S::Input(L"text"), S::Input(L"password")}));
    ASSERT_TRUE(
        Process(S().Text(L"IMAG", L" B.gif\n")
                    .List(L"BIMG", {L"\tb2.gif"})
                    .Text(L"BHTM", L"<form action=\" https://x.test/a.php\">user<input>"
                                   L"<form action=\"\\\\x.test\\a.php\">pass<input>")
                    .Objects(L"FRMS", forms)
                    .List(L"FAMS", {L" http://f.test/"})
                    .List(L"IFMS", {L"http://i.te\nst/"})
                    .Objects(L"IMGS", {S::Image(L"\r\nhttp://img.test/a.png"), S::Image(L"\\\\img.test\\b.png")})
                    .Objects(L"LTGS", {S::Link(L" \\\\icon.test\\", L"", L"shortcut icon")})
                    .Objects(L"ATGS", {S::Link(L"ht\ttp:\\\\link.test\\", L"Go"), S::Link(L"//bank.test/")})
                    .Objects(L"SCPS", {S::Script(L"", L" http://js.te\tst/a.js"),
                                       S::Script(L"", L"\\\\bank.test\\a.js"), S::Script(L"", L"http:bank.test/b.js")})
                    .Build()));

    ASSERT_THAT(page.m_Forms, SizeIs(std::size(kActionShapes)));
    for (size_t i = 0; i < page.m_Forms.size(); ++i)
        EXPECT_EQ(ActionOf(page.m_Forms[i]), kActionShapes[i].read) << testing::PrintToString(kActionShapes[i].written);
    EXPECT_EQ(page.m_Forms[0].m_FormText, L" user ");
    EXPECT_EQ(page.m_Forms[8].m_FormText, L" pass ");
    EXPECT_EQ(std::tie(page.m_BackgroundImage, page.m_FaviconHost), std::tuple(L"b.gif", L"icon.test"));
    EXPECT_THAT(page.m_BackgroundImages, ElementsAre(L"b2.gif"));
    EXPECT_THAT(page.m_Frames, ElementsAre(L"http://f.test/"));
    EXPECT_THAT(page.m_IFrames, ElementsAre(L"http://i.test/"));
    ExpectUrlsOfTheBrowser();
}

TEST_F(CollectedPage, TakesTheFaviconHostFromWhereTheBrowserFetchesTheIcon)
{
    for (const ReferenceShape& shape : kIconShapes) {
        Reset();
        ASSERT_TRUE(Process(S().Objects(L"LTGS", {S::Link(shape.written, L"", L"shortcut icon")}).Build()));
        EXPECT_EQ(page.m_FaviconHost, shape.host) << shape.written;
    }
}

TEST_F(CollectedPage, CountsAReferenceOnlyOnTheHostThatTheBrowserFetchesItFrom)
{
    for (const ReferenceShape& shape : kReferenceShapes) {
        SCOPED_TRACE(testing::PrintToString(shape.written));
        Reset();
        ASSERT_TRUE(Process(S().Objects(L"ATGS", {S::Link(shape.written)})
                                .Objects(L"IMGS", {S::Image(shape.written)})
                                .Objects(L"SCPS", {S::Script(L"", shape.written)})
                                .Objects(L"LTGS", {S::Link(shape.written, L"", L"shortcut icon")})
                                .Build()));
        ExpectHostOf(shape);
    }
}

TEST_F(CollectedPage, HugeNumbersNeitherWrapNorSizeAnything)
{
    ASSERT_TRUE(Process(S().Number(L"NELM", INT32_MAX)
                            .Number(L"BRTG", INT32_MIN)
                            .Objects(L"FRMS", {S::Form(L"", {}, 0, INT32_MAX), S::Form(L"", {}, 0, INT32_MAX)})
                            .Objects(L"IMGS", {S::Image(L"a", 65536, 65536), S::Image(L"a", 2, 2)})
                            .Number(L"SCPS", INT32_MIN)
                            .Build()));
    EXPECT_EQ(std::tie(page.m_nElementCount, page.m_nTextAreas, page.m_nImageArea, page.m_nScriptCount),
              std::tuple(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN));

    Reset();
    EXPECT_FALSE(Process(S().Number(L"FRMS", 5'000'000).Build()));
    EXPECT_EQ(page.m_nFormCount, 5'000'000);
    EXPECT_LT(page.m_Forms.capacity(), 20u);
}

TEST_F(CollectedPage, IgnoresABackgroundWithoutExtension)
{
    ASSERT_TRUE(Process(S().Text(L"IMAG", L"back").Build()));
    EXPECT_EQ(page.m_BackgroundImage + page.m_BackgroundImageExtension, L"");
}

TEST_F(CollectedPage, IsNotReadWhenTheStopHandleIsSetOrMissing)
{
    const Signal stop;
    stop.Set();
    for (const WaitHandle handle : {stop.Handle(), WaitHandle{}}) {
        PageDomData input;
        input.m_bCollectedString = true;
        input.m_CollectedData = FullPage();
        Cancellation stopped(handle);
        EXPECT_FALSE(DOMDataExtraction::ProcessPageData(input, *configuration, page, page.m_PageUrl, false, stopped));
        EXPECT_EQ(page.m_nParagraphs, 0);
    }
}

TEST(Forms, TellEmailAddressesFromOtherValues)
{
    for (const std::wstring& value : Texts{L"a@b.c", L"a@.b", L"a.b@c@d.e", std::wstring(76, L'a') + L"@b.c"})
        EXPECT_TRUE(IsEmailLike(value)) << value;
    for (const std::wstring& value :
         Texts{L"", L"@a@b.c", L"a.b@c", L"a@b.c.", L"a.b", L"a@b", std::wstring(77, L'a') + L"@b.c"})
        EXPECT_FALSE(IsEmailLike(value)) << value;
}

// The labels of the forms, a record counted as often as the forms that it stands for.
Texts LabelsOf(std::vector<FormRecord> forms, const std::vector<HtmlFormText>& htmlForms)
{
    MatchFormList(forms, htmlForms);
    Texts labels;
    for (const FormRecord& form : forms)
        labels.insert(labels.end(), form.m_nAlike, form.m_FormText);
    return labels;
}

TEST(Forms, GetTheirLabelsByPositionOrElseByAction)
{
    const auto match = [](const Texts& actions, const std::vector<HtmlFormText>& htmlForms) {
        std::vector<FormRecord> forms(actions.size());
        for (size_t i = 0; i < forms.size(); ++i)
            forms[i].m_Action = actions[i];
        return LabelsOf(std::move(forms), htmlForms);
    };
    const std::vector<HtmlFormText> htmlForms = {{L"1", L"a"}, {L"2", L"b"}, {L"3", L"a"}};
    EXPECT_THAT(match({L"b", L"x", L"x"}, htmlForms), ElementsAre(L"1", L"2", L"3"));
    EXPECT_THAT(match({L"b", L"a", L"x", L"a"}, htmlForms), ElementsAre(L"2", L"3", L"", L"3"));

    // One long label is not copied into thousands of forms.
    const Texts labels = match(Texts(2000), {{std::wstring(100'000, L'a'), L""}});
    EXPECT_THAT(labels.front(), SizeIs(100'000));
    EXPECT_GT(std::ranges::count(labels, L""), 1900);
}

FormRecord Alike(uint32_t forms, const wchar_t* action = L"")
{
    FormRecord record;
    record.m_Action = action;
    record.m_nAlike = forms;
    return record;
}

TEST(Forms, ARecordForManyFormsGetsTheLabelsThatEachOfThemWould)
{
    const std::vector<FormRecord> forms = {Alike(1, L"1"), Alike(1, L"2"), Alike(4)};

    const std::vector<HtmlFormText> byPosition = {{L"a", L""}, {L"b", L""}, {L"", L""},
                                                  {L"", L""},  {L"c", L""}, {L"", L""}};
    EXPECT_THAT(LabelsOf(forms, byPosition), ElementsAre(L"a", L"b", L"", L"", L"c", L""));
    EXPECT_THAT(LabelsOf(forms, {{L"x", L""}, {L"y", L"2"}}), ElementsAre(L"", L"y", L"x", L"x", L"x", L"x"));

    // As many as separate records would get.
    const std::vector<HtmlFormText> longLabel = {{std::wstring(100'000, L'a'), L""}};
    const Texts separately = LabelsOf(std::vector<FormRecord>(2000), longLabel);
    EXPECT_EQ(LabelsOf({Alike(2000)}, longLabel), separately);
    EXPECT_EQ(std::ranges::count(separately, L""), 1989);
}

} // namespace
} // namespace hexpane::test
