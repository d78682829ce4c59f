#include "base/text/StringUtilities.h"

#include <gtest/gtest.h>

namespace hexpane::test {
namespace {

using namespace StringUtilities;
using namespace std::string_literals;
using Texts = std::vector<std::wstring>;

struct Change {
    std::wstring before;
    std::wstring after;
    int result;
};

template <class Clean>
void ExpectChanges(Clean clean, std::initializer_list<Change> changes)
{
    for (const Change& change : changes) {
        std::wstring text = change.before;
        EXPECT_EQ(static_cast<int>(clean(text)), change.result) << change.before;
        EXPECT_EQ(text, change.after);
    }
}

std::wstring Repeat(std::wstring_view piece, size_t times)
{
    std::wstring text;
    while (times--)
        text += piece;
    return text;
}

TEST(StringUtilities, ClassesKnowEveryScriptButCaseOnlyAscii)
{
    EXPECT_TRUE(IsAllDigits(L"09\u0663"));
    EXPECT_FALSE(IsAllDigits(L"1a"));
    EXPECT_FALSE(IsAllDigits(nullptr));
    EXPECT_EQ(CountLeadingDigits(L"09\u0663"), 2);
    EXPECT_TRUE(IsAllWhitespace(L" \t\v\r\u00A0\u3000"));
    EXPECT_FALSE(IsAllWhitespace(L" \x1F"));
    EXPECT_EQ(ToLower(L"@AZ[\u00C4"), L"@az[\u00C4");
    EXPECT_EQ(ToLower("AZ\xC4"), "az\xC4");
    EXPECT_EQ(ToUpper(L"`az{\u00E4"), L"`AZ{\u00E4");
}

TEST(StringUtilities, FindsTheFirstOccurrenceInAnyCase)
{
    const std::wstring text = L"a " + Repeat(L"aB", 30) + L"c";
    EXPECT_EQ(FindNoCase(text, L"Ab"), &text[2]);
    EXPECT_EQ(FindNoCase(text, L"C"), &text.back());
    EXPECT_EQ(FindNoCase(text, Repeat(L"Ab", 20) + L"C"), &text[22]);
    EXPECT_EQ(FindNoCase(text, Repeat(L"Ab", 20) + L"d"), nullptr);
    EXPECT_EQ(FindNoCase(text, std::wstring_view()), text.data());
    EXPECT_EQ(FindNoCase(text, nullptr), nullptr);
    EXPECT_EQ(FindNoCase(nullptr, L""), nullptr);
}

TEST(StringUtilities, CountsEntriesAndOnlyFirstOccurrencesAsWords)
{
    const wchar_t* const array[] = {L"bank", L"PIN"};
    const Texts list(std::begin(array), std::end(array));
    const struct {
        const wchar_t* text;
        int minimum;
        bool anywhere;
        bool asWords;
    } cases[] = {
        {L"Bank pin", 2, true, true},    {L"Bank pin", 3, false, false}, {L"banking bank", 1, true, false},
        {L"1bank\u00E9", 1, true, true}, {L"spin", 1, true, false},      {L"nothing", 0, false, false},
        {L"", 0, false, false},
    };
    for (const auto& [text, minimum, anywhere, asWords] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ContainsAnyOf(text, array, minimum), anywhere);
        EXPECT_EQ(ContainsAnyInList(text, list, minimum), anywhere);
        EXPECT_EQ(ContainsAnyWordOf(text, array, minimum), asWords);
        EXPECT_EQ(ContainsAnyWordInList(text, list, minimum), asWords);
    }
}

TEST(StringUtilities, Converts)
{
    EXPECT_EQ(WideToUtf8(L"a\u00E9\U0001F600\0b"s), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("a\xC3\xA9\xF0\x9F\x98\x80"), L"a\u00E9\U0001F600");
    EXPECT_EQ(Utf8ToWide(nullptr), L"");
    EXPECT_EQ(IntToString(4294967295), L"-1");
    EXPECT_EQ(FloatToString(0.89F), L"0.890000");
    EXPECT_EQ(FloatToString(-0x1p127F), L"-170141183460469231731687303715884105728.000000");
    EXPECT_EQ(ToInt(L" -12px"), -12);
    EXPECT_EQ(ToInt(L"+99999999999999999999"), INT32_MAX);
    EXPECT_EQ(ToInt(L"-99999999999999999999"), INT32_MIN);
}

TEST(StringUtilities, SplitsAndTokenizesOntoTheEndOfAList)
{
    Texts items;
    EXPECT_EQ(Split(L".a..bc.", items, L'.'), 2);
    EXPECT_EQ(Split(L"", items, L'.'), 0);
    EXPECT_EQ(Split(L".a..", items, L'.', true), 6);
    EXPECT_EQ(items, (Texts{L"a", L"bc", L".", L"a", L".", L"."}));

    items.clear();
    EXPECT_EQ(Tokenize(L" ba-aab\u00A0?! x", items, L"", true, true), 3);
    EXPECT_EQ(Tokenize(L",a b;;c!!.", items, L",;"), 5);
    EXPECT_EQ(items, (Texts{L"bab", L"", L"x", L"a b", L"c!!."}));
}

TEST(StringUtilities, BuildsTexts)
{
    EXPECT_EQ(ReplaceAll(L"aXaa", L"a", L"aa"), L"aaXaaaa");
    EXPECT_EQ(ReplaceAll(L"ab", L"", L"x"), L"ab");

    std::wstring text;
    EXPECT_EQ(AppendWithSpace(text, L"ab"), 0U);
    EXPECT_EQ(AppendWithSpace(text, L"c"), 3U);
    AssignIfEmpty(text, L"other");
    EXPECT_EQ(text, L"ab c");

    Texts list{L"a", L"b"};
    EXPECT_TRUE(AppendAll(list, list));
    EXPECT_EQ(list, (Texts{L"a", L"b", L"a", L"b"}));
}

TEST(StringUtilities, MeasuresEditDistanceIgnoringCase)
{
    EXPECT_EQ(EditDistance(L"Kitten", L"sittings"), 4);
    EXPECT_EQ(EditDistance(L"flaw", L"LAWN"), 2);
    EXPECT_EQ(EditDistance(L"", L"abc"), 3);
}

TEST(StringUtilities, CleansWords)
{
    const std::wstring longest = L"!!" + std::wstring(kMaxCleanedLength - 2, L'a');
    const Change tooLong{longest + L'a', longest + L'a', 0};
    const Change justShortEnough{longest, longest.substr(2), 2};

    ExpectChanges(StripDigitRunsAndControls, {{L"ab1234", L"ab1234", false},
                                              {L"ab12345", L"ab5", true},
                                              {L"12345678x", L"x", true},
                                              {L"a\tb\u00A9\x7F", L"a b  ", true},
                                              {L"a\tbc", L"a\tbc", false}});
    ExpectChanges(RemovePunctuation, {{L"a-\u00E9/ 1\u2026", L"a\u00E9/ 1", 2}, justShortEnough, tooLong});
    ExpectChanges(RemoveNonAlphanumeric, {{L"a-\u00E9/ 1", L"a\u00E91", 3}, justShortEnough, tooLong});
    ExpectChanges(CollapseRepeatedChars, {{L"baaab", L"bab", 1},
                                          {L"book feet", L"book feet", 0},
                                          {L"boook bOOk", L"bok bOk", 2},
                                          {L"aabaa", L"abaa", 1},
                                          tooLong});
    ExpectChanges(NormalizeWord, {{L"p-pay", L"pay", 0}});

    EXPECT_EQ(CollapseWhitespace(L"  a\t b \nc\x01\r", false), L"a\tb c ");
    EXPECT_EQ(CollapseWhitespace(L"  a\t b\n", true), L"a b ");
}

TEST(StringUtilities, EachDecoderKeepsItsOwnRuleForReferences)
{
    const struct {
        const char* text;
        std::wstring html;
        std::wstring numeric;
        std::wstring fixedWidth;
    } cases[] = {
        {"&#9;...", L"&#9;...", L"\t...", L"&#9;..."},
        {"&#65;..", L"A..", L"A..", L"&#65;.."},
        {"&#65;", L"&#65;", L"A", L"&#65;"},
        {"&#9;", L"&#9;", L"&#9;", L"&#9;"},
        {"&#0065;&#00066;", L"AB", L"AB", L"AB"},
        {"&#000065;", L"&#000065;", L"A", L"&#000065;"},
        {"&#65601;", L"A", L"&#65601;", L"A"},
        {"&#00;..", L"\0.."s, L"&#00;..", L"&#00;.."},
        {"%41&amp;", L"%41&", L"A&amp;", L"%41&"},
        {"&#0038;#0065;", L"&#0065;", L"A", L"&#0065;"},
        {".&amp;#0065;", L".A", L".&amp;#0065;", L".&#0065;"},
        {"\xC3\xA9%", L"\u00E9%", L"\u00E9%", L"\uFFC3\uFFA9%"},
    };
    for (const auto& [text, html, numeric, fixedWidth] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DecodeHtmlEntities(text), html);
        EXPECT_EQ(DecodeNumericEntities(text), numeric);
        std::wstring wide;
        EXPECT_TRUE(DecodeEntitiesToWide(text, wide));
        EXPECT_EQ(wide, fixedWidth);
    }
}

TEST(StringUtilities, HexPairStopsAtTheEndOfTheText)
{
    const wchar_t* const text = L"%4a%g7%5";
    const wchar_t* position = text;
    EXPECT_EQ(HexPairToChar(position), L'J');
    EXPECT_EQ(HexPairToChar(++position), 7);
    EXPECT_EQ(HexPairToChar(++position), 5);
    EXPECT_EQ(position, text + 7);
}

// Work that grew with the square of these sizes would take hours.
TEST(StringUtilities, FinishesHostileTextsOfMillionsOfUnits)
{
    constexpr size_t kMany = 1'000'000;
    EXPECT_EQ(DecodeNumericEntities(L"&" + Repeat(L"#38;", kMany) + L"#65;"), L"A");
    EXPECT_EQ(DecodeHtmlEntities(WideToUtf8(Repeat(L"&amp;.", kMany))).size(), 2 * kMany);
    EXPECT_EQ(FindNoCase(Repeat(L"a", 4 * kMany), Repeat(L"a", kMany) + L"b"), nullptr);

    std::wstring years = Repeat(L"2024 ", kMany);
    StripDigitRunsAndControls(years);
    EXPECT_EQ(years.size(), kMany);
}

} // namespace
} // namespace hexpane::test
