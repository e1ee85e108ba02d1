#include "testing/PromptExpectations.h"
#include "testing/TestErrors.h"
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "common/FlexGrid.h"
#include "common/SysColors.h"
#include "common/VkKeys.h"
#include "plugin/controls/CFlexEdit.h"

using kiv::CFlexEdit;
using qel::test::errorNumberOf;

namespace {

// Stands in for the frame-object value editor: a line edit 16 pixels high that notes the keys it
// gets after its key handler had them.
class TestEditor : public QWidget, public kiv::IRowEditor {
public:
    explicit TestEditor(QWidget* parent) : QWidget(parent), edit(new QLineEdit(this)) {
        setObjectName("FrameObject1");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(edit);
        edit->installEventFilter(this);
        setFocusProxy(edit);
    }
    QWidget* placed() override { return this; }
    int FullHeight() const override { return 16; }
    QString Text() const override { return edit->text(); }
    void setKeyDownHandler(KeyDownHandler h) override { handler = std::move(h); }

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == edit && e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (handler && qel::vk::KeyDownSwallows(ke, handler))
                return true;
            reached << ke->key();
        }
        return QWidget::eventFilter(watched, e);
    }

    QLineEdit* edit;
    KeyDownHandler handler;
    QList<int> reached;
};

// An owner as the mailbox editors are: values kept per row, loaded into the editor on EnterRow and
// taken back on LeaveRow; it logs each event with the row and whether the editor was visible.
class RowEditorOwner : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        window->setGeometry(0, 0, 300, 200);
        grid = new qel::FlexGrid(window.get());
        scroll = new QScrollBar(Qt::Vertical, window.get());
        editor = new TestEditor(window.get());
        editor->hide(); // as the owners' forms place it
        flex.Init(*grid, *scroll, *editor);
        QObject::connect(&flex, &CFlexEdit::EnterRow, [this] {
            log << QStringLiteral("enter %1%2")
                       .arg(grid->row())
                       .arg(editor->isVisible() ? "v" : "");
            editor->edit->setText(values.value(grid->row()));
        });
        QObject::connect(&flex, &CFlexEdit::LeaveRow, [this] {
            log << QStringLiteral("leave %1%2")
                       .arg(grid->row())
                       .arg(editor->isVisible() ? "v" : "");
            values[grid->row()] = editor->edit->text();
            grid->setText(grid->row(), 1, "written by the owner");
        });
    }
    void fill(int rows) {
        grid->setRows(rows);
        values.clear();
        for (int r = 0; r < rows; ++r) {
            grid->setText(r, 0, QStringLiteral("Value %1").arg(r));
            grid->setText(r, 1, QString::number(r * 10));
            values << QString::number(r * 10);
        }
    }
    // The owners' order: lay out, fill, enter, show.
    void open(int rows, int height = 200) {
        flex.Move(0, 0, 300, height);
        fill(rows);
        flex.Move(0, 0, 300, height);
        flex.EnterCell();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        log.clear();
    }
    void goTo(int row) {
        grid->setCurrent(row, 0);
        log.clear();
    }
    int scrollWidth() const { return scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

    std::unique_ptr<QWidget> window;
    qel::FlexGrid* grid = nullptr;
    QScrollBar* scroll = nullptr;
    TestEditor* editor = nullptr;
    CFlexEdit flex;
    QStringList values;
    QStringList log;
};

} // namespace

// 30 rows of 17 pixels: the last starts at 493, the grid is one row taller (527) than its rows.
TEST_F(RowEditorOwner, ScrollsRowsTallerThanTheArea) {
    open(30);
    EXPECT_EQ(grid->rowHeight(), 17) << "one pixel taller than the editor";
    EXPECT_EQ(grid->rowPos(29), 493);
    EXPECT_EQ(grid->height(), 527);
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_EQ(scroll->maximum(), 327);
    EXPECT_EQ(scroll->pageStep(), 527);
    EXPECT_EQ(scroll->singleStep(), 17);
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);
    const int sw = scrollWidth();
    EXPECT_EQ(scroll->geometry(), QRect(300 - sw, 0, sw, 200));
    const int visible = 300 - sw;
    EXPECT_EQ(grid->colWidth(0), visible / 2);
    EXPECT_EQ(grid->colWidth(0) + grid->colWidth(1), visible + 1) << "one pixel past the edge";
    EXPECT_EQ(editor->geometry(), QRect(visible / 2, 0, grid->colWidth(1) - 1, 17));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->Text(), "0");

    scroll->setValue(100);
    EXPECT_EQ(grid->y(), -100);
    EXPECT_EQ(editor->y(), -100) << "the editor moves with its row";
}

TEST_F(RowEditorOwner, RowsThatFitNeedNoScrollBar) {
    open(5, 150);
    EXPECT_FALSE(scroll->isVisible());
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 300, 6 * 17));
    EXPECT_EQ(grid->colWidth(0), 150);
    EXPECT_EQ(grid->colWidth(1), 151);
}

