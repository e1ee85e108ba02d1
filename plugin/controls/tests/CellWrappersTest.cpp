/*
 * Checks two controls that wrap Qt input boxes for use over grid cells: a combo wrapper that
 * switches between an editable box and a plain list, and a text wrapper with a single line edit.
 * The fixture puts both on a shown window, and the tests drive them through their own members and
 * through simulated keys and clicks on the inner boxes. The combo's members act on the box its
 * style has chosen, so entries, selection and lock belong to that box, and SetStyle comes before
 * the calls meant for it. Errors are compared by number, and a handler's error takes a different
 * path when the user caused the event than when the owner's own call did.
 */
#include "testing/PromptExpectations.h"
#include "testing/TestErrors.h"
#include "testing/TestFolders.h"
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include "common/FlexGrid.h"
#include "plugin/controls/ComboWrapper.h"
#include "plugin/controls/TextWrapper.h"

using kiv::ComboWrapper;
using kiv::TextWrapper;
using qel::test::errorNumberOf;

namespace {

// A frameless window placed on the screen, holding the control under test at (10, 10).
class WrapperWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        window->setGeometry(0, 0, 300, 100);
        // The window is the parent of both wrappers and deletes them, so the raw pointers are
        // valid only as long as the window is.
        combo = new ComboWrapper(window.get());
        combo->setGeometry(10, 10, 120, 30);
        text = new TextWrapper(window.get());
        text->setGeometry(10, 50, 120, 20);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // A failed ASSERT can leave a test with its list still open, and the list is a window of its
    // own that takes input while it shows. Both boxes are closed, whichever style is in use.
    void TearDown() override {
        for (QComboBox* box :
             {static_cast<QComboBox*>(combo->combo1()), static_cast<QComboBox*>(combo->combo2())})
            box->hidePopup();
    }
    // Adds to the box of the current style and does not clear it first, so a test that fills the
    // same box again calls Clear before.
    void fill(int count) {
        for (int i = 0; i < count; ++i)
            combo->AddItem(QStringLiteral("Entry %1").arg(i));
    }
    // Asks the wrapper for its style, so it cannot be used between FreeMem and the next SetStyle,
    // when Style() raises an error.
    QComboBox* shownBox() const {
        return combo->Style() == 0 ? static_cast<QComboBox*>(combo->combo1())
                                   : static_cast<QComboBox*>(combo->combo2());
    }
    // The first row below the screen, not the last one on it: QRect::bottom() would give one less,
    // 599 instead of 600 for a screen of 600 rows starting at 0.
    int screenBottom() const {
        const QRect s = window->screen()->geometry();
        return s.y() + s.height();
    }

    std::unique_ptr<QWidget> window;
    ComboWrapper* combo = nullptr;
    TextWrapper* text = nullptr;
};

} // namespace

// The box overhangs the control by 2 pixels left, top and right; the control is as high as the
// box less the 4 pixels of frame it hides, and the text box sits 3 in and 2 down.
TEST_F(WrapperWindow, FramesAreCutAway) {
    for (short style : {0, 2}) {
        combo->SetStyle(style);
        const QComboBox* box = shownBox();
        // The control is 120 wide and the box sticks out 2 pixels on either side: 2 + 120 + 2 =
        // 124. The part outside the control is clipped, and that removes the frame.
        EXPECT_EQ(box->geometry(), QRect(-2, -2, 124, box->sizeHint().height())) << style;
        EXPECT_EQ(combo->FullHeight(), box->height() - 4);
        EXPECT_EQ(combo->height(), combo->FullHeight()) << "the height follows the box";
    }
    // The edit keeps the control's full 120 by 20 although it starts 3 in and 2 down, so its right
    // and lower ends are clipped.
    EXPECT_EQ(text->text1()->geometry(), QRect(3, 2, 120, 20));
    EXPECT_FALSE(text->text1()->hasFrame());
}

