// The data monitor's cell painting: background, text placed by its alignment, nothing drawn
// outside the cell, and a cached layout that follows a change of font.
#include "plugin/monitors/ByteCellDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Pixels of the cell's inner rectangle (grid lines left out) that differ from its background.
struct Ink {
    int count = 0;
    // Starting values beyond any pixel column, so the first inked pixel replaces both; a cell
    // without ink keeps left greater than right.
    int left = 1 << 30;
    int right = -1;
};

// The comparison is exact, so a blended edge pixel of a glyph counts as ink too. A 60-pixel cell
// starting at x = 0 is scanned from 1 to 57.
Ink inkIn(const QImage& image, QRect cell, QColor back) {
    Ink ink;
    const QRect inner = cell.adjusted(1, 1, -2, -2);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            if (image.pixelColor(x, y) != back) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    return ink;
}

class CellPainting : public ::testing::Test {
protected:
    CellPainting() {
        grid.horizontalHeader()->hide();
        grid.verticalHeader()->hide();
        grid.setShowGrid(false);
        grid.setItemDelegate(new kiv::ByteCellDelegate(&grid));
        grid.setRowCount(1);
        grid.setColumnCount(4);
        for (int c = 0; c < 4; ++c) {
            grid.setColumnWidth(c, 60);
        }
        // Four columns of 60 pixels take 240, so every cell lies inside the viewport and appears
        // in the grabbed image.
        grid.resize(260, 60);
    }
    void set(int col, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* item = new QTableWidgetItem(text);
        item->setBackground(kBack);
        item->setTextAlignment(align);
        // The table owns the item and deletes the one it replaces, so a test may set the same cell
        // repeatedly.
        grid.setItem(0, col, item);
    }
    // Grabbing the viewport rather than the grid keeps the image in the coordinates visualRect
    // uses; they match pixel for pixel at a device pixel ratio of 1.
    QImage shot() { return grid.viewport()->grab().toImage(); }
    QRect cell(int col) const { return grid.visualRect(grid.model()->index(0, col)); }

    const QColor kBack{200, 230, 255};
    QTableWidget grid;
};

TEST_F(CellPainting, BackgroundTextAndAlignment) {
    set(0, "A5");
    set(1, "A5", Qt::AlignRight | Qt::AlignVCenter);
    set(2, "");
    set(3, "7F", Qt::AlignHCenter | Qt::AlignVCenter);
    const QImage image = shot();
    const Ink left = inkIn(image, cell(0), kBack);
    const Ink right = inkIn(image, cell(1), kBack);
    const Ink centred = inkIn(image, cell(3), kBack);
    EXPECT_GT(left.count, 0) << "no text drawn";
    EXPECT_EQ(inkIn(image, cell(2), kBack).count, 0) << "an empty cell shows only its background";
    // The same text sits at the cell's left, right or middle.
    const int width = left.right - left.left;
    EXPECT_LT(left.left - cell(0).left(), 8);
    EXPECT_LT(cell(1).right() - right.right, 8);
    EXPECT_NEAR((centred.left + centred.right) / 2.0, cell(3).center().x(), 4.0);
    // Equal ink widths show that right alignment moved the text without clipping it.
    EXPECT_EQ(right.right - right.left, width);
}

TEST_F(CellPainting, TextStaysInsideItsCellAndFollowsTheFont) {
    set(0, "0123456789ABCDEF0123");
    set(1, "");
    // Cell 1 has no text of its own, so ink there could only come from its neighbour.
    EXPECT_EQ(inkIn(shot(), cell(1), kBack).count, 0) << "a long text spilled over";

    set(0, "FF");
    const int small = inkIn(shot(), cell(0), kBack).right;
    QFont big = grid.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    grid.setFont(big);
    // The item is left untouched, so only the font change can widen the text.
    const int large = inkIn(shot(), cell(0), kBack).right;
    // Half as wide again is enough, since margins need not grow with the font: ink ending 16
    // pixels in must now end beyond 24.
    EXPECT_GT(large - cell(0).left(), (small - cell(0).left()) * 3 / 2)
        << "the text kept the layout of the old font";
}

} // namespace
