#include "base/hash/CityHash.h"
#include "base/text/WordCounter.h"
#include "base/text/WordHashList.h"

#include <gmock/gmock.h>

#include <map>

namespace hexpane::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr WordEntry kEnd{};

WordEntry Token(std::string_view bytes, uint32_t position, uint8_t length)
{
    return {HashString(bytes), position, length};
}

std::vector<WordEntry> EntriesOf(const WordHashList& list)
{
    return {list.Entries().begin(), list.Entries().end()};
}

TEST(HashWords, CutsWordsAndMarks)
{
    const std::string sixteen(16, 'x');
    const struct {
        std::wstring text;
        bool lowerCase;
        std::vector<WordEntry> entries;
    } cases[] = {
        {L"", false, {kEnd}},
        {L"Ab.c", true, {Token("ab", 0, 2), Token(".", 2, 1), Token("c", 3, 1), kEnd}},
        {L"\x01"
         L"Ab\\ ",
         false,
         {Token("Ab", 1, 2), Token("\\", 3, 1), kEnd}},
        {std::wstring(40, L'x'),
         false,
         {Token(sixteen, 0, 16), Token(sixteen, 16, 16), Token("xxxxxxxx", 32, 8), kEnd}},
        {L"\u00A9\u00AE\u2026\uFFF0",
         false,
         {Token("\xA9", 0, 1), Token("\xAE", 1, 1), Token("\u2026", 2, 1), Token("\uFFF0", 3, 1), kEnd}},
        {L"\u00C4\u00A0\u4E2D\U0001F600", true, {Token("\u00C4\u00A0\u4E2D\uFFFD\uFFFD", 0, 5), kEnd}},
    };
    for (const auto& [text, lowerCase, entries] : cases)
        EXPECT_EQ(EntriesOf(HashWords(text, lowerCase)), entries) << text;
}

TEST(HashWords, CountsEveryWhitespaceUnitEvenWhenTheListIsFull)
{
    const struct {
        std::wstring text;
        uint32_t lineBreaks;
        uint32_t words;
        size_t entries;
    } cases[] = {
        {L"\n ", 1, 0, 1},
        {L" a\t\r\nb", 2, 4, 3},
        {L"a\u00A0b", 0, 2, 2},
        {std::wstring(20, L'.') + L" a\n", 1, 3, 15},
    };
    for (const auto& expected : cases) {
        WordHashList list(1);
        uint32_t lineBreaks = 9;
        uint32_t words = 9;
        HashWords(expected.text, list, lineBreaks, words, false);
        EXPECT_EQ(std::tuple(lineBreaks, words, list.Count()),
                  std::tuple(expected.lineBreaks, expected.words, expected.entries))
            << expected.text;
        EXPECT_EQ(list.Get(list.Count()), nullptr);
    }
}

TEST(WordHashList, AppendsWithAnOffsetAndTakesItsCapacityAsALimitOnly)
{
    WordHashList whole;
    EXPECT_FALSE(whole.Add(1, 0, 1));
    EXPECT_TRUE(whole.Append(HashWords(L" a", false), 10));
    EXPECT_TRUE(whole.Append(whole, 100));
    EXPECT_THAT(EntriesOf(whole),
                ElementsAre(Token("a", 11, 1), WordEntry{0, 10, 0}, Token("a", 111, 1), WordEntry{0, 110, 0}));

    WordHashList copy(size_t{1} << 50);
    EXPECT_TRUE(copy.Add(1, 0, 1));
    EXPECT_TRUE(copy.Assign(whole));
    EXPECT_THAT(EntriesOf(copy), ElementsAreArray(EntriesOf(whole)));
}

TEST(WordCounter, CountsAndOrdersLikeAMapWhileItGrowsAndMerges)
{
    WordCounter counters[2];
    std::map<std::wstring, int32_t> model;
    for (int i = 0; i < 5000; ++i) {
        const std::wstring word = std::wstring(i % 3 * 9, i % 5 ? L'a' : L'\uFF21') + std::to_wstring(i * i % 701);
        counters[i % 2].Add(word, i % 4);
        model[word] += i % 4;
    }
    ASSERT_TRUE(counters[0].Merge(counters[1]));

    std::vector<WordCounter::Entry> expected;
    for (const auto& [word, count] : model) {
        expected.push_back({word, count});
        EXPECT_TRUE(counters[0].Contains(word));
        EXPECT_EQ(counters[0].Count(word), count);
    }
    EXPECT_TRUE(counters[0].InOrder() == expected);
    EXPECT_FALSE(counters[0].Contains(L"a"));
}

TEST(WordCounter, IgnoresTheEmptyWordAndSaturates)
{
    WordCounter counter;
    counter.Add(L"");
    EXPECT_TRUE(counter.IsEmpty());
    EXPECT_EQ(counter.Count(L"a"), 0);

    counter.Add(L"a", INT32_MAX - 1);
    EXPECT_TRUE(counter.Merge(counter));
    EXPECT_EQ(counter.Count(L"a"), INT32_MAX);
}

} // namespace
} // namespace hexpane::test
