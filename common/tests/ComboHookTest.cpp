#include <gtest/gtest.h>

#include "common/ComboHook.h"

using qel::ComboHook;

// Where an open list goes: below the box over its lowest 3 pixels while the screen has room,
// else above it over its top 3 pixels; 2 pixels in from each side; at most 8 items high.
TEST(ComboHookListRect, HangsBelowOrStandsAbove) {
    const QRect box(100, 200, 120, 20);
    struct Case {
        int count;
        int screenBottom;
        QRect expected;
    };
    const Case cases[] = {
        {3, 1000, QRect(102, 217, 116, 3 * 15 + 2)},
        {20, 1000, QRect(102, 217, 116, 8 * 15 + 2)},
        {0, 1000, QRect(102, 217, 116, 2)}, // an empty list is a strip of its two borders
        {10000, 1000, QRect(102, 217, 116, 8 * 15 + 2)},
        {20, 300, QRect(102, 200 - 122 + 3, 116, 122)},
        {3, 220 + 47, QRect(102, 217, 116, 47)}, // exactly touching the bottom still opens below
        {3, 220 + 46, QRect(102, 200 - 47 + 3, 116, 47)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComboHook::ListRect(box, c.count, 15, 1, c.screenBottom), c.expected)
            << c.count << " items, screen bottom " << c.screenBottom;
}
