/*
 * Pins down the comparison methods of the scoring and the text searches beneath them. The first
 * test fills one page record and puts a table of questions to it, each with the exact answer
 * expected, including the value and operand that the answer names. The others call the matching
 * functions directly; two of them compare a fast search with a plain one on random texts, where
 * the plain one defines the right answer.
 */
#include "base/text/StringUtilities.h"
#include "base/text/TextSearch.h"
#include "phishing/scoring/methods/Compare.h"
#include "tests/phishing/scoring/Scoring.h"

#include <random>

namespace hexpane::test {
namespace {

namespace Compare = ComplexMethods::Compare;
using Comparisons = ScoringTest;

TEST_F(Comparisons, CompareTheFieldWithTheOperand)
{
    m_page.m_nFormCount = 5;
    m_page.m_nLinkStatistic = 3;
    m_page.m_LinkStatisticText = L"example.org";
    for (const int32_t passwords : {1, 7, 9})
        AddForm(1, passwords);
    m_page.m_AnchorTexts = L"login here";
    // Joined without a separator these read "abc de", the value ContainsAtLeast reports: it finds
    // "bc" across the first two links.
    m_page.m_Links = {L"ab", L"c d", L"e"};

    // Some rows show which candidate is reported. Among the password counts 1, 7, 9 the first
    // above 6 is 7, and a miss names 9, the last. Contains follows the operands, so "here" wins
    // over "log"; Equals follows the links, so "c d" wins over "e". LessThan misses on a list
    // although 1 is below 6. ContainsAtLeast takes its first text as the number needed: of "l",
    // "h" and "z" two are found, and 3 are asked for.
    const Question cases[] = {
        {"FormCount", "GreaterThan", R"("integer": 5)", Miss(L"5")},
        {"FormCount", "GreaterThan", R"("integer": 4)", Hit(L"5", L"4")},
        {"FormCount", "GreaterThan", R"("integer": 4, "operand": "Text")", Miss()},
        {"PasswordInputCounts", "GreaterThan", R"("integer": 6, "operand": "Text")", Hit(L"7", L"6")},
        {"PasswordInputCounts", "GreaterThan", R"("integer": 9)", Miss(L"9")},
        {"TrustedLinkCount", "GreaterThan", R"("integer": 2)", Hit(L"3", L"example.org")},
        {"TrustedLinkCount", "GreaterThan", R"("integer": 3, "operand": 6)", Miss(L"3")},
        {"AnchorTexts", "GreaterThan", R"("integer": -1)", Miss()},
        {"FormCount", "LessThan", R"("integer": 6)", Hit(L"5", L"6")},
        {"FormCount", "LessThan", R"("integer": 5)", Miss(L"5")},
        {"PasswordInputCounts", "LessThan", R"("integer": 6)", Miss()},
        {"TrustedLinkCount", "LessThan", R"("integer": 6)", Miss()},
        {"LiveMode", "IsTrue", "", Hit(L"true")},
        {"EndOfPage", "IsTrue", "", Miss(L"false")},
        {"FormCount", "IsTrue", "", Miss()},
        {"FormCount", "Equals", R"("integer": 5, "operand": "Text")", Hit(L"5", L"5")},
        {"FormCount", "Equals", R"("integer": 4)", Miss()},
        {"AnchorTexts", "Equals", R"("texts": ["login", "Login here"])", Miss(L"login here")},
        {"Links", "Equals", R"("texts": ["e", "c d"])", Hit(L"c d", L"c d")},
        {"Links", "Equals", R"("texts": ["a"])", Miss(L"e")},
        {"AnchorTexts", "Contains", R"("texts": ["here", "log"])", Hit(L"login here", L"here")},
        {"AnchorTexts", "Contains", R"("text": "gin", "texts": ["log"])", Hit(L"login here", L"gin")},
        {"AnchorTexts", "Contains", R"("text": "LOG")", Miss(L"login here")},
        {"AnchorTexts", "Contains", R"("text": "log", "operand": "Integer")", Miss()},
        {"Links", "Contains", R"("text": "a", "texts": ["d"])", Hit(L"c d", L"d")},
        {"AnchorTexts", "ContainsWord", R"("texts": ["log", "HERE"])", Hit(L"login here", L"HERE")},
        {"Links", "ContainsWord", R"("texts": ["a", "d"])", Hit(L"c d", L"d")},
        {"AnchorTexts", "EndsWith", R"("texts": ["", "login", "re"])", Hit(L"login here", L"re")},
        {"Links", "EndsWith", R"("texts": ["e"])", Miss()},
        {"AnchorTexts", "StartsWith", R"("text": "log")", Hit(L"", L"log")},
        {"AnchorTexts", "StartsWith", R"("text": "here")", Miss()},
        {"Links", "StartsWith", R"("text": "")", Miss()},
        {"Links", "ContainsAtLeast", R"("texts": ["2", "z", "bc", "a", "e"])", Hit(L"abc de", L"2")},
        {"AnchorTexts", "ContainsAtLeast", R"("texts": ["3", "l", "h", "z"])", Miss(L"login here")},
        {"AnchorTexts", "ContainsAtLeast", R"("texts": ["0"])", Hit(L"login here", L"0")},
        {"AnchorTexts", "ContainsAtLeast", R"("texts": [])", Miss()},
        {"LiveMode", "AlwaysFalse50", "", Miss()},
        {"LiveMode", "AlwaysFalse55", "", Miss()},
    };
    ExpectAnswers(cases);
}

TEST(Compare, AWordHasNoLetterBesideIt)
{
    // Case is ignored, and digits and punctuation may touch the word. In the first text the hit is
    // the second occurrence.
    for (const wchar_t* text : {L"Banking bank", L"bank!", L"1BANK2"})
        EXPECT_TRUE(Compare::ContainsWord(L"bank", text)) << text;
    for (const wchar_t* text : {L"banking", L"banks", L"\u00E9bank", L""})
        EXPECT_FALSE(Compare::ContainsWord(L"bank", text)) << text;
    // The occurrence at index 1 has x before it. The search resumes at index 4, past its end, and
    // so passes over the overlapping one at index 3, which would be a word.
    EXPECT_FALSE(Compare::ContainsWord(L"a a", L"xa a a")) << "the search goes on behind an occurrence";
    EXPECT_FALSE(Compare::ContainsWord(L"", L"text"));
}

TEST(Compare, StarsTakeALimitedNumberOfUnits)
{
    // The first star may skip 32 units but not 33, a later one two but not three. A closing star
    // needs at least one unit, so "myban" fails where "mybank" passes. Text behind the last letter
    // of a star pattern does not matter: "*.bank" accepts "x.banking".
    const std::tuple<std::wstring, std::wstring, bool> cases[] = {
        {L"bank", L"bank", true},
        {L"banks", L"bank", false},
        {L"myban", L"*ban*", false},
        {L"mybank", L"*ban*", true},
        {L"x.banking", L"*.bank", true},
        {L"abcx", L"*a*b*c*", true},
        {L"abc", L"*a*b*c*", false},
        {std::wstring(32, L'x') + L"a..b", L"*a*b", true},
        {std::wstring(33, L'x') + L"a..b", L"*a*b", false},
        {L"a...b", L"*a*b", false},
        // Tried one way after the other, this would take 3^200 steps.
        {std::wstring(1000, L'a'), Repeated<std::wstring>(L"*a", 200) + L"*b*", false},
    };
    for (const auto& [text, pattern, expected] : cases)
        EXPECT_EQ(Compare::WildcardMatch(text, pattern), expected) << pattern;
}

// Reference for the star match. Up to the first star units must be equal; after it each unit is
// tried as the next pattern letter, with the rest matched recursively on a budget of 2, or else
// skipped. For "aab" and "*ab" the first a fails because b does not follow, which costs one skip:
// budget 0 answers false, budget 1 true.
bool BacktrackingStarMatch(std::wstring_view text, std::wstring_view pattern, size_t budget)
{
    if (text.empty() || pattern.empty())
        return false;
    bool afterStar = false;
    for (size_t t = 0, p = 0, skipped = 0; p < pattern.size();) {
        if (t == text.size())
            return false;
        if (pattern[p] == L'*') {
            afterStar = true;
            ++p;
        } else if (!afterStar) {
            if (text[t++] != pattern[p++])
                return false;
        } else if (text[t++] == pattern[p] &&
                   (p + 1 == pattern.size() || BacktrackingStarMatch(text.substr(t), pattern.substr(p + 1), 2))) {
            return true;
        } else if (++skipped > budget) {
            return false;
        }
    }
    return true;
}

// The length runs from 0 to longest inclusive, and a letter repeated in the alphabet comes up more
// often. The standard fixes the output of mt19937, so a seed gives the same texts everywhere.
std::wstring RandomText(std::mt19937& random, std::wstring_view alphabet, size_t longest)
{
    std::wstring text(random() % (longest + 1), L' ');
    std::ranges::generate(text, [&] { return alphabet[random() % alphabet.size()]; });
    return text;
}

TEST(Compare, TheStarMatchAnswersAsBacktrackingDoes)
{
    std::mt19937 random(1);
    for (int round = 0; round < 100'000; ++round) {
        const std::wstring text = RandomText(random, L"aab*", 14);
        const std::wstring pattern = RandomText(random, L"ab**", 8);
        const size_t budget = random() % 6;
        ASSERT_EQ(ComplexMethods::WildcardStarMatch(text, pattern, budget),
                  BacktrackingStarMatch(text, pattern, budget))
            << text << ' ' << pattern << ' ' << budget;
    }
}

// "@" and "`" differ as the cases of a letter do.
TEST(Compare, TheBlockSearchAnswersAsThePlainOneDoes)
{
    using StringUtilities::ToLower;
    std::mt19937 random(1);
    for (int round = 0; round < 20'000; ++round) {
        const std::wstring text = RandomText(random, L"aA@`........", 140);
        const std::wstring needle = RandomText(random, L"aA@`.", 4);
        ASSERT_EQ(FindText(text, needle), text.find(needle)) << text << ' ' << needle;
        // Folding case by the differing bit alone would make "@" equal to "`"; ToLower keeps them
        // apart, and the search must too.
        ASSERT_EQ(FindTextNoCase(text, needle), ToLower(text).find(ToLower(needle))) << text << ' ' << needle;
    }
}

} // namespace
} // namespace hexpane::test