// The open list hangs below the control while the screen has room for it, else stands above it;
// it is as wide as the control and at most 8 rows high.
TEST_F(WrapperWindow, OpenListLinesUpWithTheControl) {
    struct Case {
        int entries;
        short style;
        int room; // pixels between the list's lower edge, opened downward, and the screen bottom
        bool down;
    };
    // The entry counts lie on both sides of the 8-row limit. Room 0 and room -1 are the two sides
    // of the decision: the first still opens down, the second, one pixel short, opens up.
    const Case cases[] = {
        {3, 0, 100, true},     {20, 2, 100, true},
        {10000, 2, 100, true}, {3, 2, 0, true}, // an exact fit still opens down
        {3, 0, -1, false},     {20, 2, -1, false},
    };
    for (const Case& c : cases) {
        combo->SetStyle(c.style);
        combo->Clear();
        fill(c.entries);
        QComboBox* box = shownBox();
        const int rowH = box->view()->sizeHintForRow(0);
        const int rows = std::min(c.entries, 8);
        // Place the window so that the list, opened downward, ends `room` above the screen bottom.
        box->showPopup();
        // This first opening only measures the list. The view sits in a popup window of its own,
        // whose height includes whatever surrounds the rows.
        QWidget* popup = box->view()->window();
        ASSERT_TRUE(popup->isVisible()) << c.entries;
        const int listH = popup->height();
        box->hidePopup();
        // The box starts 2 pixels above the control, so its lower edge is the control's top - 2 +
        // the box height. The room is counted from this edge, not from where the list finally
        // starts, which is 3 pixels higher.
        const int boxBottom = combo->mapToGlobal(QPoint(0, 0)).y() - 2 + box->height();
        // Shifts the window so that box bottom + list height + room equals the screen bottom. With
        // a screen bottom of 600, room 0, a list of 160 and a box ending at 36, the window moves
        // down 404; the box then ends at 440 and 440 + 160 = 600.
        window->move(window->x(), window->y() + screenBottom() - c.room - listH - boxBottom);
        // Created after the measuring open, so that one's DropDown is not counted.
        QSignalSpy drops(combo, &ComboWrapper::DropDown);
        box->showPopup();
        ASSERT_TRUE(popup->isVisible());
        const QRect list = popup->geometry();
        const QPoint at = combo->mapToGlobal(QPoint(0, 0));
        const std::string what = std::to_string(c.entries) + " entries, room " +
                                 std::to_string(c.room) + ", style " + std::to_string(c.style);
        EXPECT_EQ(drops.count(), 1) << what;
        EXPECT_EQ(list.left(), at.x()) << what;
        EXPECT_EQ(list.width(), combo->width()) << what;
        const int shown = box->view()->viewport()->height();
        // With 3 entries the viewport must hold 3 rows but less than 4, with 20 entries 8 rows but
        // less than 9. This catches a cut last row as well as blank space below it.
        EXPECT_GE(shown, rowH * rows) << what << ": every row whole";
        EXPECT_LT(shown, rowH * (rows + 1)) << what << ": 8 rows at most";
        EXPECT_EQ(list.height(), listH) << what;
        // Both directions cover one pixel row of the control. For a control at y 100 and 24 high,
        // a list opened down starts at 123, the control's last row; one opened up has its last row
        // at 100, the control's first.
        if (c.down)
            EXPECT_EQ(list.top(), at.y() + combo->height() - 1) << what << ": overlaps by one";
        else
            EXPECT_EQ(list.bottom() + 1, at.y() + 1) << what << ": ends one below the top edge";
        box->hidePopup();
        // Puts the window back so the next pass measures its list from the same place.
        window->move(0, 0);
    }
}

// An empty box raises DropDown, yet opens no list.
TEST_F(WrapperWindow, EmptyListOpensNothing) {
    QSignalSpy drops(combo, &ComboWrapper::DropDown);
    combo->combo1()->showPopup();
    EXPECT_EQ(drops.count(), 1);
    EXPECT_FALSE(combo->combo1()->view()->isVisible());
    EXPECT_EQ(combo->ListIndex(), -1);
    EXPECT_EQ(combo->ListCount(), 0);
}

