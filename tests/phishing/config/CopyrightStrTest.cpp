#include "phishing/config/CopyrightStr.h"

#include "base/text/WordHashList.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using testing::ElementsAre;
using Texts = std::vector<std::wstring>;

struct Notices {
    explicit Notices(std::wstring_view text)
    {
        CopyrightStr markers;
        EXPECT_TRUE(markers.AddDefaultWords());
        markers.FindInText(HashWords(text, false), words, text, texts);
    }

    std::vector<uint32_t> Positions(size_t list) const
    {
        std::vector<uint32_t> positions;
        for (const WordEntry& word : words.at(list).Entries())
            positions.push_back(word.position);
        return positions;
    }

    std::vector<WordHashList> words;
    Texts texts;
};

TEST(CopyrightStr, CutsThePiecesAroundEachNotice)
{
    const struct {
        const wchar_t* text;
        Texts texts;
        size_t wordLists;
    } cases[] = {
        {L"no notice (d) here", {}, 0},
        {L"(c) 2010 owner name", {L"(c) 2010 owner name", L"(c)  owner name", L"(c)  owner name"}, 2},
        {L"&copy; b c d e f g h i j", {L"&copy; b c d e f g h "}, 1},
        {L"x(c) a", {L"(c) a"}, 1},
        {L"one two three four (c) x", {L"(c) x", L"three four "}, 2},
        {L"a b\u2026c\u0001d(c)", {L"(c)", L"b\u2026c\u0001d", L"b c d", L"b c d"}, 3},
        {L"a b\u200Ec\u202Ad\u200Fe(c)", {L"(c)", L"c\u202Ad\u200Fe", L"c d e", L"c d e"}, 3},
        {L"owner \u00AE", {L"\u00AE", L"ner "}, 2},
        {L"\u00A9 acme", {L"\u00A9 acme", L"  acme", L"  acme"}, 2},
        {L"copyright acme", Texts(3, L"copyright acme"), 2},
        {L"by us copyrighted", {L"copyrighted", L"copyrighted", L" us ", L" us "}, 2},
    };
    for (const auto& expected : cases) {
        const Notices notices(expected.text);
        EXPECT_EQ(notices.texts, expected.texts) << expected.text;
        EXPECT_EQ(notices.words.size(), expected.wordLists) << expected.text;
    }
}

TEST(CopyrightStr, CopiesThePagesWordsOfBothPieces)
{
    const Notices notices(L"aa bb cc dd \u00A9 b c d e f g h i j");
    EXPECT_THAT(notices.Positions(0), ElementsAre(12, 14, 16, 18, 20, 22, 24, 26));
    EXPECT_THAT(notices.Positions(2), ElementsAre(6, 9));
}

TEST(CopyrightStr, APieceOfPunctuationKeepsAllItsWords)
{
    const std::wstring text = L"(c)" + std::wstring(2000, L'!');
    const Notices notices(text);
    ASSERT_FALSE(notices.words.empty());
    EXPECT_EQ(notices.words[0].Count(), CopyrightStr::kMaxPieceLength);
}

TEST(CopyrightStr, APageOfMarkersYieldsLittle)
{
    std::wstring page(5000, L'x');
    for (int i = 0; i < 20'000; ++i)
        page += L"(c)copyright";

    const Notices notices(page);
    EXPECT_EQ(notices.texts.size(), 2 * 256U);
    EXPECT_THAT(notices.texts, testing::Each(testing::SizeIs(1024)));
}

TEST(CopyrightStr, FindNoticeTextsGoesMarkerByMarker)
{
    Texts texts{L"stale"};
    CopyrightStr::FindNoticeTexts(L"(c) (c) 3 4 5 6 7 8 (c) \u00A9 z", texts);
    EXPECT_THAT(texts, ElementsAre(L"\u00A9 z ", L"(c) (c) 3 4 5 6 7 8  ", L"(c) \u00A9 z "));
}

} // namespace
} // namespace hexpane::test
