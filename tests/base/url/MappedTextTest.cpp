#include "base/url/MappedText.h"

#include <gtest/gtest.h>

#include <vector>

namespace hexpane::test {
namespace {

std::vector<size_t> PlacesOf(const MappedText& text)
{
    std::vector<size_t> places;
    for (size_t at = 0; at <= text.size(); ++at)
        places.push_back(text.Place(at));
    return places;
}

// Each unit that decoding, completing or cutting out makes stands where the written units that made it begin.
TEST(MappedText, KnowsWhereEachUnitWasWritten)
{
    const std::wstring_view written = L"x=a%3Ab%2540c+\t%C3%A9%C3";
    const MappedText part(written, {2, written.size()});
    EXPECT_EQ(part.Units(), written.substr(2));
    EXPECT_EQ(part.Place(0), 2U);
    EXPECT_EQ(part.Place(part.size()), written.size());

    const MappedText once = part.Decoded(true);
    EXPECT_EQ(once.Units(), L"a:b%40c \u00e9\ufffd");
    EXPECT_EQ(PlacesOf(once), (std::vector<size_t>{2, 3, 6, 7, 10, 11, 12, 13, 15, 21, 24}));
    const MappedText twice = once.Decoded(false);
    EXPECT_EQ(twice.Units(), L"a:b@c \u00e9\ufffd");
    EXPECT_EQ(PlacesOf(twice), (std::vector<size_t>{2, 3, 6, 7, 12, 13, 15, 21, 24}));
    EXPECT_FALSE(twice.CanBeDecoded(true));
    EXPECT_TRUE(part.Decoded(false).Units().find(L'+') != std::wstring_view::npos);

    const MappedText completed = twice.Part({3, 8}).WithFront(1, L"http://");
    EXPECT_EQ(completed.Units(), L"http://c \u00e9\ufffd");
    EXPECT_EQ(PlacesOf(completed), (std::vector<size_t>{7, 7, 7, 7, 7, 7, 7, 12, 13, 15, 21, 24}));
}

} // namespace
} // namespace hexpane::test
