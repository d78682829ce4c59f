/*
 * Takes fake documents through the DOM walk and checks what is gathered and what becomes of it.
 * WalkDocument fills the fixture's PageDomData from a FakeDocument, and Process turns that into
 * the page record. Extract does both on a fresh page, while WalkOnly stops after the walk, for
 * tests of the raw data or of refusals. The URL tests share their tables with PageTest.h; those
 * expectations rest on the fixture's page address, so changing the address changes them too.
 */
#include "tests/phishing/page/PageTest.h"
#include "tests/support/FakeDocument.h"
#include "tests/support/TraceCapture.h"

#include <hexpane/Host.h>

namespace hexpane::test {
namespace {

using Nodes = std::vector<FakeNode>;

// All three attributes are set even when empty. That differs from a bare INPUT node, which has no
// type at all.
FakeNode Input(const wchar_t* type, const wchar_t* value = L"", const wchar_t* name = L"")
{
    return {L"INPUT", {{L"type", type}, {L"value", value}, {L"name", name}}};
}

class Walk : public PageTest {
protected:
    // The nodes become children of BODY, which is itself the first child of the document's root.
    // BODY therefore takes part in the walk and in its counts.
    static RefPtr<FakeDocument> Document(Nodes nodes)
    {
        return MakeObject<FakeDocument>(FakeNode{.tag = L"BODY", .children = std::move(nodes)});
    }

    bool WalkOnly(const RefPtr<FakeDocument>& document, bool testMode = false, BrowserKind kind = BrowserKind::FirstDom)
    {
        // Clears what an earlier walk gathered, so that a refused walk leaves an empty record to
        // check.
        input = {};
        return DOMDataExtraction().WalkDocument(static_cast<uint32_t>(kind), document.Get(), testMode, input,
                                                page.m_PageUrl);
    }

    bool Extract(const RefPtr<FakeDocument>& document, bool testMode = false)
    {
        // Reset comes first because the walk is given the page's URL, and because results of the
        // previous case would otherwise remain. The test mode has to reach both steps, and Process
        // is skipped when the walk fails.
        Reset();
        return WalkOnly(document, testMode) && Process(input, testMode);
    }