TEST_F(RowEditorOwner, EmptyGridRaisesNothing) {
    QStringList events;
    QObject::connect(&flex, &CFlexEdit::EnterRow, [&] { events << "enter"; });
    QObject::connect(&flex, &CFlexEdit::LeaveRow, [&] { events << "leave"; });
    fill(0);
    flex.Move(0, 0, 300, 200);
    flex.EnterCell();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(grid->height(), 0);
    EXPECT_FALSE(scroll->isVisible());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(150, 0)) << "placed all the same";
    QTest::keyClick(editor->edit, Qt::Key_Down);
    QTest::keyClick(editor->edit, Qt::Key_PageDown);
    flex.LeaveCell();
    flex.Scroll();
    EXPECT_TRUE(events.isEmpty());
}

// Navigation keys in the editor: each row change is one leave and one enter with the editor
// staying visible; a key at the edge changes nothing yet is kept from the editor; keys with a
// modifier reach the editor untouched.
TEST_F(RowEditorOwner, KeysMoveBetweenRows) {
    open(30);
    struct Case {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int to;
        QStringList events;
        bool reachesEditor;
    };
    const Case cases[] = {
        {5, Qt::Key_Down, {}, 6, {"leave 5v", "enter 6v"}, false},
        {5, Qt::Key_Up, {}, 4, {"leave 5v", "enter 4v"}, false},
        {0, Qt::Key_Up, {}, 0, {}, false},
        {29, Qt::Key_Down, {}, 29, {}, false},
        {17, Qt::Key_PageUp, {}, 0, {"leave 17v", "enter 0v"}, false},
        {3, Qt::Key_PageDown, {}, 29, {"leave 3v", "enter 29v"}, false},
        {0, Qt::Key_PageUp, {}, 0, {}, false},
        {5, Qt::Key_Up, Qt::ShiftModifier, 5, {}, true},
        {5, Qt::Key_Down, Qt::ControlModifier, 5, {}, true},
        {5, Qt::Key_PageDown, Qt::AltModifier, 5, {}, true},
        {5, Qt::Key_Left, {}, 5, {}, true},
    };
    for (const Case& c : cases) {
        goTo(c.from);
        editor->reached.clear();
        QTest::keyClick(editor->edit, c.key, c.mods);
        const std::string what = std::to_string(c.from) + " key " + std::to_string(c.key);
        EXPECT_EQ(grid->row(), c.to) << what;
        EXPECT_EQ(log, c.events) << what;
        EXPECT_EQ(editor->reached.contains(c.key), c.reachesEditor) << what;
        EXPECT_TRUE(editor->isVisible()) << what;
        EXPECT_EQ(editor->y(), grid->y() + grid->rowPos(c.to)) << what;
        const int top = editor->y();
        EXPECT_TRUE(top >= 0 && top + editor->height() <= 200) << what << ": in view at " << top;
    }
}

// Down past the area's lower edge scrolls the new row fully into view, Up above it back.
TEST_F(RowEditorOwner, KeysScrollTheRowIntoView) {
    open(30);
    goTo(10); // ends at 187
    QTest::keyClick(editor->edit, Qt::Key_Down);
    EXPECT_EQ(scroll->value(), 204 - 200 + 0) << "row 11 ends at 204";
    EXPECT_EQ(editor->y() + editor->height(), 200);
    QTest::keyClick(editor->edit, Qt::Key_Down);
    EXPECT_EQ(editor->y() + editor->height(), 200);
    scroll->setValue(200); // row 12 now above the area
    QTest::keyClick(editor->edit, Qt::Key_Up);
    EXPECT_EQ(grid->row(), 11);
    EXPECT_GE(editor->y(), 0);
    QTest::keyClick(editor->edit, Qt::Key_PageDown);
    EXPECT_EQ(scroll->value(), 493 + 17 - 200) << "the last row ends at the area's bottom";
    QTest::keyClick(editor->edit, Qt::Key_PageUp);
    EXPECT_EQ(scroll->value(), 0);
}

// The owner's LeaveRow handler writes a text of its own; the cell then shows the editor's.
TEST_F(RowEditorOwner, CellShowsTheEditorsText) {
    open(4);
    QTest::keyClicks(editor->edit, "7");
    QTest::keyClick(editor->edit, Qt::Key_Down);
    EXPECT_EQ(grid->text(0, 1), "07");
    EXPECT_EQ(values[0], "07");
    EXPECT_EQ(editor->Text(), "10");
    flex.LeaveCell();
    EXPECT_EQ(log.last(), "leave 1v");
    EXPECT_EQ(grid->text(1, 1), "10");
    EXPECT_FALSE(editor->isVisible()) << "left outside navigation, the editor hides";
}

