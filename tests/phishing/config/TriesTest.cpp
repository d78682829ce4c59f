/*
 * Checks the compiled look-up structures of the phishing configuration: word trie, letter trie,
 * the party manager and the table of URL token scores. Tries are filled with Add and closed with
 * Compile, or read from a hex image where a test needs cells that Add would not give. Searches
 * write through reference arguments, so the tests preset those to a value that no match can give
 * and look whether it is still there. Handles that are already set stand for an aborted build.
 */
#include "phishing/config/TrustedDomainInfoManager.h"
#include "phishing/config/URLAnalysisData.h"
#include "tests/phishing/config/ImageBytes.h"
#include "tests/support/Signal.h"
#include "tests/support/TraceCapture.h"

#include <cmath>

namespace hexpane::test {
namespace {

// Lies above the ids that TrieOf gives here, so finding it after a search means that the search
// left its output alone.
constexpr uint32_t kNone = 999;

template <class Trie>
Trie TrieOf(std::initializer_list<std::wstring_view> entries)
{
    Trie trie;
    // Ids count from 1 in the order of the list, so an expected id in the tables below is the
    // one-based place of an entry.
    uint32_t id = 0;
    for (const std::wstring_view entry : entries)
        trie.Add(entry, ++id);
    EXPECT_TRUE(trie.Compile());
    return trie;
}

TEST(TDWordSearch, FindsTheLongestPhraseAtAPosition)
{
    // Punctuation counts as words: twenty signs make an entry of twenty words, which is why its
    // case walks 20.
    const std::wstring signs(20, L'!');
    const auto trie = TrieOf<TDWordSearch>({L"A b", L"a b c d", L"a  B", L"x", L"y", L"z", signs});
    // "A b" and "a  B" differ in case and spacing alone and become one phrase. The first keeps its
    // id, 1, and Validate, which answers true for a duplicate, finds none left.
    EXPECT_FALSE(trie.Validate());
    const struct {
        std::wstring text;
        size_t position;
        // walked counts the words that led on through the trie, not the length of the match: "a b
        // c x" matches the two words of "a b" but walks 3, and a lone "a" walks 1 without a match.
        uint32_t id, walked;
    } cases[] = {
        {L"a b c x", 0, 1, 3},
        {L"a b c d", 0, 2, 4},
        {L"b c", 0, kNone, 0},
        {L"a", 0, kNone, 1},
        {L"q a b", 1, 1, 2},
        {L"x", 0, 4, 1},
        {L"y", 0, 5, 1},
        {L"z", 0, 6, 1},
        {L"x", 1, kNone, 0},
        {L"x", 7, kNone, 0},
        {signs + L" end", 0, 7, 20},
    };
    for (const auto& expected : cases) {
        uint32_t id = kNone;
        uint32_t walked = kNone;
        EXPECT_EQ(trie.Match(HashWords(expected.text, false), expected.position, id, walked), expected.id != kNone);
        EXPECT_EQ(std::pair(id, walked), std::pair(expected.id, expected.walked)) << expected.text;
    }
}

TEST(TDLetterSearch, FindsTheLongestPatternAtTheFirstPlace)
{
    using namespace std::literals;
    // Entries are folded to lower case and searched text is not: "aB" is found in "xab", while
    // "AB" finds nothing. "ab" folds to the same pattern as "aB" and loses to the earlier id 1.
    const auto trie = TrieOf<TDLetterSearch>({L"aB", L"abc", L"ab", L"bcde", L"\uFF41"});
    // The earliest start wins before length does: "abcde" gives "abc" (2), though the longer
    // "bcde" begins one letter later. The sv literals keep the zero characters inside the text,
    // which a plain pointer would end at.
    for (const auto& [text, expected] : {std::pair(L"xabcx"sv, 2U),
                                         {L"xab"sv, 1},
                                         {L"abx"sv, 1},
                                         {L"abcde"sv, 2},
                                         {L"bcdbcde"sv, 4},
                                         {L"x\uFF41"sv, 5},
                                         {L"a\0ab\0"sv, 1},
                                         {L"xa"sv, kNone},
                                         {L"AB"sv, kNone},
                                         {L""sv, kNone}}) {
        uint32_t id = kNone;
        EXPECT_EQ(trie.FindInString(text, id), expected != kNone);
        EXPECT_EQ(id, expected) << std::wstring(text);
    }
    uint32_t id = 0;
    EXPECT_TRUE(trie.Find(L"ab", id));
    EXPECT_FALSE(trie.Find(nullptr, id));
}

template <class Trie>
void ExpectLimits(std::wstring_view token)
{
    // Builds a trie with one entry of the given number of tokens and tells whether it compiles.
    const auto compiles = [&](size_t tokens, uint32_t id, AbortEvent abort = {}) {
        std::wstring entry;
        while (tokens--)
            entry += token;
        Trie trie;
        trie.Add(entry, id);
        return trie.Compile(abort);
    };
    // 10921 * 3 + 4 is 32767, or 0x7FFF, the highest number that fits; one token more makes 32770.
    // The largest id is 0x7FFF too.
    EXPECT_TRUE(compiles(10921, 0x7FFF)); // 3 cells a token, and 4 more
    EXPECT_FALSE(compiles(10922, 1));
    // 600004 cells would look like 10180 if the count were cut to 16 bits, so this also catches a
    // limit that is checked after a wrap.
    EXPECT_FALSE(compiles(200'000, 1));
    EXPECT_FALSE(compiles(1, 0x8000));
    EXPECT_FALSE(Trie().Compile());

    const Signal abort;
    abort.Set();
    EXPECT_FALSE(compiles(1, 1, abort.Handle()));
}

TEST(Tries, ABuildThatOutgrowsTheFormatOrIsAbortedFails)
{
    ExpectLimits<TDWordSearch>(L"a ");
    ExpectLimits<TDLetterSearch>(L"a");
}

TEST(Tries, ADamagedTrieEndsTheSearch)
{
    // Four equal words would let a walk go round a loop in the cells several times.
    const WordHashList words = HashWords(L"a a a a", false);
    for (const char* cells : {"03000000 0100000000000000 #a 0000000000000000",    // back to the root
                              "03000000 0100000000000000 #a 0003000000000000",    // a child outside
                              "03000000 ffffffff00000000 #a 0003000000000000"}) { // more pairs than cells
        TDWordSearch trie;
        // Reading accepts the damaged cells, so it is the search that has to notice them, fail and
        // trace an error.
        ASSERT_TRUE(ReadFrom(FromHex("02 " + std::string(cells) + " 00000000"), trie));
        const TraceCapture traces(Severity::Error);
        uint32_t id = 0;
        uint32_t walked = 0;
        EXPECT_FALSE(trie.Match(words, 0, id, walked));
        EXPECT_LE(walked, 1U);
        EXPECT_FALSE(traces.Lines().empty());
    }

    for (const char* cells : {"03000000 0100 6100 0000", "03000000 0100 6100 0300", "03000000 ffff 6100 0180"}) {
        TDLetterSearch trie;
        ASSERT_TRUE(ReadFrom(FromHex("01 " + std::string(cells)), trie));
        const TraceCapture traces(Severity::Error);
        uint32_t id = 0;
        EXPECT_FALSE(trie.FindInString(L"aaaa", id));
        EXPECT_FALSE(traces.Lines().empty());
    }
}

TEST(TDWordSearch, ValidateFindsADuplicateBelowTheRoot)
{
    TDWordSearch trie;
    ASSERT_TRUE(ReadFrom(FromHex("02 08000000 0100000000000000 #a 0003000000000000 "
                                 "0200000000000000 #b 0000008000000000 #b 0000008000000000 00000000"),
                         trie));
    // True means that a duplicate was found. It lies in the second level, so the check has to go
    // below the root.
    EXPECT_TRUE(trie.Validate());
}

TEST(TrustedDomainInfoManager, AnswersWithTheKeyOfTheParty)
{
    TrustedDomainInfoManager parties;
    parties.Clear();
    // The four lists feed, in this order, FindByLetters, FindBySecondWords, FindByURL and
    // FindByWords.
    parties.Build({false, L"The Bank", {L"bnk"}, {L"online banking"}, {L"bank.t"}, {L"the bank"}}, L"bank");
    parties.Build({true, L"A Shop", {L"shp"}, {L"cart"}, {L"*.shop.t"}, {L"a shop"}}, L"shop");
    ASSERT_TRUE(parties.Compile());
    EXPECT_FALSE(parties.Validate());

    std::wstring key;
    uint32_t walked = 0;
    // The comma is a word of its own, so "a" is word 1, "the" is 4 and "online" is 7. Each search
    // returns the hash of the word at which its match begins.
    const WordHashList words = HashWords(L"see a shop, the bank and online banking", false);
    EXPECT_EQ(parties.FindByWords(words, key, walked), words.Get(1));
    EXPECT_EQ(std::pair(key, walked), std::pair(std::wstring(L"shop"), 2U));
    EXPECT_EQ(parties.FindBySecondWords(words, key, walked), words.Get(7));
    EXPECT_EQ(key, L"bank");
    EXPECT_TRUE(parties.FindByLetters(L"myshp", key) && key == L"shop");
    EXPECT_TRUE(parties.FindByURL(L"www.bank.t", key) && key == L"bank");

    // Input that is null or empty fails and leaves the key of the last hit in place.
    EXPECT_FALSE(parties.FindByURL(nullptr, key) || parties.FindByLetters(nullptr, key) ||
                 parties.FindByWords({}, key, walked));
    EXPECT_EQ(key, L"bank");

    EXPECT_EQ(parties.GetKeyForText(L"A Shop"), L"shop");
    EXPECT_EQ(parties.GetKeyForText(L"a shop"), L"Unknown");
    EXPECT_EQ(parties.GetInfoText(L"nobody"), L"Unknown");
    EXPECT_TRUE(parties.GetEntryFlag(L"nobody"));
}

TEST(TrustedDomainInfoManager, CompileFailsWhenAnyStepDoes)
{
    TrustedDomainInfoManager parties;
    // A manager with nothing built compiles, although an empty trie by itself does not.
    EXPECT_TRUE(parties.Compile());

    const Signal abort;
    abort.Set();
    EXPECT_FALSE(parties.Compile(abort.Handle()));

    // 20,000 letters are beyond the 10,921 that a letter trie can hold. The other list would fit,
    // so one failing trie is enough to fail the whole.
    parties.Build({false, L"", {std::wstring(20'000, L'a')}, {L"fits"}, {}, {}}, L"key");
    EXPECT_FALSE(parties.Compile());
}

TEST(URLAnalysisData, KeepsProbabilitiesInHundredths)
{
    const struct {
        const wchar_t* token;
        // A found value of -1 stands for a token that the table does not hold: scores outside 0 to
        // 1, and NaN, are left out. 0.404 becomes 40 hundredths and 0.405 becomes 41.
        float added, found;
    } cases[] = {{L"a", 0.404F, 0.40F}, {L"b", 0.405F, 0.41F}, {L"c", 0, 0},    {L"\u00FC", 1, 1},
                 {L"e", 1.01F, -1},     {L"f", 2.6F, -1},      {L"g", NAN, -1}, {L"h", -0.5F, -1}};
    CURLAnalysisData table;
    for (const auto& entry : cases)
        table.AddToken(entry.token, entry.added);
    ASSERT_TRUE(table.Compile());

    float probability = -1;
    EXPECT_FALSE(table.GetTokenScore(L"A", probability));
    for (const auto& entry : cases) {
        probability = -1;
        EXPECT_EQ(table.GetTokenScore(entry.token, probability), entry.found >= 0);
        EXPECT_EQ(probability, entry.found) << entry.token;
    }

    const Signal abort;
    abort.Set();
    // Makes "a" a duplicate. The aborted Compile leaves that unreported, so CheckDuplicateHashes
    // has to follow a Compile that ran to its end.
    table.AddToken(L"a", 0.5F);
    EXPECT_FALSE(table.Compile(0, abort.Handle()));
    EXPECT_FALSE(table.CheckDuplicateHashes());
    EXPECT_TRUE(table.Compile() && table.CheckDuplicateHashes());
}

TEST(URLAnalysisData, RefusesUnequalCounts)
{
    CURLAnalysisData table;
    // Unlike the damaged tries, this image is refused while it is read.
    EXPECT_FALSE(ReadFrom(FromHex("03 01000000 #a 00000000 00000000 00"), table));
}

} // namespace
} // namespace hexpane::test
