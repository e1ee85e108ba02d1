// Painting many rows: the grid asks for the cells of the rows it shows or is asked about, and the
// control's shown texts are those its editor would show.
#include "GridFixture.h"
#include "MyText.h"

#include <QLineEdit>
#include <QScrollBar>

namespace qel::test {
namespace {

// Far more rows than a small viewport shows, so filling them all would break the limits checked
// below.
constexpr int kManyRows = 5000;

// A grid of many rows inside a small viewport, its cells given by a filler that records its calls.
class FlexGridFill : public ::testing::Test {
protected:
    // The grid is as tall as all its rows and lies in a viewport 200 high, so the parent clips
    // what is painted, and moving the grid scrolls it.
    void SetUp() override {
        viewport.resize(300, 200);
        grid = new FlexGrid(&viewport);
        // The filler writes through the same setters as other code. It writes to the row being
        // filled, which must not make that row ask again.
        grid->setRowFiller([this](int row) {
            asked.push_back(row);
            grid->setText(row, 1, QStringLiteral("row %1").arg(row));
            // The offset keeps the row data apart from the row number: row 4000 holds 5000.
            grid->setRowData(row, row + 1000);
        });
        grid->setRows(kManyRows);
        grid->setGeometry(0, 0, 300, kManyRows * grid->rowHeight());
        grid->refill();
        viewport.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewport));
        // Whatever showing the window painted starts over.
        grid->refill();
        // Cleared last, so that each test sees only the requests it causes itself.
        asked.clear();
    }

    // Owns the grid as its child widget.
    QWidget viewport;
    FlexGrid* grid = nullptr;
    std::vector<int> asked;
};

TEST_F(FlexGridFill, PaintingAsksOnlyForTheRowsInView) {
    const int rowH = grid->rowHeight();
    viewport.repaint();
    ASSERT_FALSE(asked.empty()) << "the grid was painted";
    // A viewport of 200 can cut a row at each edge, hence the 2. With rows of 18 that allows 11 +
    // 2 = 13 requests.
    EXPECT_LE(static_cast<int>(asked.size()), 200 / rowH + 2);
    EXPECT_EQ(*std::min_element(asked.begin(), asked.end()), 0);
    // The last visible pixel is 199, which with rows of 18 lies in row 11. Minimum and maximum are
    // used so that the order of the requests does not matter.
    EXPECT_EQ(*std::max_element(asked.begin(), asked.end()), (200 - 1) / rowH);

    asked.clear();
    // Puts row 3000 at the top edge of the viewport, so no row before it may be asked for.
    grid->move(0, -3000 * rowH);
    viewport.repaint();
    ASSERT_FALSE(asked.empty());
    EXPECT_GE(*std::min_element(asked.begin(), asked.end()), 3000);
    EXPECT_LE(*std::max_element(asked.begin(), asked.end()), 3000 + 200 / rowH + 1);

    asked.clear();
    viewport.repaint();
    EXPECT_TRUE(asked.empty()) << "a row asks once until the next refill";
}

TEST_F(FlexGridFill, ReadsAndSettersFillTheirRowFirst) {
    EXPECT_EQ(grid->text(4321, 1), "row 4321");
    EXPECT_EQ(grid->rowData(4000), 5000);
    // The row is filled before the setter writes. If it were filled later, the filler would
    // overwrite the text just set.
    grid->setText(4100, 1, "set");
    EXPECT_EQ(grid->text(4100, 1), "set") << "a setter wins over the filler";
    grid->setCellBold(4200, 2, true);
    EXPECT_EQ(grid->text(4200, 1), "row 4200");
    // Each row appears once although some were used twice: the first use fills the entire row,
    // whether it is a read, a text or a bold flag.
    EXPECT_EQ(asked, (std::vector<int>{4321, 4000, 4100, 4200}));

    grid->refill();
    // The filler writes column 1 again, so the text set by hand is gone; it never touches the bold
    // flag in column 2, which stays.
    EXPECT_EQ(grid->text(4100, 1), "row 4100");
    EXPECT_TRUE(grid->cellBold(4200, 2)) << "cells the filler leaves alone keep what they held";

    // Clearing also counts the rows as filled, so reads give empty values instead of calling the
    // filler.
    grid->clearCells();
    asked.clear();
    EXPECT_EQ(grid->text(10, 1), "");
    EXPECT_EQ(grid->rowData(10), 0);
    EXPECT_TRUE(asked.empty()) << "emptied cells ask nothing until the next refill";
}

