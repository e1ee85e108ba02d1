#pragma once
// Where the buttons of a button bar lie, as one pure function of their text widths: the bar's
// painting, its hit test and its tests all use it. No widget code.
#include <vector>

namespace kiv {

struct BarButtonSpec {
    double textWidth = 0; // pixels, as the bar's font measures the text
    bool visible = true;
};

struct BarButtonPlace {
    int left = 0;  // pixels from the bar's left edge; 0 for a hidden button
    int width = 0; // 0 for a hidden button
    int textX = 0; // where the text starts
    int textY = 0; // top of the text
};

// Lays the visible buttons out left to right from x 2 (1 without the bar's border), each as wide
// as its text plus 8 pixels, rounded to the nearest pixel, with the text 4 pixels in. Hidden
// buttons take no room.
std::vector<BarButtonPlace> layoutBarButtons(const std::vector<BarButtonSpec>& buttons,
                                             bool noBorder);

// The 1-based number of the first button with left < x < left + width; 0 when x lies on no
// button (a pixel on the border between two buttons belongs to neither).
int barButtonAt(const std::vector<BarButtonPlace>& places, int x);

} // namespace kiv