TEST_F(WrapperWindow, StyleSwitchKeepsEachBoxsEntries) {
    fill(3);
    combo->setListIndex(1);
    // Typing after a pick changes the text but keeps the index: the box then holds entry 1 and the
    // text "typed" together, and both must survive the switch of style.
    combo->setText("typed");
    // Any value but 0 means the list, and Style() reports it as 2, not as the value passed in.
    for (short style : {1, 2, 7, -1}) {
        combo->SetStyle(style);
        EXPECT_EQ(combo->Style(), 2) << "SetStyle(" << style << ") chooses the list";
        EXPECT_TRUE(combo->combo2()->isVisible());
        EXPECT_FALSE(combo->combo1()->isVisible());
    }
    // The three entries are in the other box; this one has not been filled yet.
    EXPECT_EQ(combo->ListCount(), 0);
    combo->AddItem("only in the list");
    combo->setListIndex(0);
    combo->SetStyle(0);
    EXPECT_EQ(combo->Style(), 0);
    EXPECT_EQ(combo->ListCount(), 3);
    EXPECT_EQ(combo->ListIndex(), 1);
    EXPECT_EQ(combo->Text(), "typed");
    combo->SetStyle(2);
    EXPECT_EQ(combo->ListCount(), 1);
    EXPECT_EQ(combo->Text(), "only in the list");
}

// Setting ListIndex to an entry raises Click as a pick does; entries added select nothing.
TEST_F(WrapperWindow, ListMembers) {
    QSignalSpy clicks(combo, &ComboWrapper::Click);
    combo->setText("kept");
    fill(3);
    // QComboBox makes the first item added to an empty box current and shows its text. The wrapper
    // has to prevent that, or the index would be 0 and the typed text lost.
    EXPECT_EQ(combo->ListIndex(), -1);
    EXPECT_EQ(combo->Text(), "kept") << "adding entries leaves the typed text";
    combo->AddItem("first", 0);
    EXPECT_EQ(combo->List(0), "first");
    EXPECT_EQ(combo->List(1), "Entry 0");
    // "first" went in at 0 and moved the others down by one, so index 2 is now "Entry 1".
    combo->setListIndex(2);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(combo->Text(), "Entry 1");
    combo->setListIndex(-1);
    EXPECT_EQ(clicks.count(), 1) << "no entry, no Click";
    combo->setList(3, "renamed");
    EXPECT_EQ(combo->List(3), "renamed");
    combo->RemoveItem(0);
    EXPECT_EQ(combo->ListCount(), 3);
    EXPECT_EQ(combo->List(0), "Entry 0");

    combo->SetStyle(2);
    fill(2);
    // On the list box, setting the text counts as a pick: it selects index 1 and raises Click, the
    // second one after the one from setListIndex(2).
    combo->setText("Entry 1");
    EXPECT_EQ(combo->ListIndex(), 1) << "a list takes a text by picking its entry";
    EXPECT_EQ(clicks.count(), 2);
    combo->Clear();
    EXPECT_EQ(combo->ListCount(), 0);
    EXPECT_EQ(combo->Text(), "");
}

TEST_F(WrapperWindow, IndexErrorsAndOversizedLists) {
    fill(3);
    struct Case {
        const char* call;
        std::function<void()> f;
        int error;
    };
    // With 3 entries, List, setList and RemoveItem accept 0 to 2, and ListIndex also takes -1 for
    // no selection. The error number depends on the member: 381 for List, 380 for ListIndex, 5 for
    // adding and removing, 383 for a text the list does not have.
    const Case cases[] = {
        {"List(-1)", [&] { (void)combo->List(-1); }, 381},
        {"List(3)", [&] { (void)combo->List(3); }, 381},
        {"setList(3)", [&] { combo->setList(3, "x"); }, 381},
        {"RemoveItem(3)", [&] { combo->RemoveItem(3); }, 5},
        {"RemoveItem(-1)", [&] { combo->RemoveItem(-1); }, 5},
        {"ListIndex = 3", [&] { combo->setListIndex(3); }, 380},
        {"ListIndex = -2", [&] { combo->setListIndex(-2); }, 380},
        {"AddItem at 5", [&] { combo->AddItem("x", 5); }, 5},
        {"list Text not an entry",
         [&] {
             // This case switches to the other, empty box and must stay last, since the ones
             // before it need the three entries of the first box.
             combo->SetStyle(2);
             combo->setText("none such");
         },
         383},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorNumberOf(c.f), c.error) << c.call;
    combo->SetStyle(0);
    EXPECT_EQ(combo->ListCount(), 3) << "a refused call changes nothing";

    combo->Clear();
    fill(10000);
    EXPECT_EQ(combo->ListCount(), 10000);
    EXPECT_EQ(combo->List(9999), "Entry 9999");
    combo->setListIndex(9999);
    EXPECT_EQ(combo->Text(), "Entry 9999");
}

