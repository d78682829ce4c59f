/*
 * Runs HtmlTextStats over short pieces of HTML and compares the labels, the field count and the
 * form records that come out. A scan is built on a vector of HtmlFormText that the test owns and
 * on the page's URL, then Process is called once. The label cases read the scan's getters; the
 * form cases read the vector, which keeps the result after a temporary scan is gone.
 */
#include "phishing/page/HtmlTextStats.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

TEST(LabelScan, FindsTheTextBesideEachField)
{
    // Each label comes out between two blanks, so neighbouring labels meet with two: " a  b  c ".
    // In the second row the password field directly follows the first field and finds no text, so
    // two fields share the one label " name " and unlabelled is true.
    const struct {
        const wchar_t* html;
        const wchar_t* labels;
        uint32_t fields;
        bool unlabelled = false;
    } cases[] = {
        {L"<p>user name<input type=\"text\"></p>", L" user name ", 1},
        {L"name<input><input type='password'>", L" name ", 2, true},
        {L" \t a \r\n\x85 b<b>c</b><input>", L" a b c ", 1},
        {L"\u043f\u0438\u043d<input>", L" \u043f\u0438\u043d ", 1},

        // The block before stands in for a run without a letter, once.
        {L"<div>old</div><div class=x>pin</div><br>12:<input><input>", L" pin ", 2, true},
        {L"<p>title</p>name<input><input>", L" name  title ", 2},
        {L"a<pre>b<input>", L" a b ", 1},

        {L"a<input type=\"hidden\"><input type=submit value=x><input type='radio'><inputs>", L"", 0},
        {L"a<input type=\"file\">b<input type=\"tel\">c<input name=\"x\">", L" a  b  c ", 3},
        {L"a<input type=hidden>", L" a ", 1}, // the type reads "hidden>"
        {L"a<b title=\"><input>'\" alt='\">'>b<input>", L" a b ", 1},
        {L"a<input title=\">", L"", 0},

        {L"&lt;a&gt;&amp;&quot;&nbsp;&copy;&#65;b<input>", L" <a>&\" b ", 1},
        {L"a & b<input>c<input>", L" a input>c ", 1},

        {L"land<select><option>peru</select><input>", L" land ", 1, true},
        {L"land<select id=a>peru<select>chile<input>", L" land  peru  chile ", 1},
        {L"a<script>x<input></script><style a>y</style><noscript>z</noscript>b<input>", L" a b ", 1},
        {L"a<input><script>long enough to be left<input>", L" a ", 1},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(testing::PrintToString(expected.html));
        std::vector<HtmlFormText> forms;
        HtmlTextStats scan(forms, L"http://a.test/");
        scan.Process(expected.html);
        EXPECT_EQ(scan.GetText(), expected.labels);
        EXPECT_EQ(scan.GetFieldCount(), expected.fields);
        EXPECT_EQ(scan.HasUnlabelledField(), expected.unlabelled);
    }
}

TEST(LabelScan, GivesEachLabelToTheLastFormBegun)
{
    std::vector<HtmlFormText> forms;
    HtmlTextStats(forms, L"http://a.test/")
        .Process(L"none<input><form action=\"a b\">one<input></form>two<input>"
                 L"<form action=b.php>three<input><form action=c method=post><form><formula>");
    // The end tag closes nothing here: "two" follows it and still goes to the first form, while
    // "none" precedes every form and is in no record. An unquoted action runs to the next blank,
    // so the second keeps its closing bracket.
    const std::vector<HtmlFormText> expected = {{L" one  two ", L"a b"}, {L" three ", L"b.php>"}, {L"", L"c"}, {}};
    EXPECT_EQ(forms, expected);
}

// The actions must read as those of the page's forms, with which they are matched.
TEST(LabelScan, ReadsEachActionAsTheBrowserDoesOnThePage)
{
    const std::wstring_view html = L"<form action=\"\\\\x.test\\a.php\"><form action=' http:a.php\n'>";
    // The second action is "http:a.php": a path on the http page, but on the https page the scheme
    // differs and a.php is read as the host.
    for (const auto& [page, second] : {std::pair(L"http://a.test/", L"a.php"), {L"https://a.test/", L"http://a.php"}}) {
        std::vector<HtmlFormText> forms;
        HtmlTextStats(forms, page).Process(html);
        const std::vector<HtmlFormText> expected = {{L"", L"//x.test/a.php"}, {L"", second}};
        EXPECT_EQ(forms, expected) << page;
    }
}

} // namespace
} // namespace hexpane::test
