/*
 * Runs the two placement rules over hand-made rectangles, without a window. Check derives the
 * proposed box from the image's corner, lets the rule move it in place, and compares the box and
 * the returned arrow with one row of a table. The last test calls the rules directly, because it
 * needs other screen and content rectangles than Check supplies.
 */
#include "ratings/pane/PanePlacement.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

struct Case {
    const char* name;
    POINT image; // 20 by 20
    PaneBox expected;
    int64_t arrowOffset;
    std::wstring position;
    std::wstring pointer;
};

// The screen is 1000 by 800, the content window spans it from 100 to 780, and the pane is 300 by 200.
void Check(PaneArrow (*rule)(PaneBox&, const PaneSurroundings&), POINT proposedFromImage, const Case& test)
{
    SCOPED_TRACE(test.name);
    const auto [x, y] = test.image;
    PaneBox box{x + proposedFromImage.x, y + proposedFromImage.y, 300, 200};
    // The image's left and top are passed twice, in its rectangle and on their own, followed by
    // the screen and the content window.
    const PaneArrow arrow = rule(box, {{x, y, x + 20, y + 20}, x, y, {0, 0, 1000, 800}, {0, 100, 1000, 780}});

    const PaneBox& wanted = test.expected;
    EXPECT_THAT(box, testing::FieldsAre(wanted.x, wanted.y, wanted.width, wanted.height));
    EXPECT_EQ(arrow.offset, test.arrowOffset);
    EXPECT_EQ(arrow.position, test.position);
    EXPECT_EQ(arrow.pointer, test.pointer);
}

TEST(PanePlacement, StaysBesideTheImageOrDodgesTheEdges)
{
    // At 660 the box ends at 680 + 300 = 980 and stays beside the image; at 661 it would end at
    // 981 and moves above it. There it grows to 220, so 400 - 220 = 180. The arrow's offset is the
    // image's left minus the box's left, held between 0 and 280: 995 - 700 = 295 becomes 280.
    const Case cases[] = {
        {"room all round", {660, 400}, {680, 310, 300, 200}, 0, L"Center", L"Left"},
        {"one pixel too near the right", {661, 400}, {660, 180, 300, 220}, 1, L"Bottom", L"Bottom"},
        {"against the right", {975, 400}, {700, 180, 300, 220}, 275, L"Bottom", L"Bottom"},
        {"beyond the right", {995, 400}, {700, 180, 300, 220}, 280, L"Bottom", L"Bottom"},
        {"near the bottom", {100, 750}, {80, 530, 300, 220}, 20, L"Bottom", L"Bottom"},
        {"near the top", {100, 50}, {90, 70, 300, 220}, 10, L"Top", L"Top"},
        {"top right", {900, 120}, {660, 140, 300, 220}, 240, L"Top", L"Top"},
        {"beyond the bottom left", {-50, 750}, {0, 530, 300, 220}, 0, L"Bottom", L"Bottom"},
    };
    for (const Case& test : cases)
        Check(PlaceBeside, {20, -90}, test);
}

TEST(PanePlacement, PrefersLeftThenAboveThenBelow)
{
    // At 321 a width of 320 leaves x at 1, and at 320 it would be 0, which is already too little.
    // The position names are in lower case here, unlike those of the other rule, and the
    // comparison is exact.
    const Case cases[] = {
        {"room on the left", {321, 400}, {1, 310, 320, 200}, 300, L"center", L"Right"},
        {"one pixel short of it", {320, 400}, {310, 180, 300, 220}, 10, L"bottom", L"Bottom"},
        {"bottom right", {900, 750}, {630, 530, 300, 220}, 270, L"bottom", L"Bottom"},
        {"in the corner", {980, 750}, {700, 530, 300, 220}, 280, L"bottom", L"Bottom"},
        {"top left", {5, 150}, {0, 170, 300, 220}, 5, L"top", L"Top"},
        {"top right", {900, 50}, {620, 70, 300, 220}, 280, L"top", L"Top"},
    };
    for (const Case& test : cases)
        Check(PlaceAboveBelow, {0, 20}, test);
}

TEST(PanePlacement, PointsAtTheVisiblePartOfAnImageThatIsScrolledHalfOut)
{
    const RECT image{900, 400, 920, 420};
    const PaneSurroundings cutAbove{image, 900, 400, {0, 0, 1000, 800}, {0, 407, 1000, 800}};
    PaneBox box{920, 310, 300, 200};
    PlaceBeside(box, cutAbove);
    EXPECT_EQ(box.y + box.height, 407);

    // Left of the image the box would pass 800 and above it 390, so only the space below remains.
    // It starts where the content ends, at 413, not at the image's bottom, 420.
    const PaneSurroundings cutBelow{image, 900, 400, {800, 390, 1400, 800}, {0, 0, 1000, 413}};
    box = {900, 420, 300, 200};
    PlaceAboveBelow(box, cutBelow);
    EXPECT_EQ(box.y, 413);
}

} // namespace
} // namespace hexpane::test