// A key the owner swallows in KeyDown never reaches the box; the same key passed on does its work.
TEST_F(WrapperWindow, SwallowedKeysNeverReachTheBox) {
    QSignalSpy clicks(combo, &ComboWrapper::Click);
    bool swallow = true;
    QList<short> seen;
    // The handler gets the code by reference, and setting it to 0 swallows the key. The code is
    // logged before that, so a swallowed key still appears as 40.
    QObject::connect(combo, &ComboWrapper::KeyDown, [&](short& code, short& shift) {
        seen << code << shift;
        if (swallow && code == 40)
            code = 0;
    });
    for (short style : {0, 2}) {
        combo->SetStyle(style);
        combo->Clear();
        fill(3);
        combo->setListIndex(0);
        // setListIndex(0) may raise Click itself, so the spy is emptied after it and counts only
        // what the keys cause.
        clicks.clear();
        seen.clear();
        swallow = true;
        QTest::keyClick(shownBox(), Qt::Key_Down);
        EXPECT_EQ(seen, (QList<short>{40, 0})) << style;
        EXPECT_EQ(combo->ListIndex(), 0) << style;
        EXPECT_EQ(clicks.count(), 0) << style;
        swallow = false;
        QTest::keyClick(shownBox(), Qt::Key_Down, Qt::ShiftModifier);
        // QTest presses the Shift key itself before Down, which adds a pair of its own to the log.
        // Only the last pair, code 40 with shift 1, belongs to Down.
        EXPECT_EQ(seen.mid(seen.size() - 2), (QList<short>{40, 1})) << style;
        QTest::keyClick(shownBox(), Qt::Key_Down);
        // Not compared with 1, because the shifted Down before it was passed on too and may have
        // moved the selection already.
        EXPECT_GT(combo->ListIndex(), 0) << style << ": the key passed on moves the selection";
        EXPECT_GT(clicks.count(), 0) << style;
    }

    QSignalSpy changes(text, &TextWrapper::Change);
    text->setText("");
    changes.clear();
    // The handler compares key codes, not characters: typing a small x arrives as code 'X'. With
    // it swallowed, only a and b change the text, hence two Change events.
    QObject::connect(text, &TextWrapper::KeyDown, [](short& code, short&) {
        if (code == 'X')
            code = 0;
    });
    QTest::keyClicks(text->text1(), "axb");
    EXPECT_EQ(text->Text(), "ab");
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(WrapperWindow, LockedBoxesKeepTheirValue) {
    fill(3);
    combo->setListIndex(1);
    combo->setLocked(true);
    text->setText("fixed");
    text->setLocked(true);
    QSignalSpy clicks(combo, &ComboWrapper::Click);
    int keys = 0;
    QObject::connect(combo, &ComboWrapper::KeyDown, [&](short&, short&) { ++keys; });
    QTest::keyClick(combo->combo1(), Qt::Key_Down);
    QTest::keyClicks(combo->combo1(), "zz");
    // Near the right end of the 124-pixel box, where the drop-down arrow is, so an unlocked box
    // would open its list.
    QTest::mouseClick(combo->combo1(), Qt::LeftButton, {}, QPoint(115, 8));
    QTest::keyClicks(text->text1(), "zz");
    EXPECT_EQ(combo->ListIndex(), 1);
    EXPECT_EQ(combo->Text(), "Entry 1");
    EXPECT_FALSE(combo->combo1()->view()->isVisible());
    EXPECT_EQ(clicks.count(), 0);
    // One Down and two z in the combo; the keys typed into the text wrapper go to another control
    // and are not counted.
    EXPECT_EQ(keys, 3) << "KeyDown still comes";
    EXPECT_EQ(text->Text(), "fixed");
    EXPECT_TRUE(combo->Locked());
    combo->SetStyle(2);
    EXPECT_FALSE(combo->Locked()) << "each box keeps its own lock";
}

TEST_F(WrapperWindow, SettingTextRaisesChange) {
    QSignalSpy changes(text, &TextWrapper::Change);
    text->setText("set by the owner");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(text->Text(), "set by the owner");
    // Moving the cursor raises no Change, so the count of 2 below comes from setText and the typed
    // A alone.
    QTest::keyClick(text->text1(), Qt::Key_End);
    QTest::keyClick(text->text1(), Qt::Key_A);
    EXPECT_EQ(changes.count(), 2);
}

// A larger font makes the box taller at once; the control follows on its next resize.
TEST_F(WrapperWindow, FullHeightFollowsTheFont) {
    const int before = combo->FullHeight();
    QFont big = combo->Font();
    big.setPointSize(big.pointSize() * 2);
    combo->setFont(big);
    EXPECT_EQ(combo->Font(), big);
    // The box not in use gets the font as well, so a later switch of style shows the same one.
    EXPECT_EQ(combo->combo2()->font(), big);
    EXPECT_GT(combo->FullHeight(), before);
    EXPECT_EQ(combo->height(), before);
    // The requested height of 30 is only a trigger: the control sets its own height from the box
    // again, so an owner that changes the font must resize the wrapper to see the whole box.
    combo->resize(140, 30);
    EXPECT_EQ(combo->height(), combo->FullHeight());
}

// After FreeMem every member of a box raises 91; Font and SetStyle stay usable, SetStyle
// chooses a box again.
TEST_F(WrapperWindow, FreeMemLeavesOnlyFontAndSetStyle) {
    fill(2);
    combo->setTag("row 3");
    combo->FreeMem();
    const std::pair<const char*, std::function<void()>> members[] = {
        {"Style", [&] { (void)combo->Style(); }},
        {"AddItem", [&] { combo->AddItem("x"); }},
        {"BackColor", [&] { (void)combo->BackColor(); }},
        {"setBackColor", [&] { combo->setBackColor(Qt::red); }},
        {"ListIndex", [&] { (void)combo->ListIndex(); }},
        {"setListIndex", [&] { combo->setListIndex(0); }},
        {"ListCount", [&] { (void)combo->ListCount(); }},
        {"Locked", [&] { (void)combo->Locked(); }},
        {"setLocked", [&] { combo->setLocked(true); }},
        {"RemoveItem", [&] { combo->RemoveItem(0); }},
        {"Clear", [&] { combo->Clear(); }},
        {"Text", [&] { (void)combo->Text(); }},
        {"setText", [&] { combo->setText("x"); }},
        {"List", [&] { (void)combo->List(0); }},
        {"setList", [&] { combo->setList(0, "x"); }},
        {"FullHeight", [&] { (void)combo->FullHeight(); }},
    };
    for (const auto& [name, call] : members)
        EXPECT_EQ(errorNumberOf(call), 91) << name;
    QFont f = combo->Font();
    f.setItalic(true);
    // errorNumberOf gives 0 when the call raises nothing.
    EXPECT_EQ(errorNumberOf([&] { combo->setFont(f); }), 0);
    EXPECT_TRUE(combo->Font().italic());
    combo->resize(150, 30); // a resize without a box in use must not fail either
    EXPECT_EQ(combo->Tag(), "row 3") << "the owner's slot is no member of a box";
    combo->SetStyle(0);
    // The two entries are still there: FreeMem lets go of the box in use but does not empty it.
    EXPECT_EQ(combo->ListCount(), 2);
}

// A wrapper laid over a grid cell near the screen bottom, its list opened upward, as the user
// sees it.
TEST(WrapperScreenshot, ListOpenUpwardOverAGridCell) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    const QRect screen = window.screen()->geometry();
    // The window ends at the screen's lower edge and is only 90 high, so the ten-entry list has no
    // room below the wrapper in row 2 and must open upward.
    window.setGeometry(screen.x() + 20, screen.y() + screen.height() - 90, 320, 90);
    window.setAutoFillBackground(true);
    // The grid is a local declared after the window and is destroyed first, which takes it off the
    // window's list of children. The wrapper is created with new and left for the window to
    // delete.
    qel::FlexGrid grid(&window);
    grid.setCols(2);
    grid.setPlainFirstColumn(true);
    grid.setRows(4);
    auto* combo = new ComboWrapper(&window);
    grid.setRowHeight(combo->FullHeight() + 1);
    grid.setGeometry(0, 0, 320, 90);
    grid.setColWidth(0, 120);
    grid.setColWidth(1, 200);
    const char* names[] = {"Node", "Protocol", "Baud rate", "Parity"};
    const char* values[] = {"Drive 1", "Modbus RTU", "19200", "Even"};
    for (int r = 0; r < 4; ++r) {
        grid.setText(r, 0, names[r]);
        grid.setText(r, 1, values[r]);
    }
    combo->SetStyle(2);
    for (const char* rate :
         {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400", "460800"})
        combo->AddItem(rate);
    // Entry 4 is "19200", the value the grid shows in row 2, so the wrapper shows the same text as
    // the cell it covers.
    combo->setListIndex(4);
    combo->setGeometry(120, grid.rowPos(2), 199, grid.rowHeight());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    combo->combo2()->showPopup();
    QWidget* popup = combo->combo2()->view()->window();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_LT(popup->geometry().bottom(), combo->mapToGlobal(QPoint(0, 0)).y() + 1)
        << "opened upward";
    QTest::qWait(50);
    // The list is a window of its own: both are drawn where the screen shows them.
    const QRect shot = popup->geometry().united(window.geometry());
    // The picture covers the rectangle around both windows, so each is drawn at its screen
    // position less the corner of that rectangle. With the list starting at y 340 and the window
    // at 510, the window is drawn 170 pixels down.
    QPixmap pixmap(shot.size());
    pixmap.fill(Qt::darkGray);
    {
        // The painter lives in a block of its own so that it has finished with the pixmap before
        // the pixmap is saved.
        QPainter painter(&pixmap);
        painter.drawPixmap(window.geometry().topLeft() - shot.topLeft(), window.grab());
        painter.drawPixmap(popup->geometry().topLeft() - shot.topLeft(), popup->grab());
    }
    const QString dir = QString::fromStdString(qel::test::artifactDir().string());
    EXPECT_TRUE(pixmap.save(dir + "/combo-wrapper-list-upward.png"));
    // This test has no fixture whose TearDown would close the list.
    combo->combo2()->hidePopup();
}

// A failing handler of an event the user caused is shown and the control goes on; one raised by
// the owner's own call reaches the owner.
TEST_F(WrapperWindow, HandlerErrorsOfUserEventsAreShown) {
    qel::ExpectPrompts answers;
    answers.expectMessage("click failed");
    answers.expectMessage("change failed");
    fill(3);
    // Set before the handler is connected, so this pick does not use up the one failure.
    combo->setListIndex(0);
    int clicks = 0;
    QObject::connect(combo, &ComboWrapper::Click, [&] {
        if (++clicks == 1)
            throw qel::AutomationError(5, "owner", "click failed");
    });
    QTest::keyClick(combo->combo1(), Qt::Key_Down);
    QTest::keyClick(combo->combo1(), Qt::Key_Down);
    EXPECT_EQ(clicks, 2);
    // The first Down moved the selection to 1 although its handler failed, and the second went on
    // from there to 2. The error does not undo the pick.
    EXPECT_EQ(combo->ListIndex(), 2);
    // Starting the count again makes the owner's call below the first Click once more, so the
    // handler throws. This time the error leaves setListIndex with number 5 instead of using up a
    // prompt.
    clicks = 0;
    EXPECT_EQ(errorNumberOf([&] { combo->setListIndex(1); }), 5);

    bool fail = true;
    QObject::connect(text, &TextWrapper::Change, [&] {
        if (fail)
            throw qel::AutomationError(13, "owner", "change failed");
    });
    QTest::keyClick(text->text1(), Qt::Key_Z);
    // The typed letter stays in the box even though the Change handler failed.
    EXPECT_TRUE(text->Text().endsWith("z"));
    EXPECT_EQ(errorNumberOf([&] { text->setText("by the owner"); }), 13);
}
