/*
 * Walks one running x across the visible buttons, and finds a button again by searching the places
 * this gave.
 */
#include "plugin/controls/ButtonBarLayout.h"

#include <cmath>

namespace kiv {

std::vector<BarButtonPlace> layoutBarButtons(const std::vector<BarButtonSpec>& buttons,
                                             bool noBorder) {
    std::vector<BarButtonPlace> places(buttons.size());
    int x = noBorder ? 1 : 2;
    const int textY = noBorder ? 1 : 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].visible) {
            continue; // left and width stay 0
        }
        BarButtonPlace& p = places[i];
        p.left = x;
        // Halves go to the even number in the default rounding mode: a text of 40.5 gives 48.
        p.width = static_cast<int>(std::nearbyint(buttons[i].textWidth + 8));
        p.textX = p.left + 4;
        p.textY = textY;
        x += p.width;
    }
    return places;
}

int barButtonAt(const std::vector<BarButtonPlace>& places, int x) {
    for (size_t i = 0; i < places.size(); ++i) {
        // Left 2 and width 48 take x 3 to 49; x 50 hits nothing, even with a neighbour starting
        // there.
        if (places[i].left < x && x < places[i].left + places[i].width) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

} // namespace kiv