// A click on another row's value hands the editor over; the caption cell shows where the focus is.
TEST_F(RowEditorOwner, MouseAndFocus) {
    open(6);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    editor->setFocus();
    const QColor highlight = qel::sys::Highlight(grid);
    EXPECT_EQ(grid->cellBackColor(0, 0), highlight);
    EXPECT_EQ(grid->cellForeColor(0, 0), qel::sys::HighlightText(grid));

    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(200, grid->rowPos(3) + 5));
    EXPECT_EQ(log, (QStringList{"leave 0v", "enter 3"}));
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(grid->col(), 0);
    EXPECT_TRUE(editor->edit->hasFocus()) << "the grid hands the focus on";
    EXPECT_EQ(grid->cellBackColor(3, 0), highlight);
    EXPECT_EQ(grid->cellBackColor(0, 0), qel::sys::Window(grid)) << "the old row is plain";

    auto* other = new QLineEdit(window.get());
    other->show();
    other->setFocus();
    EXPECT_EQ(grid->cellBackColor(3, 0), qel::sys::InactiveBorder(grid));
    editor->setFocus();
    EXPECT_EQ(grid->cellBackColor(3, 0), highlight);
}

TEST_F(RowEditorOwner, MembersNeedBinding) {
    CFlexEdit loose;
    const std::pair<const char*, std::function<void(CFlexEdit&)>> members[] = {
        {"EnterCell", [](CFlexEdit& f) { f.EnterCell(); }},
        {"LeaveCell", [](CFlexEdit& f) { f.LeaveCell(); }},
        {"Scroll", [](CFlexEdit& f) { f.Scroll(); }},
        {"Move", [](CFlexEdit& f) { f.Move(0, 0, 10, 10); }},
        {"KeyDown",
         [](CFlexEdit& f) {
             short k = 40, s = 0;
             f.m_FrameObj1_KeyDown(k, s);
         }},
    };
    flex.Clear();
    for (const auto& member : members) {
        const auto& call = member.second;
        EXPECT_EQ(errorNumberOf([&] { call(loose); }), 91) << member.first << " before Init";
        EXPECT_EQ(errorNumberOf([&] { call(flex); }), 91) << member.first << " after Clear";
    }
    fill(3);
    grid->setCurrent(2, 0);
    EXPECT_TRUE(log.isEmpty()) << "a released binding hears nothing";
}

// An owner's handler that fails reaches the code that changed the row; the binding goes on.
TEST_F(RowEditorOwner, HandlerErrorsPassAndTheBindingRecovers) {
    open(5);
    bool fail = true;
    QObject::connect(&flex, &CFlexEdit::EnterRow, [&] {
        if (fail)
            throw qel::AutomationError(13, "owner", "Type mismatch");
    });
    EXPECT_EQ(errorNumberOf([&] { grid->setCurrent(2, 0); }), 13);
    fail = false;
    log.clear();
    short key = qel::vk::Down, shift = 0;
    flex.m_FrameObj1_KeyDown(key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(log, (QStringList{"leave 2", "enter 3"})) << "the failed step left it hidden";
    EXPECT_TRUE(editor->isVisible());
}

// When the user's key or click caused the row change, the error is shown and the editing goes on.
TEST_F(RowEditorOwner, HandlerErrorsOfTheUsersMovesAreShown) {
    open(5);
    qel::ExpectPrompts answers;
    answers.expectMessage("bad value");
    answers.expectMessage("bad value");
    int failures = 2;
    QObject::connect(&flex, &CFlexEdit::LeaveRow, [&] {
        if (failures > 0 && failures--)
            throw qel::AutomationError(13, "owner", "bad value");
    });
    QTest::keyClick(editor->edit, Qt::Key_Down);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(200, grid->rowPos(3) + 5));
    EXPECT_EQ(grid->row(), 0) << "a refused leave keeps the row";
    log.clear();
    QTest::keyClick(editor->edit, Qt::Key_Down);
    EXPECT_EQ(log, (QStringList{"leave 0v", "enter 1v"}));
    EXPECT_TRUE(editor->isVisible());
}

// The row editor's grid keeps what it held when it drops to two columns, and shows its captions.
TEST(RowEditorGrid, TwoPlainColumns) {
    qel::FlexGrid grid;
    grid.setRows(2);
    grid.resize(200, 40);
    for (int c = 0; c < 3; ++c)
        grid.setText(1, c, QStringLiteral("cell %1").arg(c));
    grid.setCurrent(1, 2);
    grid.setCols(2);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.text(1, 0), "cell 0");
    EXPECT_EQ(grid.text(1, 1), "cell 1");
    EXPECT_EQ(grid.text(1, 2), "");
    EXPECT_EQ(grid.col(), 1);
    grid.setColWidth(0, 100);
    const QImage merged = grid.grab(QRect(0, 0, 100, 40)).toImage();
    grid.setPlainFirstColumn(true);
    const QImage plain = grid.grab(QRect(0, 0, 100, 40)).toImage();
    EXPECT_NE(merged, plain) << "the caption is drawn";
}
