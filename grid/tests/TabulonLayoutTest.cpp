// Pixel layout of the control: splitter, panes, scroll bars and the editor's place.
#include "GridFixture.h"

#include "common/SplitterBar.h"
#include "testing/TextFits.h"

#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <cmath>

namespace qel::test {
namespace {

// Checks the control's layout in exact pixels, driving it with simulated mouse and key events. A
// test builds its own control, sizes and shows it before measuring and, where rows matter, adds
// them and calls Paint() before reading geometry back. The sums rest on two facts: the splitter
// bar lies 2 pixels below SplitterPos(), and the grid pane is SplitterPos() + 2 - 7 pixels high,
// less the tab bar. The scrolling tests also depend on the application font, because row height
// comes from the edit box.
class TabulonLayout : public ::testing::Test {
protected:
    void SetUp() override { PinLocale(); }
    std::unique_ptr<Tabulon> Make(int w, int h) {
        auto t = std::make_unique<Tabulon>();
        t->resize(w, h);
        ShowActive(*t);
        return t;
    }
    // The extent depends on the style in use, so expected widths are built from this value and not
    // from a fixed number.
    static int SB(const QWidget& w) {
        return w.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &w);
    }
};

TEST_F(TabulonLayout, SplitterStartsAtThreeQuartersAndKeepsItsProportion) {
    auto t = Make(300, 400);
    // Three quarters of 400 is 300. The bar then covers 302 to 305, and the description takes the
    // remaining 400 - 306 = 94 pixels.
    EXPECT_EQ(t->SplitterPos(), 300);
    EXPECT_EQ(t->splitterBar()->geometry(), QRect(0, 302, 300, 4));
    EXPECT_EQ(t->descriptionPane()->geometry(), QRect(0, 306, 300, 94));
    const int c = t->tabBar()->height();
    EXPECT_EQ(t->gridPane()->geometry(), QRect(3, c + 4, 294, 302 - c - 7));
    EXPECT_EQ(t->splitterBar()->maxPos(), 390);
    EXPECT_EQ(t->splitterBar()->minPos(), 10);

    // The position is kept as a share of the height: 200 * 3 / 4 = 150, so the grid pane's last
    // pixel row is 148.
    t->resize(300, 200);
    EXPECT_EQ(t->SplitterPos(), 150);
    EXPECT_EQ(t->gridPane()->geometry().bottom() + 1, 150 - 1)
        << "the grid pane ends 1 pixel above the gap";
}

TEST_F(TabulonLayout, DroppingTheSplitterMovesTheGap) {
    auto t = Make(300, 400);
    SplitterBar* bar = t->splitterBar();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(50, 2));
    // Mouse points are relative to the bar, so bar->y() is subtracted to aim at y = 204 in the
    // control. The bar was grabbed 2 pixels below its top, which puts the top at 202 and
    // SplitterPos() at 200.
    QTest::mouseMove(bar, QPoint(50, 204 - bar->y()));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(50, 204 - bar->y()));
    EXPECT_EQ(t->SplitterPos(), 200);
    EXPECT_EQ(bar->geometry(), QRect(0, 202, 300, 4));

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(50, 2));
    // This release is far below the control. The position stops at maxPos() less the bar's 4
    // pixels, 390 - 4 = 386.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(50, 900));
    EXPECT_EQ(t->SplitterPos(), 390 - 4) << "the drop is kept inside the control";
}

TEST_F(TabulonLayout, GridScrollsByWholeRows) {
    // Rows of 20 pixels (see below) in a pane of 130: 6.5 rows show.
    const QFont appFont = QApplication::font();
    QFont f = appFont;
    f.setPixelSize(14);
    // The application font is shared by the whole process. It is put back right after the control
    // is built and before the skip below can leave the test, so later tests keep their own font.
    QApplication::setFont(f);
    auto t = Make(300, 260);
    QApplication::setFont(appFont);
    if (t->editBox()->height() - 1 != 20)
        GTEST_SKIP() << "rows are " << t->editBox()->height() - 1 << " pixels high with this font";
    SplitterBar* bar = t->splitterBar();
    // The drop point is 2 pixels below the bar's top and 4 below SplitterPos(). With a tab bar of
    // height c, the position becomes 130 + c + 5, and the pane 130 + c + 5 + 2 - c - 7 = 130
    // pixels high.
    const int drop = 130 + t->tabBar()->height() + 5 + 4;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(50, 2));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(50, drop - bar->y()));
    ASSERT_EQ(t->gridPane()->size(), QSize(294, 130));

    for (int i = 0; i < 10; ++i)
        t->Add(QStringLiteral("p%1").arg(i), tbText, QString::number(i));
    t->Paint();
    FlexGrid* g = t->grid();
    QScrollBar* sb = t->gridScrollBar();
    ASSERT_TRUE(sb->isVisible());
    // Ten rows need 200 pixels and 70 are hidden. Rounding up to 4 steps lets the last row come
    // fully into view, while the page step counts only the 6 rows that fit whole.
    EXPECT_EQ(sb->maximum(), 4) << "3.5 rows hidden, rounded up";
    EXPECT_EQ(sb->pageStep(), 6);
    EXPECT_EQ(g->height(), 200);
    EXPECT_EQ(g->width(), 294 - SB(*t)) << "the scroll bar takes its width off the grid";
    EXPECT_EQ(sb->geometry(), QRect(g->width(), 0, SB(*t), 130)) << "beside the grid's last line";

    t->keyFocusBox()->setFocus();
    for (int i = 0; i < 9; ++i)
        Key(Qt::Key_Down);
    ASSERT_EQ(g->row(), 9);
    EXPECT_EQ(sb->value(), 4) << "the row becomes the last visible one";
    // Four rows of 20 pixels are scrolled away. Row 9 then covers 100 to 119 in the pane, with 10
    // pixels left free below it.
    EXPECT_EQ(g->y(), -80);
    QWidget* editor = t->editBox();
    // The editor is one pixel taller than a row and starts one pixel above it, at 180 - 80 - 1 =
    // 99.
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(g->colPos(2), 99));
    EXPECT_EQ(editor->width(), g->colWidth(2) - 1);

    for (int i = 0; i < 9; ++i)
        Key(Qt::Key_Up);
    EXPECT_EQ(sb->value(), 0);
}

