/*
 * Checks how a set of indicators is read from a binary image that is spelled out byte by byte. A
 * helper wraps the bytes in a MemoryFile and hands it to the set, which the tests then inspect.
 * One test compares the values that come out with those in the image. The other cuts the image
 * short or changes one byte, and expects a refusal that leaves the set empty.
 */
#include "phishing/scoring/Indicators.h"

#include "tests/phishing/scoring/Scoring.h"

namespace hexpane::test {
namespace {

// clang-format off
constexpr uint8_t kImage[] = {
    1, 1, 0, 0, 0,                        // a set of one
    2,                                    // indicator
    1, 0, 0, 0x40, 0x3F,                  // 0.75
    1, 0, 0, 0x80, 0xBF,                  // -1
    1, 1, 1, 0, 0, 0,                     // an any-rule of one
    1, 1, 200, 1, 67,                     // expression, field, method
    3, 4, 2, 0, 0, 0, 'a', 0,             // operand, its kind and text
    0xFE, 0xFF, 0xFF, 0xFF,               // -2
    0, 0, 0, 0, 0, 0, 0xE0, 0x3F,         // 0.5
    0, 0, 0, 0, 0, 0, 0, 0,               // two empty lists
    1, 0, 0, 0, 2, 0, 0, 0, 'z', 0,       // the third
    2, 0, 0, 0, 0, 0, 0, 0, 0,            // word trie
    2, 0, 0, 0, 0, 0, 0, 0, 0,            // word trie
    2, 0, 0, 0, 0, 0, 0, 0, 0,            // word trie
    1, 0, 0, 0, 0, 1, 0, 0, 0, 0,         // two empty letter tries
    1, 3, 0, 0, 0, 1, 0, 'x', 0, 9, 0x80, // the third: "x" has the id 9
    7, 0, 0, 0, 1, 3,                     // priority, category
};
// clang-format on

bool Read(std::span<const uint8_t> image, IndicatorsData& indicators)
{
    MemoryFile file(MemoryFile::Mode::Read);
    file.LoadBytes(image);
    return indicators.Read(file);
}

TEST(Indicators, ReadsAnImageWrittenByHand)
{
    IndicatorsData set;
    ASSERT_TRUE(Read(kImage, set));
    ASSERT_TRUE(Read(kImage, set));
    ASSERT_EQ(set.Count(), 2U) << "reading appends";

    // Index 1 is what the second read added, so these checks also show that reading into a set
    // with content gives complete values.
    const auto& [ifMatched, ifNotMatched, rule] = set.Indicators()[1];
    EXPECT_EQ(std::tuple(ifMatched.value, ifNotMatched.value, rule.kind, rule.priority, rule.category.stage),
              std::tuple(0.75F, -1.0F, RuleKind::Any, 7, uint8_t{3}));
    const auto& [field, method, operand] = rule.expressions.at(0);
    EXPECT_EQ(std::tuple(field.id, method.id, operand.kind, operand.text, operand.integer, operand.number),
              std::tuple(FieldId{200}, MethodId::TermsOnPage, OperandKind::ListSelector, L"a", -2, 0.5));
    EXPECT_THAT(operand.lists[2], testing::ElementsAre(L"z"));
    uint32_t id = 0;
    // The trie finds "x" in the middle of "axb", so the search is not tied to the start of the
    // text.
    EXPECT_TRUE(operand.letterTries[2].FindInString(L"axb", id));
    EXPECT_EQ(id, 9U);
}

TEST(Indicators, RefusesTruncationsOtherVersionsAndHugeCounts)
{
    IndicatorsData set;
    // Stops one byte short of the full image, so each proper prefix is tried, beginning with no
    // bytes.
    for (size_t size = 0; size < std::size(kImage); ++size)
        EXPECT_FALSE(Read({kImage, size}, set)) << size;

    constexpr size_t kCategory = std::size(kImage) - 2;
    // Offsets 4 and 21 are the high bytes of the two counts of one, which become 0x7F000001, far
    // more than the image holds. The other offsets are version bytes.
    for (const size_t offset : std::initializer_list<size_t>{0, 5, 6, 11, 16, 22, 23, 25, 27, kCategory, 4, 21}) {
        // A fresh copy for each offset keeps every image wrong in one byte only.
        std::vector image(std::begin(kImage), std::end(kImage));
        image[offset] = 0x7F;
        EXPECT_FALSE(Read(image, set)) << offset;
    }
    EXPECT_EQ(set.Count(), 0U);
}

} // namespace
} // namespace hexpane::test
