#pragma once

#include <windows.h>

#include <cstdint>

// Where the status pane goes, so that it stays on the screen and its arrow points at the rating image without covering
// it. All numbers are screen pixels, in 64 bits so that no position that a page makes up can overflow.
namespace hexpane {

struct PaneBox {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    friend bool operator==(const PaneBox&, const PaneBox&) = default;
};

struct PaneSurroundings {
    RECT anchor{};          // the rating image, where it was when the pane was opened
    int64_t anchorLeft = 0; // and where it is now that the browser's window may have moved
    int64_t anchorTop = 0;
    RECT workArea{};
    RECT content{}; // the browser's content window
};

struct PaneArrow {
    int64_t offset = 0;                // from the pane's left edge
    const wchar_t* position = nullptr; // where it stands vertically, as a word of the template's style
    const wchar_t* pointer = nullptr;  // the side of the pane on which it stands
};

// Each adjusts the box that the popup control has proposed.

// To the right of the anchor if there is room, else above or below it.
PaneArrow PlaceBeside(PaneBox& box, const PaneSurroundings& around);

// To the left of the anchor if there is room, else above or below it.
PaneArrow PlaceAboveBelow(PaneBox& box, const PaneSurroundings& around);

} // namespace hexpane
