#include "ratings/pane/PanePlacement.h"

#include <algorithm>
#include <cstdlib>

namespace hexpane {
namespace {

constexpr int64_t kArrowSize = 20;
constexpr int64_t kHalfArrow = kArrowSize / 2;

int64_t AnchorWidth(const PaneSurroundings& around)
{
    return std::abs(int64_t{around.anchor.right} - around.anchor.left);
}

int64_t SignedAnchorHeight(const PaneSurroundings& around)
{
    return int64_t{around.anchor.bottom} - around.anchor.top;
}

// How much of the anchor has been scrolled out of the content window.
int64_t HiddenAbove(const PaneSurroundings& around)
{
    return std::max<int64_t>(int64_t{around.content.top} - around.anchor.top, 0);
}

int64_t HiddenBelow(const PaneSurroundings& around)
{
    return std::max<int64_t>(int64_t{around.anchor.bottom} - around.content.bottom, 0);
}

int64_t ArrowOffset(const PaneBox& box, const PaneSurroundings& around)
{
    const int64_t offset = around.anchorLeft + AnchorWidth(around) / 2 - kHalfArrow - box.x;
    return offset < 0 ? 0 : std::min(offset, box.width - kArrowSize);
}

void ClampToScreen(PaneBox& box, int64_t anchorWidth, const RECT& workArea, bool extra)
{
    if (box.x + box.width > workArea.right)
        box.x = std::min(box.x + anchorWidth + (extra ? kHalfArrow : 0), int64_t{workArea.right}) - box.width;
    else
        box.x = std::max(box.x - kHalfArrow, int64_t{workArea.left});
}

} // namespace

PaneArrow PlaceBeside(PaneBox& box, const PaneSurroundings& around)
{
    enum class Side { Beside, Above, Below };

    const RECT& work = around.workArea;
    const int64_t anchorWidth = AnchorWidth(around);
    const auto moveLeft = [&](int64_t distance) { box.x = std::max(box.x - distance, int64_t{work.left}); };
    Side side = Side::Beside;

    const bool atRightEdge = box.x + box.width + kArrowSize > work.right;
    if (atRightEdge) {
        const int64_t margin = anchorWidth + kArrowSize;
        box.x = work.right - box.width - (work.right - box.x > margin ? margin : 0);
        box.y += HiddenAbove(around) - SignedAnchorHeight(around) / 2 - box.height / 2 - kArrowSize;
        side = Side::Above;
    }
    moveLeft(0);

    if (box.y + box.height > work.bottom) {
        if (!atRightEdge)
            moveLeft(kArrowSize + anchorWidth);
        box.y = around.anchorTop - box.height - kArrowSize;
        side = Side::Above;
    }
    if (box.y < work.top) {
        if (!atRightEdge)
            moveLeft(kArrowSize + anchorWidth / 2);
        box.y = around.anchorTop + std::abs(SignedAnchorHeight(around)) - HiddenBelow(around);
        side = Side::Below;
    }

    if (side == Side::Beside)
        return {ArrowOffset(box, around), L"Center", L"Left"};
    box.height += kArrowSize;
    const wchar_t* arrowSide = side == Side::Above ? L"Bottom" : L"Top";
    return {ArrowOffset(box, around), arrowSide, arrowSide};
}

PaneArrow PlaceAboveBelow(PaneBox& box, const PaneSurroundings& around)
{
    const RECT& work = around.workArea;
    const int64_t anchorHeight = std::abs(SignedAnchorHeight(around));
    box.x = std::max(box.x, int64_t{work.left});

    const int64_t middle = box.y - anchorHeight / 2;
    if (box.x - box.width - kArrowSize > work.left && middle + box.height / 2 < work.bottom &&
        middle - box.height / 2 > work.top) {
        box.width += kArrowSize;
        box.x -= box.width;
        box.y = middle - box.height / 2;
        return {ArrowOffset(box, around), L"center", L"Right"};
    }

    box.height += kArrowSize;
    const bool above = box.y - box.height - anchorHeight > work.top;
    ClampToScreen(box, AnchorWidth(around), work, above);
    if (above) {
        box.y += HiddenAbove(around) - box.height - anchorHeight;
        return {ArrowOffset(box, around), L"bottom", L"Bottom"};
    }
    box.y -= HiddenBelow(around);
    return {ArrowOffset(box, around), L"top", L"Top"};
}

} // namespace hexpane
