/*
 * Asks the scoring methods that judge the content of a page: its forms, scripts, comments, images,
 * and the ratios between their counts. A test sets members of m_page, sometimes also the lists,
 * the live mode or the weight so far, and compares the answer of AskPage with an expected hit or
 * miss. State carries over from one question to the next within a test, so many expectations
 * depend on the steps above them. Limits are mostly pinned by a pair of values, one on either
 * side.
 */
#include "phishing/page/Extraction.h"
#include "phishing/scoring/methods/ComplexMethods.h"
#include "tests/phishing/scoring/Scoring.h"

namespace hexpane::test {
namespace {

using Forms = ScoringTest;

TEST_F(Forms, CredentialInputsLieInOneFormOrOutsideAll)
{
    AddForm(1, 0);
    EXPECT_EQ(AskPage("CredentialInputs"), Miss());
    // The page now counts a password that no entry of m_Forms holds, and it pairs with the one
    // plain input: 1 + 1 = 2. The form added next has 2 + 1 = 3 of its own.
    ++m_page.m_nPasswordInputs;
    EXPECT_EQ(AskPage("CredentialInputs"), Hit(L"2"));
    AddForm(2, 1);
    EXPECT_EQ(AskPage("CredentialInputs"), Hit(L"3"));
}

TEST_F(Forms, AreJudgedByWhereTheyPost)
{
    // The reference leads into the page's vector of forms, so a further AddForm could leave it
    // dangling.
    FormRecord& form = AddForm(1, 1);
    form.m_ActionExtension = L"php";
    form.m_ActionScheme = L"http";
    for (const wchar_t* action : {L"/login.php", L"https://x/login.php"}) {
        form.m_Action = action;
        EXPECT_EQ(AskPage("RelativePhpAction"), Miss()) << action;
    }
    EXPECT_EQ(AskPage("HttpsCredentialForm"), Miss());
    EXPECT_EQ(AskPage("HiddenEmailForm"), Miss());

    form.m_Action = L"login.php";
    form.m_ActionScheme = L"https";
    form.m_bHiddenEmail = true;
    form.m_HiddenEmail = L"a@b.c";
    EXPECT_EQ(AskPage("RelativePhpAction"), Hit(L"", L"login.php"));
    EXPECT_EQ(AskPage("HttpsCredentialForm"), Hit(L"login.php"));
    EXPECT_EQ(AskPage("HiddenEmailForm"), Hit(L"", L"login.php | a@b.c"));

    // Action, scheme and hidden address still fit; without credentials and inputs that is not
    // enough.
    form.m_bCredentialForm = form.m_bHasInputs = false;
    for (const char* method : {"RelativePhpAction", "HttpsCredentialForm", "HiddenEmailForm"})
        EXPECT_EQ(AskPage(method), Miss()) << method;
}

// The relative .php test is made on the action as the browser reads it on its page, and names that action.
TEST_F(Forms, AreRelativeAsTheBrowserReadsThem)
{
    FormRecord& form = AddForm(1, 1);
    const UrlData page = Parsed(L"http://site.test/a/b.html");
    // Backslashes count as slashes, so the first two name another host. A scheme without slashes
    // is relative if it is the page's own: "http:login.php" stays on the site, while
    // "https:x.test/login.php" leaves it. In the last, the leading space goes and the backslash
    // turns into a slash.
    const std::pair<const wchar_t*, IndicatorResult> cases[] = {
        {L"\\\\x.test\\login.php", Miss()},
        {L"/\\x.test/login.php", Miss()},
        {L"https:x.test/login.php", Miss()},
        {L"http:login.php", Hit(L"", L"login.php")},
        {L" x.test\\login.php", Hit(L"", L"x.test/login.php")},
    };
    for (const auto& [written, expected] : cases) {
        form.m_Action = written;
        // The derived fields come from m_Action, so this has to follow the assignment and precede
        // the question.
        ReadFormAction(form, page);
        EXPECT_EQ(AskPage("RelativePhpAction"), expected) << testing::PrintToString(std::wstring(written));
    }
}

TEST_F(Forms, ASingleInputCountsAfterAnotherIndicator)
{
    AddForm(0, 0);
    EXPECT_EQ(AskPage("SingleInputForm", R"("texts": ["1"])"), Miss());
    AddForm(1, 0);
    AddForm(0, 1);
    // The text " +1st" is read as 1: leading space, plus sign and trailing letters do no harm. The
    // empty form does not prevent the hit, but the form with two inputs added below does.
    EXPECT_EQ(AskPage("SingleInputForm", R"("texts": ["0", " +1st"])"), Hit());
    EXPECT_EQ(AskPage("SingleInputForm", R"("texts": ["0", "-1", "99"])"), Miss());
    AddForm(1, 1);
    EXPECT_EQ(AskPage("SingleInputForm", R"("texts": ["1"])"), Miss());
}

TEST_F(Forms, TheLastRedirectToATrustedSiteNamesIt)
{
    m_lists = R"("trustedDomainSites": [{"host": "a.test", "name": "A"}, {"host": "b.test", "name": "B"}],)";
    FormRecord& form = AddForm(0, 0);
    // Names and values pair up by index. The first two values are trusted but stand under names
    // that do not count; the other three have a fitting name and a value that leads to no trusted
    // site.
    form.m_HiddenNames = {L"redirect_url", L"url", L"redirect", L"redirect", L"redirect"};
    // The browser goes nowhere with a host that holds an escaped slash.
    form.m_HiddenValues = {L"http://a.test/", L"http://a.test/", L"ftp://a.test/", L"http://c.test/",
                           L"http://x%2f.a.test/"};
    EXPECT_EQ(AskPage("RedirectToTrustedSite"), Miss());
    // B comes from the second pair, since a later trusted value replaces an earlier one. The
    // untrusted third value does not clear it.
    form.m_HiddenNames = {L"redirect", L"direct", L"redirect"};
    form.m_HiddenValues = {L"http://a.test/", L"https://www.b.test/", L"http://c.test/"};
    EXPECT_EQ(AskPage("RedirectToTrustedSite"), Hit(L"", L"B"));
    // The browser that follows a value reads it as a URL.
    form.m_HiddenValues = {L" \thttps:\\\\a.te\nst\\x", L"", L"ht\rtp://c.test/"};
    EXPECT_EQ(AskPage("RedirectToTrustedSite"), Hit(L"", L"A"));
}

using Source = ScoringTest;

TEST_F(Source, EncodedScriptsAreNamed)
{
    const auto times = Repeated<std::wstring>;
    // Fills a line with blanks up to the given length; a longer one would be cut.
    const auto padded = [](std::wstring line, size_t length = 160) { return line.resize(length, L' '), line; };
    const std::wstring numbers = padded(L"array) array new array (" + times(L"12,", 21) + L"3)");
    // The first case has its marker split over two scripts, so they are searched as one text. Hex
    // encoding takes 21 escapes, not 20, on a line of 160 units, not 150; up to 100 units may
    // precede the first escape and up to 10 follow each percent sign, and "array" on the line
    // rules it out. A number array needs 21 commas without blanks between the numbers, and no
    // closing bracket between "array" and the opening one. Its label is the whole line, padding
    // included.
    const std::pair<std::vector<std::wstring>, std::wstring> cases[] = {
        {{L"function proc", L"ess(ar)"}, L"htmlcrypt encoded"},
        {{L"ky+codeIt"}, L"psyral phobia encoded"},
        {{L"x\n" + padded(times(L"%41", 21))}, L"hex encoded"},
        {{padded(times(L"%41", 21), 150)}, L""},
        {{padded(times(L"%41", 20))}, L""},
        {{times(L"x", 100) + times(L"%0123456789", 21)}, L"hex encoded"},
        {{times(L"x", 101) + times(L"%0123456789", 21)}, L""},
        {{times(L"%0123456789a", 21)}, L""},
        {{padded(times(L"%41", 21) + L"array")}, L""},
        {{L"x\n" + numbers + L"\ny"}, numbers},
        {{padded(L"array(" + times(L"12,", 20) + L"3)")}, L""},
        {{padded(L"array(" + times(L"1, ", 30))}, L""},
        {{padded(L"array)(" + times(L"1,", 30))}, L""},
        // Searching for a bracket from each of these would take hours.
        {{times(L"array", 1'000'000)}, L""},
        {{times(L"array", 1'000'000) + L"("}, L""},
    };
    for (const auto& [scripts, label] : cases) {
        m_page.m_ScriptTexts = scripts;
        // The cut keeps a failure message from printing five million units.
        EXPECT_EQ(AskPage("EncodedScript"), label.empty() ? Miss() : Hit(L"", label)) << scripts[0].substr(0, 200);
    }

    m_page.m_ScriptTexts.clear();
    m_page.m_ScriptLanguages = {L"javascript", L"vbscript.encode"};
    EXPECT_EQ(AskPage("EncodedScript"), Hit(L"", L"jscript.encode"));
    // The language set above is still there, so this also shows that the marker in a comment comes
    // before it.
    m_page.m_Comments = {L"by htmlcrypt ", L"2"};
    EXPECT_EQ(AskPage("EncodedScript"), Hit(L"", L"htmlcrypt encoded"));
}

TEST_F(Source, SavedCopiesAreNamed)
{
    EXPECT_EQ(AskPage("SavedPage"), Miss());
    for (const auto& [comment, label] : {std::pair(L"by httrack website copier", L"winhttrack website copier"),
                                         {L"this document saved from", L"opera copy"},
                                         {L"saved from url=", L"internet explorer copy"}}) {
        // Comments pile up, so each new one has to win over those before it, as the script source
        // below wins over all three.
        m_page.m_Comments.emplace_back(comment);
        EXPECT_EQ(AskPage("SavedPage"), Hit(L"", label));
    }
    m_page.m_ScriptSources = {L"page_files\\a.js"};
    EXPECT_EQ(AskPage("SavedPage"), Hit(L"", L"[name]_files/ folder"));
    m_page = {};
    m_page.m_ImageSources = {L"page_files/logo.gif"};
    EXPECT_EQ(AskPage("SavedPage"), Hit(L"", L"[name]_files/ folder"));
}

TEST_F(Source, APopupScriptHasAllItsMarkersInOneScript)
{
    // Between them these scripts hold every marker, but the first lacks "http", the second a timer
    // and the third "createpopup". Completing the last one gives the hit.
    m_page.m_ScriptTexts = {L"createpopup settimeout tahoma", L"createpopup vuln_html", L"setinterval tahoma http"};
    EXPECT_EQ(AskPage("PopupScript"), Miss());
    for (const wchar_t* script : {L"createpopup settimeout tahoma http", L"createpopup setinterval vuln_html"}) {
        m_page.m_ScriptTexts.back() = script;
        EXPECT_EQ(AskPage("PopupScript"), Hit(script));
    }
}

TEST_F(Source, AFlashOnlyPageHasNothingElse)
{
    const auto isFlashOnly = [&](bool flash, int32_t forms, int32_t elements, const wchar_t* body) {
        m_page.m_bHasFlash = flash;
        m_page.m_nFormCount = forms;
        m_page.m_nElementCount = elements;
        SetBody(body);
        return AskPage("FlashOnlyPage").matched;
    };
    // The one hit lies on the limit of 100 elements; each miss below changes a single condition.
    EXPECT_TRUE(isFlashOnly(true, 0, 100, L""));
    EXPECT_FALSE(isFlashOnly(true, 0, 101, L""));
    EXPECT_FALSE(isFlashOnly(true, 1, 100, L""));
    EXPECT_FALSE(isFlashOnly(true, 0, 100, L"x"));
    EXPECT_FALSE(isFlashOnly(false, 0, 100, L""));
}

class Images : public ScoringTest {
protected:
    // The three lists grow together, so one index stands for the same image in each.
    void AddImages(size_t count, int32_t width, int32_t height)
    {
        m_page.m_ImagePaths.insert(m_page.m_ImagePaths.end(), count, L"/i");
        m_page.m_ImageWidths.insert(m_page.m_ImageWidths.end(), count, width);
        m_page.m_ImageHeights.insert(m_page.m_ImageHeights.end(), count, height);
    }
};

TEST_F(Images, OfTextSizeStandInForLabels)
{
    const auto ask = [&](const std::string& references) {
        return AskPage("TextSizedImages", R"("texts": [)" + references + "]");
    };
    // The corners 24 x 12 and 432 x 36 still count as text size, giving 4. One unit more in width,
    // or one less in height below, does not.
    AddImages(2, 24, 12);
    AddImages(2, 432, 36);
    AddImages(1, 433, 36);
    EXPECT_EQ(ask(R"("1")"), Miss(L"", L"4"));
    AddImages(1, 24, 11);
    m_page.m_TextData.m_LabelText.assign(8, L'x');
    EXPECT_EQ(ask(""), Miss(L"", L"4"));
    m_page.m_TextData.m_LabelText.pop_back();
    EXPECT_EQ(ask(""), Hit(L"", L"0"));

    m_page.m_TextData.m_bUnlabelledField = true;
    EXPECT_EQ(ask(R"("1")"), Miss(L"", L"4"));
    // The text-sized count stays 4 while the total grows: 6 images miss, these 8 hit, and a ninth
    // misses again at the end.
    AddImages(2, 0, 0);
    EXPECT_EQ(ask(R"("1", "0", "-2147483648")"), Hit(L"", L"4"));
    EXPECT_FALSE(ask(R"("1", "-2")").matched);
    EXPECT_FALSE(ask(R"("9")").matched);

    m_page.m_TextData.m_LabelText.assign(101, L'x');
    EXPECT_FALSE(ask(R"("1")").matched);
    m_page.m_TextData.m_LabelText.pop_back();
    EXPECT_TRUE(ask(R"("1")").matched);
    AddImages(1, 0, 0);
    EXPECT_FALSE(ask(R"("1")").matched);
}

TEST_F(Images, AsTextAreSoughtInTestModeOnly)
{
    const auto ask = [&](const std::string& references = R"("1")") {
        return AskPage("TextAsImages", R"("texts": [)" + references + "]");
    };
    m_page.m_BackgroundImages = {L"page.png"};
    EXPECT_EQ(ask(), Miss());
    m_liveMode = false;
    EXPECT_EQ(ask(R"("1", "-2")"), Miss());
    EXPECT_EQ(ask(R"("=1")"), Miss());
    EXPECT_FALSE(m_page.m_bTextAsImages);
    EXPECT_EQ(ask(R"("1", "=0")"), Hit(L"", L"one big image"));
    // Besides answering, the method marks the page, which the misses before left alone.
    EXPECT_TRUE(m_page.m_bTextAsImages);

    // Either weight blocks "=0" but not "=2". The last one, -1, stays in force for the questions
    // below.
    for (const char* weight : {"0.95", "-1"}) {
        m_weightSoFar = weight;
        EXPECT_FALSE(ask(R"("1", "=0")").matched) << weight;
        EXPECT_TRUE(ask(R"("1", "=2")").matched) << weight;
    }

    m_page.m_TextData.m_nWordCount = 3;
    // This text has two gaps, as the test of CountTextGaps counts them.
    SetBody(L"a. b. c.");
    AddImages(1, 100, 15);
    EXPECT_EQ(ask(), Miss()) << "two gaps are too many for one image";
    AddImages(1, 100, 23);
    EXPECT_EQ(ask(), Hit(L"", L"images for sentence/paragraph"));
    AddImages(1, 20, 10);
    EXPECT_EQ(ask(), Hit(L"", L"images for words"));
}

TEST_F(Images, LeaveGapsInTheText)
{
    // A closing mark with a blank behind it makes a gap, so "a. b! C? 1." has three and its final
    // mark adds none. A carriage return right after the mark prevents one. Of the two double
    // blanks in "a  b  c." one counts.
    const std::pair<const wchar_t*, size_t> cases[] = {
        {L"ok. fine.", 1},  {L"Ok. Fine  now .", 2}, {L"a. b! C? 1.", 3},
        {L"a. b.\r C.", 1}, {L"a  b  c.", 1},        {L"no  end \n.", 0},
    };
    for (const auto& [text, gaps] : cases)
        EXPECT_EQ(ComplexMethods::CountTextGaps(text), gaps) << text;
}

using Statistics = ScoringTest;

TEST_F(Statistics, OfWordsAndInputs)
{
    TextData& text = m_page.m_TextData;
    text.m_nWordCount = 200;
    // Without a form the number of fields is 0 and is taken as 1, so the 200 words are divided by
    // 1.
    EXPECT_EQ(AskPage("WordsPerInput", R"("integer": 150)"), Hit(L"200", L"150"));
    EXPECT_EQ(AskPage("InputDensity"), Miss());

    AddForm(1, 1).m_nSelects = 1;
    // One input, one password and one select make 3 fields: 200 / 3 is 66, which is not above 66.
    EXPECT_EQ(AskPage("WordsPerInput", R"("integer": 66)"), Miss(L"66"));
    text.m_nWordCount = 30;
    text.m_nLineBreaks = 2;
    EXPECT_EQ(AskPage("InputDensity"), Hit(L"0.66667", L"0.66667"));
    text.m_nLineBreaks = 100;
    EXPECT_EQ(AskPage("InputDensity"), Hit(L"0.02", L"0.02"));
    text.m_nWordCount = 1200;
    EXPECT_EQ(AskPage("InputDensity"), Miss());
}

TEST_F(Statistics, OfImages)
{
    // A share of 0 would exceed -1; a page without images misses all the same.
    EXPECT_EQ(AskPage("ImageStatisticShare", R"("number": -1)"), Miss());
    EXPECT_EQ(AskPage("ImageAreaRatio"), Miss());

    m_page.m_ImageSources.resize(4);
    m_page.m_nImageStatistic = 3;
    EXPECT_EQ(AskPage("ImageStatisticShare", R"("number": 0.5)"), Hit(L"0.750000", L"0.750000"));
    EXPECT_EQ(AskPage("ImageStatisticShare", R"("number": 0.75)"), Miss());

    m_page.m_nImageArea = 4800;
    EXPECT_EQ(AskPage("ImageAreaRatio"), Miss(L"2000/10000"));
    m_page.m_nImageArea = 12000;
    EXPECT_EQ(AskPage("ImageAreaRatio"), Hit(L"5000/10000", L"0.40"));
    // Paragraphs, line breaks and table rows add up to 2 + 1 + 1 = 4 lines. The 5000 above was for
    // no lines, taken as one, and a quarter of it is 1250.
    m_page.m_nParagraphs = 2;
    m_page.m_nLineBreaks = m_page.m_nTableRows = 1;
    EXPECT_EQ(AskPage("ImageAreaRatio"), Miss(L"1250/10000"));
}

TEST_F(Statistics, BearCountsAtTheEndsOfTheirRange)
{
    // The loop assigns the forms directly instead of through AddForm, so this count is set by
    // hand.
    m_page.m_nFormsWithInputs = 1;
    for (const int32_t count : {INT32_MAX, INT32_MIN, -1}) {
        m_page.m_Forms.assign(2, {});
        // Two forms with two such counts each add up to four times the limit, more than an int32_t
        // holds.
        for (FormRecord& form : m_page.m_Forms)
            form.m_nSelects = form.m_nTextAreas = count;
        m_page.m_nParagraphs = m_page.m_nLineBreaks = m_page.m_nTableRows = count;
        m_page.m_nImageArea = m_page.m_TextData.m_nWordCount = INT32_MAX;
        EXPECT_FALSE(AskPage("WordsPerInput").matched) << count;
        EXPECT_EQ(AskPage("InputDensity").matched, count > 0) << count;
        EXPECT_FALSE(AskPage("ImageAreaRatio").matched) << count;
    }
}

TEST_F(Statistics, OnlyASumOfZeroCountsAsOne)
{
    m_page.m_TextData.m_nWordCount = 36;
    m_page.m_nImageArea = 12000;
    FormRecord& form = AddForm(1, 0);
    // Words a field, lines and image area to text area for: fields (selects), paragraphs.
    const std::tuple<int32_t, int32_t, IndicatorResult, IndicatorResult, IndicatorResult> cases[] = {
        {-1, 0, Miss(L"36"), Hit(L"0.25", L"0.25"), Hit(L"5000/10000", L"0.40")},
        {-2, -1, Miss(L"-36"), Hit(L"0.5", L"0.5"), Miss(L"-5000/10000")},
        {-3, -2, Miss(L"-18"), Hit(L"1", L"1"), Miss(L"-2500/10000")},
    };
    for (const auto& [selects, paragraphs, wordsPerInput, inputDensity, imageAreaRatio] : cases) {
        form.m_nSelects = selects;
        m_page.m_nParagraphs = paragraphs;
        EXPECT_EQ(AskPage("WordsPerInput", R"("integer": 36)"), wordsPerInput) << selects;
        EXPECT_EQ(AskPage("InputDensity"), inputDensity) << paragraphs;
        EXPECT_EQ(AskPage("ImageAreaRatio"), imageAreaRatio) << paragraphs;
    }
}

TEST_F(Statistics, OfLinksIgnorePagesThatRepeatThem)
{
    const auto ask = [&](std::initializer_list<int32_t> occurrences, int32_t own) {
        m_page = {};
        m_page.m_PageUrl = Parsed(L"http://a.test/");
        m_page.m_LinkHostCounts.Add(L"a.test", own);
        for (const int32_t count : occurrences) {
            // The number of links so far serves as a URL not used before, as long as the counts
            // are positive.
            m_page.m_LinkUrlCounts.Add(std::to_wstring(m_page.m_Links.size()), count);
            m_page.m_Links.resize(m_page.m_Links.size() + count);
        }
        m_page.m_HttpLinks = m_page.m_Links;
        return AskPage("SameHostLinkShare", R"("number": 0.5)");
    };
    EXPECT_EQ(ask({9, 1}, 6), Hit(L"0.500000", L"0.600000"));
    EXPECT_EQ(ask({9, 1}, 5), Miss());
    // All 11 links lead to the page's own host, a share of 1, so the miss comes from the repeated
    // URLs alone.
    EXPECT_EQ(ask({9, 2}, 11), Miss());
    EXPECT_EQ(ask({10, 1, 1, 1}, 13), Miss());
}

TEST_F(Statistics, SignaturesAreEqualOrSimilar)
{
    // The texts are a threshold, then pairs of signature and name; the last signature has no name,
    // hence the blank hit. "2nIG" differs from "2nIB" in one unit of four, 0.25 and below 0.3, yet
    // the answer is bank: an equal signature wins over a similar one listed earlier. A difference
    // of 0.25 does not pass a threshold of 0.25. With 0 or "inf" even an equal signature misses.
    const std::tuple<const wchar_t*, const char*, IndicatorResult> cases[] = {
        {L"2nIG", "0.3", Hit(L"", L"bank")},
        {L"2nIS", " +3e-1x", Hit(L"", L"shop")},
        {L"2NIB", "0.1", Hit(L"", L"shop")},
        {L"2nIS", "0.25", Miss()},
        {L"2nISSG", "0.4", Miss()},
        {L"2nIG", "0", Miss()},
        {L"2nIG", "inf", Miss()},
        {L"shop", "0.3", Miss()},
        {L"CCCCCCC", "0.3", Hit()},
        {L"", "9", Miss()},
    };
    for (const auto& [signature, threshold, expected] : cases) {
        m_page.m_PageSignature = signature;
        const std::string texts = '"' + std::string(threshold) + R"(", "2nIB", "shop", "2nIG", "bank", "CCCCCCC")";
        EXPECT_EQ(AskPage("PageSignatureMatch", R"("texts": [)" + texts + "]"), expected) << signature << threshold;
    }
}

TEST_F(Statistics, TheScoreSoFarLiesBetweenTwoBounds)
{
    // Both bounds belong to the range. The last weight, 0.49, stays set for the questions below.
    for (const auto& [weight, expected] : {std::pair("0.5", true), {"1", true}, {"0.49", false}}) {
        m_weightSoFar = weight;
        EXPECT_EQ(AskPage("ScoreInRange", R"("texts": [".5", "1"])").matched, expected) << weight;
    }
    EXPECT_EQ(AskPage("ScoreInRange", R"("texts": ["-1", "0.49"])"), Hit());
    // Bounds too small or too large for a double still work, but a third text below makes the
    // question miss although 0.49 lies between 0 and 1.
    EXPECT_EQ(AskPage("ScoreInRange", R"("texts": ["1e-999", "1e999"])"), Hit());
    EXPECT_EQ(AskPage("ScoreInRange", R"("texts": ["0", "0.4"])"), Miss());
    EXPECT_EQ(AskPage("ScoreInRange", R"("texts": ["0", "1", "1"])"), Miss());
}

} // namespace
} // namespace hexpane::test