TEST_F(FlexGridFill, ChangedColumnsKeepTheCellsThatRemain) {
    grid->setText(7, 0, "key");
    grid->setText(7, 2, "value");
    // Columns 0 and 1 remain. Column 2 loses its text for good, as the later widening to four
    // columns shows.
    grid->setCols(2);
    EXPECT_EQ(grid->text(7, 0), "key");
    EXPECT_EQ(grid->text(7, 1), "row 7");
    EXPECT_EQ(grid->text(7, 2), "") << "outside the grid";
    grid->setCols(4);
    EXPECT_EQ(grid->text(7, 1), "row 7");
    EXPECT_EQ(grid->text(7, 2), "") << "a column gone and back starts empty";
    grid->setText(7, 3, "new");
    EXPECT_EQ(grid->text(7, 3), "new");
    // This row was not used before the column count changed, so it is filled straight into the new
    // layout.
    EXPECT_EQ(grid->text(4000, 1), "row 4000") << "a row first used after the change";
    grid->setText(4000, 3, "last");
    EXPECT_EQ(grid->text(4000, 3), "last");
}

using TabulonPaint = GridTest;

TEST_F(TabulonPaint, FiveThousandRowsFillOnlyTheRowsInView) {
    for (int i = 0; i < kManyRows; ++i)
        grid->Add(QStringLiteral("Property %1").arg(i), tbHex, QString::number(i), 0, 65535, {}, {},
                  {}, QStringLiteral("Category %1").arg(i % 40));
    FlexGrid* g = grid->grid();
    // The rows that fit whole, plus one for a cut row at each edge.
    const int inView = grid->gridPane()->height() / g->rowHeight() + 2;
    // Each change of mode orders the rows anew and must start the count of filled rows again, or
    // the second pass could exceed the limit.
    for (Modes mode : {Cathegorized, Alphabetic}) {
        SCOPED_TRACE(mode == Alphabetic ? "alphabetic" : "by category");
        grid->setMode(mode);
        grid->repaint();
        EXPECT_GE(g->filledRows(), inView - 2) << "the rows in view are painted";
        EXPECT_LE(g->filledRows(), inView);
    }

    // Scrolled to the end, the last rows are painted with their texts.
    grid->gridScrollBar()->setValue(grid->gridScrollBar()->maximum());
    grid->repaint();
    // Scrolling does not refill, so the rows of the first view still count beside those of the
    // last.
    EXPECT_LE(g->filledRows(), 2 * inView);
    const int last = g->Rows() - 1;
    const PropertyRow& r = grid->row(grid->DisplayOrder().back());
    EXPECT_EQ(g->text(last, 1), r.Name);
    // The limit of 65535 gives four digits, so 999 shows as 0x03E7. Only the digits are put in
    // upper case; the x stays small.
    EXPECT_EQ(g->text(last, 2),
              "0x" + QStringLiteral("%1").arg(r.Value.toInt(), 4, 16, QChar(u'0')).toUpper());
}

// Widths are kept between fills, but only for the font they were measured in.
TEST_F(TabulonPaint, NameWidthsFollowTheFont) {
    const QString name = "Baud rate";
    grid->Add(name, tbText);
    grid->Paint();
    EXPECT_EQ(grid->NameWidth(), QFontMetrics(grid->font()).horizontalAdvance(name));

    QFont large = grid->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    grid->SetFont(large);
    // The same name is added again on purpose: a width kept by name alone would still be the one
    // of the smaller font.
    grid->clear();
    grid->Add(name, tbText);
    grid->Paint();
    const int wide = QFontMetrics(large).horizontalAdvance(name);
    // Makes sure the two fonts really give different widths, without which the next check would
    // prove nothing.
    ASSERT_GT(wide, QFontMetrics(QApplication::font()).horizontalAdvance(name));
    EXPECT_EQ(grid->NameWidth(), wide);
    // The name column is 10 wider than the widest name.
    EXPECT_EQ(grid->grid()->colWidth(1), wide + 10);
}

