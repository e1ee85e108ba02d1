// The network monitor's panel arithmetic: equal shares with 3-pixel gaps, the bar under the
// unshrunk panels, and no panel to place (no broadcaster or node, or all shrunk) placing nothing.
#include <gtest/gtest.h>

#include "plugin/monitors/frmNetworkMonitor.h"

namespace {

using kiv::LayoutPanels;

TEST(PanelLayout, SharesTheBoxAmongUnshrunkPanels) {
    const struct {
        std::vector<bool> shrunk;
        int width, height, barWidth;
        bool bar, allowShrink;
        std::vector<int> lefts; // -1: shrunk
    } cases[] = {
        {{false, false, false}, 297, 200, 897, false, true, {0, 300, 600}},
        {{false, true, false}, 447, 180, 897, true, true, {0, -1, 450}},
        {{true, true, false}, 897, 180, 897, true, false, {-1, -1, 0}},
        {{false}, 897, 200, 897, false, false, {0}},
    };
    for (const auto& c : cases) {
        const kiv::PanelLayout l = LayoutPanels(c.shrunk, 900, 200, 20);
        SCOPED_TRACE(::testing::PrintToString(c.shrunk));
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.barShown, c.bar);
        EXPECT_EQ(l.barWidth, c.barWidth);
        EXPECT_EQ(l.allowShrink, c.allowShrink);
        ASSERT_EQ(l.panels.size(), c.lefts.size());
        for (size_t k = 0; k < c.lefts.size(); ++k) {
            EXPECT_EQ(l.panels[k].shrunk, c.lefts[k] < 0);
            if (c.lefts[k] >= 0) {
                EXPECT_EQ(l.panels[k].left, c.lefts[k]);
            }
        }
    }
}

TEST(PanelLayout, NoPanelPlacesNothing) {
    EXPECT_TRUE(LayoutPanels({}, 900, 200, 20).panels.empty());
    EXPECT_TRUE(LayoutPanels({true, true}, 900, 200, 20).panels.empty());
    EXPECT_EQ(LayoutPanels({false}, 2, 10, 20).width, 0) << "never below 0";
}

} // namespace
