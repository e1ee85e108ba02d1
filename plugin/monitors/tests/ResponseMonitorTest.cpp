/*
 * Checks the widget that shows a response as two one-row grids, frame sections above and bytes
 * below, under an optional caption. The tests drive it through its public calls and read the
 * result back from the grids and the label. They cover how the two grids are filled and cleared,
 * how the height is shared, and which parts follow a font change.
 */
#include "plugin/monitors/ResponseMonitor.h"

#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

using kiv::ResponseMonitor;

namespace {

// A cell without an item becomes an empty string, so the texts keep their column positions; a grid
// with no columns gives an empty list.
QStringList firstRow(QTableWidget* g) {
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c) {
        out << (g->item(0, c) ? g->item(0, c)->text() : QString());
    }
    return out;
}

TEST(ResponseMonitor, SectionsAndBytes) {
    ResponseMonitor view;
    view.AddFrameSection("Address");
    view.AddFrameSection("Function");
    view.AddResponse({0x11, 0x03});
    view.AddResponse({0, 10, 255}); // replaces
    EXPECT_EQ(firstRow(view.byteGrid()), (QStringList{"00", "0A", "FF"}));
    view.ClearResponse();
    EXPECT_EQ(view.byteGrid()->columnCount(), 0);
    EXPECT_EQ(firstRow(view.sectionGrid()), (QStringList{"Address", "Function"}));
    // Puts a byte back first, so that the empty byte grid below is the work of ClearFrame and not
    // of the earlier ClearResponse.
    view.AddResponse({1});
    view.ClearFrame();
    EXPECT_EQ(view.sectionGrid()->columnCount(), 0);
    EXPECT_EQ(view.byteGrid()->columnCount(), 0);
}

TEST(ResponseMonitor, LayoutSplitsTheHeightBelowTheCaption) {
    ResponseMonitor view;
    view.show();
    const int frame = view.frameWidth();
    struct Case {
        const char* caption;
        int innerHeight;
        int sectionTop, sectionHeight, byteTop, byteHeight;
    };
    const int cap = view.captionLabel()->height();
    // The grids share what the caption leaves, less a one-pixel gap: 101 gives 50 each, the second
    // starting at 51. With too little room the heights stop at 0 while the tops keep their places.
    const Case cases[] = {
        {"", 101, 0, 50, 51, 50},
        {"  Read  Answer", 101 + cap, cap, 50, cap + 51, 50},
        {"  Read  Answer", cap - 5, cap, 0, cap + 1, 0}, // smaller than the caption row
    };
    for (const Case& c : cases) {
        view.setCaption(c.caption);
        view.resize(300, c.innerHeight + 2 * frame);
        // Qt sends no resize event for an unchanged size; the differing width guarantees one after
        // the new caption is set.
        view.resize(301, c.innerHeight + 2 * frame); // a resize lays out again
        EXPECT_EQ(view.sectionGrid()->geometry().top(), c.sectionTop) << c.innerHeight;
        EXPECT_EQ(view.sectionGrid()->height(), c.sectionHeight) << c.innerHeight;
        EXPECT_EQ(view.byteGrid()->geometry().top(), c.byteTop) << c.innerHeight;
        EXPECT_EQ(view.byteGrid()->height(), c.byteHeight) << c.innerHeight;
        EXPECT_EQ(view.captionLabel()->isVisibleTo(&view), c.caption[0] != '\0');
    }
}

TEST(ResponseMonitor, FontLeavesTheByteGridInCourier) {
    ResponseMonitor view;
    QFont big(QStringLiteral("Sans"), 14);
    view.setSectionFont(big);
    EXPECT_EQ(view.Font(), big);
    EXPECT_EQ(view.captionLabel()->font(), big);
    EXPECT_EQ(view.byteGrid()->font().family(), "Courier");
    EXPECT_DOUBLE_EQ(view.byteGrid()->font().pointSizeF(), 9.75);
}

} // namespace