// Controls side by side in other fonts each show widths in their own font, whichever control
// measured a name first.
TEST_F(TabulonPaint, ControlsInOtherFontsMeasureInTheirOwn) {
    // The second name is full of letter pairs that kerning draws together, so a font that differs
    // only in kerning can give another width.
    const QStringList names = {"Baud rate", "AVAWAY Ta"};
    const QString category = "Line settings";
    const QFont base = grid->font();
    QFont large = base;
    large.setPointSizeF(base.pointSizeF() * 2);
    QFont unkerned = base;
    unkerned.setKerning(false);
    std::vector<std::unique_ptr<Tabulon>> controls;
    // The first font comes again at the end, after the others have measured the same names. All
    // controls stay alive and are checked only once every one has been painted.
    for (const QFont& font : {base, large, unkerned, base}) {
        auto& t = controls.emplace_back(std::make_unique<Tabulon>());
        t->SetFont(font);
        t->resize(360, 400);
        t->show();
        t->setMode(Cathegorized);
        for (const QString& name : names)
            t->Add(name, tbText, {}, 0, 1, {}, {}, {}, category);
        t->Paint();
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        const Tabulon& t = *controls[i];
        const QFontMetrics metrics(t.font());
        QFont bold = t.font();
        bold.setBold(true);
        EXPECT_EQ(t.NameWidth(), std::max(metrics.horizontalAdvance(names[0]),
                                          metrics.horizontalAdvance(names[1])));
        // Categories are measured in bold, names in the plain font.
        EXPECT_EQ(t.CategoryWidth(), QFontMetrics(bold).horizontalAdvance(category));
    }
}

// The grid's text for a stored value is the text the editor shows once it serves the row.
TEST(TabulonDisplayText, IsWhatTheEditorShows) {
    PinLocale();
    struct Case {
        int kind;
        QString value;
        double min;
        double max;
    };
    // Longer than the editor holds, so the grid's text has to be cut where the editor cuts it.
    const QString tooLong = QString(MyText::kMaxLength + 10, u'x');
    const Case cases[] = {
        {tbHex, "255", 0, 65535},
        {tbHex, "0x1f", 0, 255},
        {tbHex, "70000", 0, 65535},
        {tbHex, "0xZZ", 0, 255},
        {tbHex, "", 0, 255},
        {tbHex, "12", 0, 4294967295.0},
        {tbStaticHex, "4660", 0, 65535},
        {tbNumber, "1.5", 0, 10},
        {tbNumber, "11", 0, 10},
        {tbNumber, "abc", 0, 10},
        {tbStaticNumber, " 7 ", 0, 10},
        {tbText, "any text", 0, 0},
        {tbText, tooLong, 0, 0},
        {tbStaticText, "read only", 0, 0},
        {tbHex, "0x" + tooLong, 0, 65535},
    };
    QWidget host;
    EditBox box(&host);
    // One box serves all cases in turn, so a text left from the case before would show as a
    // difference.
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("kind %1, value %2").arg(c.kind).arg(c.value.left(20)).toStdString());
        const QString shown =
            EditBox::GetText(static_cast<short>(c.kind), c.value, c.min, c.max, {});
        box.Init(static_cast<short>(c.kind), c.value, c.min, c.max, {});
        EXPECT_EQ(shown, box.Text());
    }
    // Checks the cut itself, since two texts that were both uncut would also have matched in the
    // loop.
    EXPECT_EQ(EditBox::GetText(tbText, tooLong, 0, 0, {}).size(), MyText::kMaxLength);
}

} // namespace
} // namespace qel::test