    // Kept in the fixture so that a test can compare what the walk gathered with what Process made
    // of it.
    PageDomData input;
};

TEST_F(Walk, WritesALetterForEachVisualItem)
{
    // BODY writes no letter, so each signature is that of the one node. Near misses stand beside
    // the hits: an INPUT without a type writes I, but type TEXT in capitals writes nothing, nor
    // does an image that is one pixel wide or has no src.
    const std::pair<FakeNode, const wchar_t*> cases[] = {
        {{L"BR"}, L"n"},
        {{L"UL"}, L"n"},
        {{L"LI"}, L"n"},
        {{L"OL"}, L"n"},
        {{L"DIV"}, L"n"},
        {{L"HR"}, L"L"},
        {{L"P"}, L""},
        {{L"TR"}, L""},
        {{L"SELECT"}, L"S"},
        {{L"TEXTAREA"}, L"I"},
        {{L"INPUT"}, L"I"},
        {Input(L"password"), L"I"},
        {Input(L"hidden"), L"I"},
        {Input(L"submit"), L"B"},
        {Input(L"reset"), L"B"},
        {Input(L"file"), L"IB"},
        {Input(L"checkbox"), L"C"},
        {Input(L"radio"), L"R"},
        {Input(L"image"), L"G"},
        {Input(L"TEXT"), L""},
        {{.tag = L"IMG", .attributes = {{L"src", L"a"}}, .width = 2, .height = 2}, L"G"},
        {{.tag = L"IMG", .attributes = {{L"src", L"a"}}, .width = 1, .height = 300}, L""},
        {{.tag = L"IMG", .width = 9, .height = 9}, L""},
    };
    for (const auto& [node, letters] : cases) {
        ASSERT_TRUE(Extract(Document({node})));
        EXPECT_EQ(page.m_PageSignature, letters) << node.tag << &node - &cases[0].first;
    }
}

TEST_F(Walk, FillsThePageRecord)
{
    const auto document = Document({
        {.tag = L"#comment", .html = L"<!-- One -->", .isComment = true},
        {.tag = L"!", .html = L"Two"},
        {.tag = L"OBJECT", .html = L"Movie.SWF"},
        {.tag = L"OBJECT", .html = L"other"},
        {.tag = L"P", .html = L"seen"},
        {.tag = L"P"},
        {.tag = L"P", .html = std::nullopt},
        {L"BR"},
        {L"TR"},
        {L"SELECT"},
        {L"TEXTAREA"},
        {L"LINK", {{L"rel", L"shortcut icon"}, {L"href", L"http://first.test/"}}},
        {L"LINK", {{L"rel", L"Shortcut Icon"}, {L"href", L"http://Second.test/"}}},
        {L"LINK", {{L"rel", L"icon"}, {L"href", L"http://third.test/"}}},
        {L"TD", {{L"background", L"Cell"}}},
        {L"FRAME", {{L"src", L"Frame"}}},
        {L"IFRAME", {{L"src", L"IFrame"}}},
        {L"IFRAME"},
        {L"BUTTON", {}, L"Press"},
        Input(L"submit", L"Send"),
        Input(L"button"),
        Input(L"text", L"Kept"),
        Input(L"", L"Case"),
        Input(L"TEXT", L"no"),
        Input(L"password", L"no"),
        Input(L"file"),
        {L"A", {{L"href", L"HTTP://A.test/"}}, L" One  Link"},
        {L"A"},
        {L"AREA", {}, L"Map"},
        {.tag = L"IMG", .attributes = {{L"src", L"A.gif"}, {L"width", L"9"}, {L"height", L"7px"}}, .width = 3},
        {L"IMG", {{L"src", L"b.gif"}}},
        {.tag = L"SCRIPT", .attributes = {{L"language", L"VBS"}}, .html = L"Run()"},
        {L"SCRIPT", {{L"src", L"Lib.js"}}},
    });
    // This is BODY. It is changed here, after the document was built, and must be complete before
    // Extract reads it.
    FakeNode& body = document->Root().children[0];
    body.attributes[L"background"] = L"Back.JPG";
    body.text = L" Some  Text";
    // The label scan reads this string and not the child nodes: it reports two fields, though BODY
    // has seven INPUT children.
    body.html = L"PIN<INPUT><INPUT>";
    document->title = L"Bank  2024 Login";
    document->referrer = L"http://From.test/";
    ASSERT_TRUE(Extract(document));

    EXPECT_TRUE(page.m_bComplete && page.m_bHasFlash);
    // BODY is counted along with its children, comments among them.
    EXPECT_EQ(page.m_nElementCount, std::ssize(body.children) + 1);
    EXPECT_EQ(std::tie(page.m_nParagraphs, page.m_nVisibleParagraphs), std::tuple(2, 1));
    EXPECT_EQ(std::tie(page.m_nLineBreaks, page.m_nTableRows, page.m_nSelects, page.m_nTextAreas),
              std::tuple(1, 1, 1, 1));
    EXPECT_EQ(std::tie(page.m_nTextInputs, page.m_nPasswordInputs, page.m_nFileInputs), std::tuple(3, 1, 1));
    // The value of an input with an empty type is kept like that of a text input, but the one
    // whose type is TEXT in capitals is left out.
    EXPECT_EQ(page.m_TextInputValues, L"Kept Case");
    EXPECT_THAT(page.m_Comments, ElementsAre(L"<!-- one -->", L"two"));
    // The last shortcut icon wins, whatever the case of its rel. A plain "icon" is passed over, or
    // third.test would be the host.
    EXPECT_EQ(page.m_FaviconHost, L"second.test");
    EXPECT_THAT(page.m_BackgroundImages, ElementsAre(L"back.jpg", L"cell"));
    EXPECT_EQ(page.m_BackgroundImageExtension, L"jpg");
    EXPECT_THAT(page.m_Frames, ElementsAre(L"frame"));
    EXPECT_THAT(page.m_IFrames, ElementsAre(L"iframe"));
    EXPECT_THAT(page.m_ButtonTexts, ElementsAre(L"press", L"send"));
    // The A without an href still makes a link, to the page's own address without the query. The
    // AREA makes none.
    EXPECT_THAT(page.m_Links, ElementsAre(L"http://a.test/", L"http://site.test/dir/page.html"));
    EXPECT_THAT(page.m_LinkTexts, ElementsAre(L" one  link"));
    // The AREA's text goes ahead of the link's, although its element comes later. Runs of blanks
    // are squeezed here but kept in m_LinkTexts.
    EXPECT_EQ(page.m_AnchorTexts, L"map one link");
    EXPECT_THAT(page.m_ImagePaths, ElementsAre(L"/dir/a.gif", L"/dir/b.gif"));
    // The node's own width of 3 beats the width attribute of 9. Where the node sets no size the
    // attribute is read, "7px" giving 7, and with neither the size is 1.
    EXPECT_THAT(page.m_ImageWidths, ElementsAre(3, 1));
    EXPECT_THAT(page.m_ImageHeights, ElementsAre(7, 1));
    EXPECT_EQ(std::tie(page.m_nScriptCount, page.m_nSourcedScripts), std::tuple(2, 1));
    EXPECT_THAT(page.m_ScriptTexts, ElementsAre(L"run()"));
    EXPECT_THAT(page.m_ScriptLanguages, ElementsAre(L"vbs"));
    EXPECT_THAT(page.m_ScriptUrls, ElementsAre(L"http://site.test/dir/lib.js"));
    EXPECT_EQ(page.m_Referrer, L"http://from.test/");

    EXPECT_EQ(std::tie(text.m_BodyText, text.m_BodyTextLower), std::tuple(L"Some Text", L"some text"));
    EXPECT_EQ(std::tie(text.m_LabelText, text.m_nEntryFields, text.m_bUnlabelledField), std::tuple(L" pin ", 2u, true));
    EXPECT_EQ(text.m_Title, L"Bank 2024 Login");
    // The title in lower case with its blanks kept, then the same again without digits. Taking
    // 2024 out of "bank  2024 login" leaves the two blanks before it and the one after, hence
    // three.
    EXPECT_EQ(text.m_TitleLower, L"bank  2024 login bank   login");
    EXPECT_EQ(text.m_TitleWords.Count(), 6u);
}

TEST_F(Walk, SortsTheInputsOfAForm)
{
    const Nodes fields = {Input(L"TEXT"),
                          Input(L"tel"),
                          Input(L"Password"),
                          Input(L"file"),
                          Input(L"submit", L"Go"),
                          Input(L"hidden"),
                          Input(L"hidden", L"", L"Token"),
                          Input(L"hidden", L"A@B.c"),
                          {L"SELECT"},
                          {L"TEXTAREA"},
                          {L"TEXTAREA"}};
    ASSERT_TRUE(Extract(
        Document({{.tag = L"FORM", .attributes = {{L"action", L"Go.PHP"}}, .children = fields}, Input(L"text")})));

    ASSERT_THAT(page.m_Forms, SizeIs(1));
    const FormRecord& form = page.m_Forms[0];
    // The eight inputs are the INPUT elements inside the form; SELECT and TEXTAREA have counts of
    // their own, and the text input behind the form is left out. "TEXT" and "tel" make the two
    // text inputs, so case does not matter here.
    EXPECT_EQ(std::tie(form.m_nInputs, form.m_nTextInputs, form.m_nPasswordInputs, form.m_nHiddenInputs,
                       form.m_nSubmitInputs, form.m_nSelects, form.m_nTextAreas),
              std::tuple(8, 2, 1, 3, 1, 1, 2));
    EXPECT_EQ(std::tie(form.m_Action, form.m_ActionHost, form.m_SubmitValue, form.m_HiddenEmail),
              std::tuple(L"go.php", L"site.test", L"go", L"a@b.c"));
    // Names and values run in parallel, one pair for each hidden input that has either. The first
    // hidden input has neither and appears in neither list, though it is among the three counted.
    EXPECT_THAT(form.m_HiddenNames, ElementsAre(L"token", L""));
    EXPECT_THAT(form.m_HiddenValues, ElementsAre(L"", L"a@b.c"));
    EXPECT_TRUE(form.m_bCredentialForm);
    EXPECT_EQ(std::tie(page.m_nFormsWithInputs, page.m_nPasswordForms), std::tuple(1, 1));
}

TEST_F(Walk, ReadsPageUrlsAsTheBrowserDoes)
{
    Nodes nodes;
    for (const ActionShape& shape : kActionShapes)
        nodes.push_back({.tag = L"FORM",
                         .attributes = {{L"action", shape.written}},
                         .children = {Input(L"text"), Input(L"password")}});
    nodes.push_back({L"IMG", {{L"src", L"\r\nhttp://img.test/a.png"}}});
    nodes.push_back({L"IMG", {{L"src", L"\\\\img.test\\b.png"}}});
    nodes.push_back({L"A", {{L"href", L"ht\ttp:\\\\link.test\\"}}});
    nodes.push_back({L"A", {{L"href", L"//bank.test/"}}});
    nodes.push_back({L"SCRIPT", {{L"src", L" http://js.te\tst/a.js"}}});
    nodes.push_back({L"SCRIPT", {{L"src", L"\\\\bank.test\\a.js"}}});
    // This names no host: with the page's own scheme and no slashes, the rest is a path beside the
    // page, so the script is expected at site.test under /dir/bank.test/.
    nodes.push_back({L"SCRIPT", {{L"src", L"http:bank.test/b.js"}}});
    nodes.push_back({L"IFRAME", {{L"src", L"http://i.te\nst/"}}});
    nodes.push_back({L"LINK", {{L"rel", L"shortcut icon"}, {L"href", L" \\\\icon.test\\"}}});
    ASSERT_TRUE(Extract(Document(std::move(nodes))));

    // The loop pairs forms and shapes by index, so a differing size must stop the test. The table
    // also has to stay within the 50 forms whose actions are read.
    ASSERT_THAT(page.m_Forms, SizeIs(std::size(kActionShapes)));
    for (size_t i = 0; i < page.m_Forms.size(); ++i)
        EXPECT_EQ(ActionOf(page.m_Forms[i]), kActionShapes[i].read) << testing::PrintToString(kActionShapes[i].written);
    EXPECT_EQ(page.m_FaviconHost, L"icon.test");
    EXPECT_THAT(page.m_IFrames, ElementsAre(L"http://i.test/"));
    ExpectUrlsOfTheBrowser();
}

TEST_F(Walk, TakesTheFaviconHostFromWhereTheBrowserFetchesTheIcon)
{
    for (const ReferenceShape& shape : kIconShapes) {
        // Each shape needs a fresh page. Some expect no host, and one left from the shape before
        // would hide or fake a result.
        ASSERT_TRUE(Extract(Document({{L"LINK", {{L"rel", L"shortcut icon"}, {L"href", shape.written}}}})));
        EXPECT_EQ(page.m_FaviconHost, shape.host) << shape.written;
    }
}

TEST_F(Walk, CountsAReferenceOnlyOnTheHostThatTheBrowserFetchesItFrom)
{
    for (const ReferenceShape& shape : kReferenceShapes) {
        SCOPED_TRACE(testing::PrintToString(shape.written));
        // The same reference is used in all four kinds of element, so one expected host serves for
        // every one of them.
        ASSERT_TRUE(Extract(Document({{L"A", {{L"href", shape.written}}},
                                      {L"IMG", {{L"src", shape.written}}},
                                      {L"SCRIPT", {{L"src", shape.written}}},
                                      {L"LINK", {{L"rel", L"shortcut icon"}, {L"href", shape.written}}}})));
        ExpectHostOf(shape);
    }
}

TEST_F(Walk, CountsAllButReadsOnlyUpToItsLimits)
{
    Nodes nodes(6000, FakeNode{L"BR"});
    nodes.insert(nodes.end(), 70, {L"FORM", {{L"action", L"a"}}});
    nodes.insert(nodes.end(), 60, {.tag = L"SCRIPT", .html = L"a"});
    nodes.insert(nodes.end(), 600, {L"A"});
    ASSERT_TRUE(Extract(Document(nodes)));

    // 6000 + 70 + 60 + 600 nodes and BODY make 6731 elements. Only 4999 line breaks are counted,
    // which fits a limit of 5000 elements read, BODY being the first.
    EXPECT_EQ(std::tie(page.m_nElementCount, page.m_nLineBreaks), std::tuple(6731, 4999));
    // These elements all stand behind the 6000 line breaks, so their counts must not depend on the
    // limit that cuts those short.
    EXPECT_EQ(std::tie(page.m_nFormCount, page.m_nScriptCount, input.m_nLinkCount), std::tuple(70, 60, 600u));
    EXPECT_EQ(CountForms(page.m_Forms), 70u);
    // All 70 forms are counted, but only 50 have their action read. The limits for script texts
    // and links, 50 and 500, likewise cut the lists and not the counts.
    EXPECT_EQ(std::ranges::count(page.m_Forms, L"a", &FormRecord::m_Action), 50);
    EXPECT_EQ(std::ranges::count(input.m_Forms, true, &DomFormRecord::m_bCollected), 50);
    EXPECT_THAT(page.m_ScriptTexts, SizeIs(50));
    EXPECT_THAT(page.m_Links, SizeIs(500));
}

// The forms beyond those read are empty: their records would only take memory, a lot of it.
TEST_F(Walk, CountsEveryFormAndKeepsRecordsOnlyForThoseRead)
{
    constexpr size_t kForms = 100'000;
    ASSERT_TRUE(Extract(Document(Nodes(kForms, {L"FORM", {{L"action", L"a"}}}))));
    EXPECT_EQ(page.m_nFormCount, static_cast<int32_t>(kForms));
    EXPECT_EQ(CountForms(page.m_Forms), kForms);
    EXPECT_THAT(input.m_Forms, SizeIs(50));
    // Leaves room for one record besides the 50 read. CountForms still has to reach 100,000 from
    // these few, so the number of records is not the number of forms.
    EXPECT_LE(page.m_Forms.size(), 51u);
}

TEST_F(Walk, GoesOnPastElementsThatFail)
{
    // Must exist before the walk starts, or the messages of the failing elements would be missed.
    const TraceCapture traces;
    EXPECT_TRUE(WalkOnly(Document({{.tag = L"HR", .isGone = true}, {.tag = L"HR", .throws = true}, {L"BR"}})));
    // Each HR would have written an L. Neither does, one failing with an error code and one by an
    // exception, and the BR behind them is still read.
    EXPECT_EQ(input.m_PageSignature, L"n");
    EXPECT_TRUE(traces.Contains(Severity::Warning, L"element 1: 0x80004005"));
    EXPECT_TRUE(traces.Contains(Severity::Error, L"the element is broken"));
}

TEST_F(Walk, RefusesNoDocumentAndOneThatComesAsAString)
{
    EXPECT_FALSE(WalkOnly(nullptr));
    // This kind of browser delivers its page as a collected string, so the walk refuses it even
    // with a valid document.
    EXPECT_FALSE(WalkOnly(Document({}), false, BrowserKind::Chrome));
    EXPECT_EQ(input.m_nElementCount, 0u);
}

TEST_F(Walk, ReadsTheRefreshDelayAndTheWholeHtmlInTestModeOnly)
{
    const auto refreshing = [](const wchar_t* content) {
        auto document = Document({{L"META", {{L"http-equiv", L"Refresh"}, {L"content", content}}}});
        document->Root().html = L"<Head>";
        return document;
    };
    // The delay is made of the digits before a semicolon. In the second case the quote, the minus
    // and the blank are skipped, 1 and 2 join to 12, and the x ends the number. Without a
    // semicolon, or without digits before it, the delay stays -1.
    for (const auto& [content, delay] : {std::pair{L"5;url=x", 5}, {L" \"-1 2x3;", 12}, {L"5", -1}, {L";5", -1}}) {
        ASSERT_TRUE(Extract(refreshing(content), true));
        EXPECT_EQ(std::tie(page.m_nRefreshDelay, page.m_DocumentHtml), std::tuple(delay, L"<Head>")) << content;
    }

    const auto document = refreshing(L"5;url=x");
    ASSERT_TRUE(Extract(document));
    EXPECT_EQ(std::tie(page.m_nRefreshDelay, page.m_DocumentHtml), std::tuple(-1, L""));

    // In test mode the whole HTML is required: when the root's cannot be read, the extraction
    // fails instead of leaving the text empty.
    document->Root().html.reset();
    EXPECT_FALSE(Extract(document, true));
}

TEST_F(Walk, ReadsTheUrlInLowerCaseOrLeavesTheOldOne)
{
    const auto document = Document({});
    std::wstring url = L"Old";
    // The document has no URL yet. The call reports failure and leaves the caller's string as it
    // was, its capital included.
    EXPECT_FALSE(DOMDataExtraction::ReadDocumentURL(document.Get(), url));
    EXPECT_EQ(url, L"Old");
    document->url = L"HTTP://A.test/";
    EXPECT_TRUE(DOMDataExtraction::ReadDocumentURL(document.Get(), url));
    EXPECT_EQ(url, L"http://a.test/");
}

} // namespace
} // namespace hexpane::test