TEST_F(TabulonLayout, TenRowsOfTwentyPixelsInAPaneOf150) {
    // Rows take their height from the list editor, which follows the font; this font gives 20
    // pixels with the test machines' fonts.
    const QFont appFont = QApplication::font();
    QFont f = appFont;
    f.setPixelSize(14);
    QApplication::setFont(f);
    auto t = Make(300, 400);
    QApplication::setFont(appFont);
    if (t->editBox()->height() - 1 != 20)
        GTEST_SKIP() << "rows are " << t->editBox()->height() - 1 << " pixels high with this font";

    for (int i = 0; i < 10; ++i)
        t->Add(QStringLiteral("p%1").arg(i), tbText);
    t->Paint();
    const int c = t->tabBar()->height();
    SplitterBar* bar = t->splitterBar();
    const int drop = 150 + c + 5 + 4; // pane height = SplitterPos + 2 - c - 7
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(50, 2));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(50, drop - bar->y()));
    // The sums below need exactly this height: 50 of 200 pixels are hidden, which is 2.5 rows, so
    // the maximum is 3 and the page step 7. At the end the grid stands at -3 * 20 = -60.
    ASSERT_EQ(t->gridPane()->height(), 150);

    QScrollBar* sb = t->gridScrollBar();
    EXPECT_TRUE(sb->isVisible());
    EXPECT_EQ(sb->maximum(), 3);
    EXPECT_EQ(sb->pageStep(), 7);
    t->keyFocusBox()->setFocus();
    for (int i = 0; i < 9; ++i)
        Key(Qt::Key_Down);
    EXPECT_EQ(sb->value(), 3);
    EXPECT_EQ(t->grid()->y(), -60);
}

TEST_F(TabulonLayout, RowsThatFitNeedNoScrollBar) {
    auto t = Make(300, 400);
    t->Add("a", tbText);
    t->Add("b", tbText);
    t->Paint();
    EXPECT_FALSE(t->gridScrollBar()->isVisible());
    EXPECT_EQ(t->grid()->y(), 0);
    EXPECT_EQ(t->grid()->width(), t->gridPane()->width());
}

TEST_F(TabulonLayout, LongDescriptionsScroll) {
    auto t = Make(300, 300);
    QString body;
    for (int i = 0; i < 60; ++i)
        body += QStringLiteral("word%1 ").arg(i);
    // The names put the short description first, so one Down key moves from a text that fits to
    // one that does not.
    t->Add("a short", tbText, {}, 0, 1, {}, "Head", "Body");
    t->Add("b long", tbText, {}, 0, 1, {}, "Head", body);
    t->Paint();
    t->keyFocusBox()->setFocus();
    EXPECT_FALSE(t->descriptionScrollBar()->isVisible());
    EXPECT_EQ(t->bodyLabel()->width(), 300 - 6);
    Key(Qt::Key_Down);
    ASSERT_EQ(t->bodyLabel()->text(), body);
    QScrollBar* sb = t->descriptionScrollBar();
    EXPECT_TRUE(sb->isVisible());
    // The label gives up 4 pixels less than the scroll bar's width. With a bar of 16 pixels it
    // would be 294 - 12 = 282 wide.
    EXPECT_EQ(t->bodyLabel()->width(), 300 - 6 - (SB(*t) - 4));
    EXPECT_EQ(sb->pageStep(), t->headLineLabel()->height());
    sb->setValue(5);
    // This bar counts pixels, not rows: both labels move up by 5, the head line from 3 to -2 and
    // the body from 17 to 12.
    EXPECT_EQ(t->headLineLabel()->pos(), QPoint(3, -2));
    EXPECT_EQ(t->bodyLabel()->y(), 17 - 5);
}

TEST_F(TabulonLayout, TinyControlsGetNoNegativeSizes) {
    auto t = std::make_unique<Tabulon>();
    t->setProperty(kTooSmallOnPurpose, true);
    t->resize(4, 8);
    ShowActive(*t);
    t->Add("a", tbText);
    t->Paint();
    for (QWidget* w : std::initializer_list<QWidget*>{t->gridPane(), t->descriptionPane(),
                                                      t->grid(), t->splitterBar()}) {
        EXPECT_GE(w->width(), 0);
        EXPECT_GE(w->height(), 0);
    }
    // The pane is normally 6 pixels narrower than the control. Here 4 - 6 would give -2, so the
    // width is held at 0.
    EXPECT_EQ(t->gridPane()->width(), 0);
}

} // namespace
} // namespace qel::test
