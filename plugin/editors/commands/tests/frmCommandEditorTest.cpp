/*
 * Drives the command editor form, in one group through its setters and getters alone and otherwise
 * as a shown modal window that gets key presses and mouse clicks. A test fills the editor with a
 * query and a response, lets show() run ShowMe while a callback works in the open window and
 * closes it, then reads transactions, ID and type back. Grid 0 holds the query and grid 1 the
 * response; row 0 and column 0 are captions, rows 1 to 3 hold name, kind and value. The key
 * helpers send to the widget that has the focus, so activate() must run before them.
 */
#include "plugin/editors/commands/frmCommandEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/FlexGrid.h"
#include "plugin/controls/ComboWrapper.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/TextWrapper.h"
#include "plugin/model/CModbusTransaction.h"
#include "plugin/model/FrameObjIDs.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

using namespace kiv;

namespace {

// The query's value cells offer the out links: the lists read User, [SlaveAddress], [Timeout], so
// the empty first entry here adds no blank choice.
const std::vector<std::string> kInLinks = {"", "[InA]"};
const std::vector<std::string> kOutLinks = {"", "[SlaveAddress]", "[Timeout]"};

// Query: address (link), function code (the command-ID object), a Word value, a checksum whose
// value was read from a file as a number. Response: address, function code, data.
CModbusTransaction sampleQuery() {
    // The last argument decides whether the user may change the column. Function has false, so
    // column 2 is locked against Insert and Append, while columns 3 and 4 accept column commands.
    CModbusTransaction t;
    t.Add("Slave address", 16, false, "[SlaveAddress]", -1, 1, true);
    // The kind goes in as 0x111 but reads back from the editor as 17 (0x11), as
    // TransactionsRoundTripThroughTheGrids checks.
    t.Add("Function", 0x111, true, "", 3, 0, false);
    t.Add("Register", 17, false, "", -1, 0, true);
    t.Add("CRC", 3, true, "", 5, 0, true);
    return t;
}

CModbusTransaction sampleResponse() {
    // Slave address has the same name as in the query on purpose: the editor pairs the two, and
    // this side shows Depend, which takes Depend out of the query's choices for that column.
    CModbusTransaction t;
    t.Add("Slave address", 16, true, "", -1, 1, false);
    t.Add("Function", 17, true, "", 3, 0, false);
    t.Add("Data", 32, false, "", -1, 0, true);
    return t;
}

// The grids are filled last, after ID, ID reference, type and instance. setCommandIDRef counts
// from 0 while grid columns count from 1, so 1 marks column 2, Function.
void fill(frmCommandEditor& e, int32_t type = 0, int32_t instance = 0) {
    e.setDisplayName("Read");
    e.setID(3);
    e.setCommandIDRef(1);
    e.SetTypeOfCommand(type);
    e.setInstanceUsed(instance);
    e.setQuery(sampleQuery());
    e.setResponse(sampleResponse());
}

// Query and response whose command-ID object (column 2) is of the given kinds.
void fillWithIdKinds(frmCommandEditor& e, int32_t queryKind, int32_t responseKind) {
    // Has no Register or CRC column, so the command-ID object's kind is what limits the ID.
    // Passing different kinds for the two frames shows which of them sets the limit.
    CModbusTransaction q;
    q.Add("Slave address", 16, false, "[SlaveAddress]", -1, 1, true);
    q.Add("Function", queryKind, true, "", 3, 0, false);
    CModbusTransaction r;
    r.Add("Slave address", 16, true, "", -1, 1, false);
    r.Add("Function", responseKind, true, "", 3, 0, false);
    r.Add("Data", 32, false, "", -1, 0, true);
    e.setDisplayName("Read");
    e.setID(3);
    e.setCommandIDRef(1);
    e.setQuery(q);
    e.setResponse(r);
}

QString cell(const frmCommandEditor& e, int grid, int row, int col) {
    // Takes row before column, the reverse of the points that current() returns.
    return e.grid(grid)->text(row, col);
}

QPoint current(const frmCommandEditor& e, int grid) {
    // x is the column and y the row, so QPoint(4, 1) means the name cell of column 4.
    return {e.grid(grid)->col(), e.grid(grid)->row()};
}

void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The focus widget is looked up on each call because the cells are edited by different
    // widgets, such as txtName_0, cboValue_0 and lstValue_0, and a move can hand the focus from
    // one to another.
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr) << "no widget has the focus";
    QTest::keyClick(w, static_cast<Qt::Key>(k), mods);
}

void typeText(const QString& text) {
    // Selecting first makes the typed text replace the old one. An empty text sends no key at all:
    // the old text stays in the box, merely selected, so clearing a box needs the Delete key.
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    // An editable combo box takes the focus on behalf of its line edit, so the focus widget is the
    // combo and the text must be selected through it. A list-only combo has no line edit; nothing
    // is selected and the keys pick an item.
    if (auto* box = qobject_cast<QComboBox*>(w); box != nullptr && box->lineEdit() != nullptr)
        box->lineEdit()->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    QTest::keyClicks(w, text);
}

void activate(QWidget* w) {
    // Focus is given only inside an active window. Without the wait QApplication::focusWidget()
    // could still be null or belong to another window when the first key is sent.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

QAction* action(QWidget* w, const char* name) {
    // Gives null for a name the window does not have, so a misspelt name crashes the test at the
    // first use of the result.
    return w->findChild<QAction*>(name);
}

// Clicks the middle of a grid cell.
void clickCell(const frmCommandEditor& e, int grid, int row, int col) {
    // The position is in the grid's own coordinates: a column starting at x 60 and 80 wide is
    // clicked at x 100. The const_cast is needed because grid() hands out a const pointer and
    // QTest wants a mutable widget.
    const qel::FlexGrid* g = e.grid(grid);
    QTest::mouseClick(
        const_cast<qel::FlexGrid*>(g), Qt::LeftButton, {},
        QPoint(g->colPos(col) + g->colWidth(col) / 2, g->rowPos(row) + g->rowHeight() / 2));
}

// Runs ShowMe with act driving the shown window.
bool show(frmCommandEditor& e, int32_t scheme, bool allow, bool& changes,
          std::function<void(QWidget*)> act, const std::string& errorList = {},
          const std::string& errorData = {}) {
    // ShowMe blocks until the window closes, so act has to end by triggering mnuExit or mnuQuit or
    // by pressing Ctrl+Q. The result is true after OK and false after cancelling. "Response" and
    // "Query" are the frame names that refusal messages quote, as in 2/Query.
    return qel::test::driveModal("frmCommandEditor", std::move(act), [&] {
        return e.ShowMe(kInLinks, kOutLinks, scheme, allow, "Response", "Query", changes, errorList,
                        errorData);
    });
}

// ---- members ----------------------------------------------------------------------------------

TEST(CommandEditorMembers, IdReadsBackEveryThirtyTwoBitNumber) {
    frmCommandEditor e;
    const auto box = e.findChild<QLineEdit*>("txtCommandID");
    ASSERT_NE(box, nullptr);
    // IDs are signed 32-bit numbers but are shown as unsigned hex, so -2 appears as 0xFFFFFFFE.
    // Reading back must accept texts above 0x7FFFFFFF and wrap them to the negative number again;
    // the smallest int32_t and -1 are the two ends of that range.
    const struct {
        int32_t id;
        const char* shown;
    } cases[] = {{0, "0x0"},
                 {10, "0xA"},
                 {0x7FFFFFFF, "0x7FFFFFFF"},
                 {std::numeric_limits<int32_t>::min(), "0x80000000"},
                 {-1, "0xFFFFFFFF"},
                 {-2, "0xFFFFFFFE"}};
    for (const auto& c : cases) {
        e.setID(c.id);
        EXPECT_EQ(box->text().toStdString(), c.shown) << c.id;
        EXPECT_EQ(e.ID(), c.id) << c.shown;
    }
}

TEST(CommandEditorMembers, TransactionsRoundTripThroughTheGrids) {
    frmCommandEditor e;
    // No window is shown here: the setters write into the grids and Query() and Response() build
    // new transactions from them, so the round trip needs no ShowMe.
    fill(e);
    EXPECT_EQ(cell(e, 0, 3, 2), "ID");
    EXPECT_EQ(cell(e, 1, 3, 2), "ID");
    EXPECT_EQ(cell(e, 0, 2, 2), "Word");
    EXPECT_EQ(cell(e, 0, 0, 3), "3");
    const auto q = e.Query();
    // The command-ID column shows "ID" in its value cell instead of a number, and the value is
    // filled in from the ID member, which fill() set to 3.
    EXPECT_EQ(q->ID(2), 17);
    EXPECT_EQ(q->Value(2), 3); // the ID member's value
    EXPECT_EQ(q->Master(1), 1) << "the response's same-named object shows Depend";
    EXPECT_EQ(e.Response()->Master(1), 1);
}

// ---- keys, column commands, value cells -------------------------------------------------------

TEST(CommandEditorGrid, KeysAndColumnCommandsWorkOnTheCurrentGrid) {
    frmCommandEditor e;
    fill(e);
    // Shift+Ins and Shift+Del are also the paste and cut keys of a line edit. A known text on the
    // clipboard reveals whether a cell editor got the key instead of the column command: a paste
    // would put it into the cell, a cut would replace it.
    QApplication::clipboard()->setText("user's clipboard");
    bool changes = false;
    const bool ok = show(e, 1, true, changes, [&](QWidget* w) {
        activate(w);
        // Column 0 and row 0 are captions, so (1, 1) is the top left corner of what can be edited.
        // The query has four objects, which makes (4, 3) the opposite corner.
        EXPECT_EQ(current(e, 0), QPoint(1, 1));
        EXPECT_EQ(e.currentGrid(), 0);
        // At the edges the keys are consumed and nothing moves.
        key(Qt::Key_Left);
        key(Qt::Key_Up);
        EXPECT_EQ(current(e, 0), QPoint(1, 1));
        key(Qt::Key_End);
        EXPECT_EQ(current(e, 0), QPoint(4, 1));
        key(Qt::Key_Right);
        EXPECT_EQ(current(e, 0), QPoint(4, 1));
        EXPECT_TRUE(action(w, "mnuAppendColumn")->isEnabled()) << "last, editable column";
        key(Qt::Key_PageDown);
        EXPECT_EQ(current(e, 0), QPoint(4, 3));
        key(Qt::Key_Down);
        EXPECT_EQ(current(e, 0), QPoint(4, 3));
        key(Qt::Key_Home);
        key(Qt::Key_PageUp);
        EXPECT_EQ(current(e, 0), QPoint(1, 1));
        key(Qt::Key_Right);
        EXPECT_FALSE(action(w, "mnuInsertColumn")->isEnabled()) << "column 2 is locked";
        EXPECT_FALSE(action(w, "mnuAppendColumn")->isEnabled());
        key(Qt::Key_Right);
        // Insert needs an editable current column; Append needs it to be the last one as well.
        // Column 3 meets the first condition but not the second.
        EXPECT_TRUE(action(w, "mnuInsertColumn")->isEnabled());
        EXPECT_FALSE(action(w, "mnuAppendColumn")->isEnabled()) << "not the last column";

        // Shift+Ins on column 3 inserts an empty editable column there; the key reaches no
        // editor, so nothing is pasted and the clipboard stays.
        key(Qt::Key_Insert, Qt::ShiftModifier);
        // Five columns, the caption column included, become six.
        ASSERT_EQ(e.grid(0)->Cols(), 6);
        EXPECT_EQ(current(e, 0), QPoint(3, 1));
        // The model counts its columns from 0 and has no caption column, so cols[2] is grid column
        // 3. Register and CRC have each moved up by one.
        const CommandGrid g = e.gridModel(0);
        EXPECT_EQ(g.cols[2].Name, "");
        EXPECT_TRUE(g.cols[2].Editable);
        EXPECT_EQ(g.cols[3].Name, "Register");
        EXPECT_EQ(g.cols[4].Name, "CRC");
        // The number captions are renewed after an insertion, so they run 1 to 5 without a gap or
        // a double.
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(cell(e, 0, 0, c), QString::number(c));
        EXPECT_EQ(e.findChild<TextWrapper*>("txtName_0")->Text(), "");
        EXPECT_EQ(QApplication::clipboard()->text(), "user's clipboard");
        typeText("Extra");
        // Typing stays in the cell's editor until the cell is left; this move is what writes
        // "Extra" into the grid.
        key(Qt::Key_Down);
        EXPECT_EQ(cell(e, 0, 1, 3), "Extra");

        // Shift+Del removes it again.
        key(Qt::Key_Delete, Qt::ShiftModifier);
        ASSERT_EQ(e.grid(0)->Cols(), 5);
        EXPECT_EQ(cell(e, 0, 1, 3), "Register");
        EXPECT_EQ(QApplication::clipboard()->text(), "user's clipboard");

        // A click on a caption cell makes the first real cell of its column or row current.
        clickCell(e, 0, 0, 4);
        // Row 0 cannot be current, so the click on the caption of column 4 lands in row 1 of that
        // column. In the same way the click on the caption of row 2 lands in column 1.
        EXPECT_EQ(current(e, 0), QPoint(4, 1));
        clickCell(e, 0, 2, 0);
        EXPECT_EQ(current(e, 0), QPoint(1, 2));

        // A typed value is normalised; a text that is no number brings the old one back.
        clickCell(e, 0, 3, 3);
        typeText("12");
        // Left leaves the cell even while its editor holds typed text, and leaving is what checks
        // and stores the value: 12 becomes 0xC.
        key(Qt::Key_Left);
        EXPECT_EQ(cell(e, 0, 3, 3), "0xC");
        key(Qt::Key_Right);
        // The list mixes plain words, bad hex digits and NaN with numbers too large to keep: 1e12
        // is far above the 32-bit limit of about 4.29e9, and the long hex text has 20 digits,
        // which is 80 bits.
        for (const char* bad : {"seven", "0xZZ", "NaN", "1e12", "0x123456789ABCDEF01234", ""}) {
            typeText(bad);
            key(Qt::Key_Left);
            EXPECT_EQ(cell(e, 0, 3, 3), "0xC") << bad;
            // Goes back to column 3 so that the next text is typed into the same value cell.
            key(Qt::Key_Right);
        }
        // A checksum's number read from a file stays when its list-only cell is merely left.
        key(Qt::Key_Right);
        // The checksum cell can only be chosen from a list, and 5 is not one of its regular
        // choices. It must still be shown as the current choice, or leaving the cell would lose
        // the number.
        EXPECT_EQ(e.findChild<ComboWrapper*>("lstValue_0")->Text(), "0x5");
        key(Qt::Key_Left);
        EXPECT_EQ(cell(e, 0, 3, 4), "0x5");

        // The response grid: the last column there is Data, so Shift+Del deletes it; with one
        // frame object left nothing more goes.
        clickCell(e, 1, 1, 3);
        EXPECT_EQ(e.currentGrid(), 1);
        key(Qt::Key_Delete, Qt::ShiftModifier);
        // Four columns become three. The deleted column was the last, so the current cell falls
        // back to column 2, which is now the last.
        EXPECT_EQ(e.grid(1)->Cols(), 3);
        EXPECT_EQ(current(e, 1), QPoint(2, 1));
        action(w, "mnuExit")->trigger();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(changes);
    // Read back after the window has closed, so this also checks that OK took over the grid
    // contents. Count() leaves out the caption column: five grid columns give four objects.
    const auto q = e.Query();
    ASSERT_EQ(q->Count(), 4);
    EXPECT_EQ(q->Value(3), 12);
    // Register was added with false as its third argument and had no value; typing a number made
    // it static.
    EXPECT_TRUE(q->IsStatic(3));
    EXPECT_EQ(q->Value(4), 5);
    EXPECT_EQ(e.Response()->Count(), 2);
}

TEST(CommandEditorGrid, ValueChoicesPerKindAndScheme) {
    // Collects the texts in list order, so the comparisons below check the order of the choices as
    // well as their presence.
    auto choices = [](ComboWrapper* c) {
        QStringList out;
        for (short k = 0; k < c->ListCount(); ++k)
            out << c->List(k);
        return out;
    };
    for (int32_t scheme : {1, 3}) {
        frmCommandEditor e;
        // Instance 1 is the query side. Scheme 3 shows one grid at a time, and with instance 2 the
        // query grid clicked below would be hidden.
        fill(e, 0, 1);
        bool changes = false;
        show(e, scheme, true, changes, [&](QWidget* w) {
            activate(w);
            auto* cbo = e.findChild<ComboWrapper*>("cboValue_0");
            auto* lst = e.findChild<ComboWrapper*>("lstValue_0");
            clickCell(e, 0, 3, 1); // Byte with a link
            EXPECT_EQ(choices(cbo), (QStringList{"User", "[SlaveAddress]", "[Timeout]"}))
                << "the response's Slave address is Depend";
            EXPECT_EQ(cbo->Text(), "[SlaveAddress]");
            key(Qt::Key_Right);
            // The value of this column comes from the command ID, so the cell offers nothing else
            // to choose.
            EXPECT_EQ(choices(cbo), QStringList{"ID"}) << "the command-ID column";
            key(Qt::Key_Right);
            // Scheme 3 leaves Depend out; scheme 1 puts it after the links.
            const QStringList wordChoices =
                scheme == 3 ? QStringList{"User", "[SlaveAddress]", "[Timeout]"}
                            : QStringList{"User", "[SlaveAddress]", "[Timeout]", "Depend"};
            EXPECT_EQ(choices(cbo), wordChoices);
            key(Qt::Key_Right);
            // The number that came with the transaction stands last, behind the regular choices.
            const QStringList crcChoices =
                scheme == 3 ? QStringList{"User", "0x5"} : QStringList{"User", "Depend", "0x5"};
            EXPECT_EQ(choices(lst), crcChoices) << "scheme " << scheme;
            action(w, "mnuQuit")->trigger();
        });
    }
}

// ---- ID box, read-only, error handlers --------------------------------------------------------

TEST(CommandEditorTopBar, IdBoxNormalisesOnLeavingAndRefusesNonNumbers) {
    frmCommandEditor e;
    // A DWord keeps any 32-bit ID. With a Byte or Word carrier the OK at the end would refuse
    // 0x80000001 as out of range.
    fillWithIdKinds(e, KindID("DWord"), KindID("DWord"));
    bool changes = false;
    show(e, 1, true, changes, [&](QWidget* w) {
        activate(w);
        auto* box = e.findChild<QLineEdit*>("txtCommandID");
        // A number is shown normalised; a text that is no number is refused with a message
        // naming it and stays in the box, never replaced by the ID the box held before.
        const struct {
            const char* typed;
            const char* shown;
            bool refused;
        } cases[] = {{"300", "0x12C", false}, {"seven", "seven", true},    {"0xZZ", "0xZZ", true},
                     {"", "", true},          {"-1", "0xFFFFFFFF", false}, {"12.5", "0xC", false},
                     {"1e12", "1e12", true}};
        // Decimal input is accepted and turned into hex: 300 is 256 + 44, so 0x12C, and 12.5 is
        // taken as 12, so 0xC. -1 wraps to 0xFFFFFFFF, while 1e12 does not fit 32 bits and is
        // refused like a word.
        for (const auto& c : cases) {
            qel::ExpectPrompts prompts;
            if (c.refused)
                prompts.expectMessageStyled("", qel::mb::OKOnly | qel::mb::Exclamation,
                                            qel::mb::OK);
            box->setFocus();
            box->selectAll();
            // Typing an empty string sends no key, so without this Delete the "" case would find
            // the text of the case before still in the box.
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, c.typed);
            clickCell(e, 0, 1, 1); // the focus leaves the box
            if (c.refused) {
                // The message may come only after the click has returned, so the test waits until
                // the expected prompt has been answered before it reads the box.
                EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.pending() == 0; }))
                    << '"' << c.typed << "\" is refused";
            }
            EXPECT_EQ(box->text().toStdString(), c.shown) << '"' << c.typed << '"';
        }
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "0x80000001");
        action(w, "mnuExit")->trigger(); // accepting checks the box as well
    });
    // The ID is the signed view of the same 32 bits, -2147483647, while the transaction holds a
    // double and so keeps 2147483649.
    EXPECT_EQ(e.ID(), static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(e.Query()->Value(2), 2147483649.0) << "the ID cell keeps the unsigned number";
}

TEST(CommandEditorTopBar, ReadOnlyWindowCanOnlyBeCancelled) {
    frmCommandEditor e;
    // Type -1 is a broadcast command, so the box starts ticked and a click would untick it.
    fill(e, -1);
    // Starts as true so that the check at the end proves ShowMe sets it to false on cancelling,
    // rather than leaving it alone.
    bool changes = true;
    const bool ok = show(e, 1, false, changes, [&](QWidget* w) {
        activate(w);
        EXPECT_FALSE(action(w, "mnuExit")->isEnabled());
        EXPECT_FALSE(action(w, "mnuInsertColumn")->isEnabled());
        EXPECT_FALSE(action(w, "mnuAppendColumn")->isEnabled());
        auto* chk = e.findChild<QCheckBox*>("chkBroadcasting");
        EXPECT_TRUE(chk->isChecked());
        QTest::mouseClick(chk, Qt::LeftButton);
        EXPECT_TRUE(chk->isChecked()) << "a read-only window resets the box";
        action(w, "mnuExit")->trigger(); // disabled: does nothing
        EXPECT_TRUE(w->isVisible());
        // Ctrl+Q is the way out that a read-only window still offers; it counts as cancelling.
        key(Qt::Key_Q, Qt::ControlModifier);
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(changes);
    EXPECT_EQ(e.GetTypeOfCommand(), -1);
}

TEST(CommandEditorTopBar, ErrorTypeListSkipsItsFirstItemAndKeepsAnUnknownType) {
    // The items are separated by the character 1. The length 19 is 4 + 1 + 7 + 1 + 6 and must be
    // changed together with the names.
    const std::string names = std::string("None\x01Timeout\x01Parity", 19);
    // The literal is split after each separator because a hex escape takes in all hex digits that
    // follow: written in one piece, the separator and the 3 would be read as one character. The
    // five characters are three digits and two separators.
    const std::string values = std::string("2\x01"
                                           "3\x01"
                                           "4",
                                           5);
    // Names and values pair up by position. Type 3 belongs to Timeout, which is item 0 once None
    // is skipped. Type 2 belongs to the skipped None and 9 to no item, so both leave the list
    // without a selection.
    for (const auto& [type, selected] :
         std::vector<std::pair<int32_t, int>>{{3, 0}, {2, -1}, {9, -1}}) {
        frmCommandEditor e;
        fill(e, type);
        bool changes = false;
        show(
            e, 3, true, changes,
            [&, type = type, selected = selected](QWidget* w) {
                auto* combo = e.findChild<QComboBox*>("Combo1");
                EXPECT_TRUE(combo->isVisible());
                EXPECT_FALSE(e.findChild<QCheckBox*>("chkBroadcasting")->isVisible());
                ASSERT_EQ(combo->count(), 2);
                EXPECT_EQ(combo->itemText(0), "Timeout");
                EXPECT_EQ(combo->currentIndex(), selected) << type;
                EXPECT_EQ(w->windowTitle(), "Error handler editor");
                action(w, "mnuQuit")->trigger();
            },
            names, values);
        // The combo cannot show types 2 and 9, yet they must come back unchanged; having no
        // selection must not be turned into a type.
        EXPECT_EQ(e.GetTypeOfCommand(), type);
    }
}

TEST(CommandEditorTopBar, BroadcastBoxSetsTheType) {
    frmCommandEditor e;
    fill(e, 0);
    bool changes = false;
    show(e, 1, true, changes, [&](QWidget* w) {
        auto* chk = e.findChild<QCheckBox*>("chkBroadcasting");
        QTest::mouseClick(chk, Qt::LeftButton);
        // The type follows each click at once, before OK: ticked is -1, unticked is 0. The third
        // click leaves it at -1 for the check after closing.
        EXPECT_EQ(e.GetTypeOfCommand(), -1);
        QTest::mouseClick(chk, Qt::LeftButton);
        EXPECT_EQ(e.GetTypeOfCommand(), 0);
        QTest::mouseClick(chk, Qt::LeftButton);
        action(w, "mnuExit")->trigger();
    });
    EXPECT_TRUE(changes);
    EXPECT_EQ(e.GetTypeOfCommand(), -1);
}

// ---- panes per scheme -------------------------------------------------------------------------

TEST(CommandEditorPanes, SchemesPlaceTheGridsAndAreShotForReview) {
    const struct {
        int32_t scheme;
        int32_t instance;
        bool queryShown;
        bool responseShown;
        bool queryAbove;
    } cases[] = {{1, 0, true, true, true},
                 {2, 0, true, true, false},
                 {3, 2, false, true, true},
                 // A protocol file without a scheme reads 0: paired, the query first.
                 {0, 0, true, true, true}};
    for (const auto& c : cases) {
        frmCommandEditor e;
        fill(e, 0, c.instance);
        bool changes = false;
        show(e, c.scheme, true, changes, [&](QWidget* w) {
            activate(w);
            QWidget* q = e.findChild<QWidget*>("Picture1_0");
            QWidget* r = e.findChild<QWidget*>("Picture1_1");
            EXPECT_EQ(q->isVisible(), c.queryShown) << c.scheme;
            EXPECT_EQ(r->isVisible(), c.responseShown) << c.scheme;
            // Comparing positions makes sense only when both panes are visible, so queryAbove has
            // no effect in the scheme 3 case.
            if (c.queryShown && c.responseShown) {
                EXPECT_EQ(q->y() < r->y(), c.queryAbove) << c.scheme;
            }
            auto* chk = e.findChild<QCheckBox*>("chkBroadcasting");
            // On the response side of scheme 3 (instance 2) a command cannot be made a broadcast,
            // so the box is disabled there.
            EXPECT_EQ(chk->isEnabled(), c.scheme != 3 || c.instance != 2);
            EXPECT_EQ(e.findChild<QWidget*>("fraDirection")->isVisible(), c.scheme == 3);
            // Clicks in a pane that is visible: scheme 3 starts with the response grid alone. The
            // picture saved next is not compared with anything here.
            clickCell(e, c.scheme == 3 ? 1 : 0, 3, 1);
            w->grab().save(QString::fromStdString(
                (qel::test::artifactDir() /
                 ("command-editor-scheme" + std::to_string(c.scheme) + ".png"))
                    .string()));
            if (c.scheme == 3) {
                // The other direction shows the other grid alone.
                QTest::mouseClick(e.findChild<QWidget*>("Option1_0"), Qt::LeftButton);
                EXPECT_TRUE(q->isVisible());
                EXPECT_FALSE(r->isVisible());
                // Choosing the direction changes the instance right away, from 2 to 1, and does
                // not wait for OK.
                EXPECT_EQ(e.InstanceUsed(), 1);
            }
            action(w, "mnuQuit")->trigger();
        });
    }
}

} // namespace

namespace {

TEST(CommandEditorGrid, EmptyFramesTakeNoColumnCommandAndReadBackEmpty) {
    frmCommandEditor e;
    e.setDisplayName("Timeout");
    // -1 means that no column carries the command ID, the only fitting value for frames without
    // objects.
    e.setCommandIDRef(-1);
    e.SetTypeOfCommand(2); // error handlers may insert anywhere
    e.setQuery(CModbusTransaction{});
    e.setResponse(CModbusTransaction{});
    bool changes = false;
    show(e, 1, true, changes, [&](QWidget* w) {
        activate(w);
        // With no objects the caption column is the only one, so this is a click where no real
        // cell can become current.
        clickCell(e, 0, 0, 0);
        EXPECT_FALSE(action(w, "mnuInsertColumn")->isEnabled());
        EXPECT_FALSE(action(w, "mnuAppendColumn")->isEnabled());
        // Both commands are triggered directly to show that they leave an empty grid alone: it
        // must keep its caption column, the one column counted below.
        action(w, "mnuInsertColumn")->trigger();
        action(w, "mnuDeleteColumn")->trigger();
        EXPECT_EQ(e.grid(0)->Cols(), 1);
        action(w, "mnuExit")->trigger();
    });
    // OK reports changes even though nothing was edited, so callers cannot read the flag as proof
    // of a difference.
    EXPECT_TRUE(changes);
    EXPECT_EQ(e.Query()->Count(), 0);
    EXPECT_EQ(e.Response()->Count(), 0);
}

} // namespace

namespace {

// A kind the protocol does not define is not offered, yet a cell holding it keeps it when merely
// left; choosing another kind replaces it.
TEST(CommandEditorGrid, KindListOffersThePresentKindsAndKeepsAnUnlistedOne) {
    // The second constructor argument decides which kinds are offered. Kind 3 is what the CRC
    // column of the sample query holds.
    frmCommandEditor e(nullptr, [](int32_t kind) { return kind != 3; }); // no Checksum
    fill(e);
    bool changes = false;
    show(e, 1, true, changes, [&](QWidget* w) {
        activate(w);
        auto* type = e.findChild<ComboWrapper*>("cboType_0");
        QStringList kinds;
        for (short k = 0; k < type->ListCount(); ++k)
            kinds << type->List(k);
        EXPECT_EQ(kinds.size(), 9);
        EXPECT_FALSE(kinds.contains("Checksum"));
        clickCell(e, 0, 2, 4);
        // An index of -1 means that nothing in the list matches. Leaving the cell in this state
        // must not write an empty kind over Checksum.
        EXPECT_EQ(type->ListIndex(), -1);
        key(Qt::Key_Left);
        EXPECT_EQ(cell(e, 0, 2, 4), "Checksum");
        key(Qt::Key_Right);
        // Setting the index changes only the editor; the grid gets DWord when Left moves off the
        // cell.
        type->setListIndex(static_cast<short>(kinds.indexOf("DWord")));
        key(Qt::Key_Left);
        EXPECT_EQ(cell(e, 0, 2, 4), "DWord");
        action(w, "mnuExit")->trigger();
    });
    // 18 is the number of DWord, so the new kind reached the transaction and not just the
    // displayed text.
    EXPECT_EQ(e.Query()->ID(4), 18);
}

} // namespace

namespace {

// The captions of the current cell show where the focus is: highlighted while the grid has it,
// the inactive colour when it went elsewhere, plain once the cell is left.
TEST(CommandEditorGrid, CaptionsOfTheCurrentCellFollowTheFocus) {
    frmCommandEditor e;
    fill(e);
    bool changes = false;
    show(e, 1, true, changes, [&](QWidget* w) {
        activate(w);
        const qel::FlexGrid* g = e.grid(0);
        clickCell(e, 0, 2, 3);
        const QColor highlight = g->palette().color(QPalette::Highlight);
        EXPECT_EQ(g->cellBackColor(0, 3), highlight);
        EXPECT_EQ(g->cellBackColor(2, 0), highlight);
        e.findChild<QLineEdit*>("txtCommandName")->setFocus();
        EXPECT_NE(g->cellBackColor(0, 3), highlight);
        // Column 2 is not current here, so its caption has the plain colour. With the check before
        // it, this shows that the unfocused colour differs from both the highlight and the plain
        // one.
        EXPECT_NE(g->cellBackColor(0, 3), g->cellBackColor(0, 2));
        clickCell(e, 0, 2, 2);
        EXPECT_EQ(g->cellBackColor(0, 3), g->cellBackColor(0, 1)) << "left: plain again";
        EXPECT_EQ(g->cellBackColor(0, 2), highlight);
        action(w, "mnuQuit")->trigger();
    });
}

} // namespace

namespace {

// Dragging the splitter moves the border between the two grids, never above the top bar.
TEST(CommandEditorPanes, SplitterDividesTheGrids) {
    frmCommandEditor e;
    fill(e);
    bool changes = false;
    show(e, 1, true, changes, [&](QWidget* w) {
        activate(w);
        QWidget* bar = e.findChild<QWidget*>("SplitterBar1");
        QWidget* q = e.findChild<QWidget*>("Picture1_0");
        QWidget* r = e.findChild<QWidget*>("Picture1_1");
        const int qHeight = q->height();
        const int rTop = r->y();
        const QPoint grip(bar->width() / 2, bar->height() / 2);
        // No move event is sent between press and release, so the splitter has to take its new
        // position from the release point.
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, 30));
        EXPECT_EQ(q->height(), qHeight + 30);
        EXPECT_EQ(r->y(), rTop + 30);
        // The lower pane shrinks by what the upper one gains and still ends at the window's last
        // pixel row; QRect::bottom() is y + height - 1, hence the - 1.
        EXPECT_EQ(r->geometry().bottom(), q->parentWidget()->height() - 1);
        const QPoint moved(bar->width() / 2, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, moved);
        // 1000 pixels is well past the top of the window, so the position must be held at its
        // limit.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, moved - QPoint(0, 1000));
        const int topBar = e.findChild<QWidget*>("Picture2")->height();
        EXPECT_EQ(q->y(), topBar);
        // The upper pane begins right under the top bar, the splitter stops 10 pixels further down
        // and the lower pane starts 3 pixels after that.
        EXPECT_EQ(r->y(), topBar + 10 + 3) << "the splitter stops 10 pixels below the top bar";
        action(w, "mnuQuit")->trigger();
    });
}

} // namespace

namespace {

// Append adds an empty editable column after the last one and makes it current.
TEST(CommandEditorGrid, AppendAddsAnEditableColumnAtTheEnd) {
    frmCommandEditor e;
    fill(e);
    bool changes = false;
    show(e, 1, true, changes, [&](QWidget* w) {
        activate(w);
        clickCell(e, 1, 2, 3); // response: Data, the last and editable column
        ASSERT_TRUE(action(w, "mnuAppendColumn")->isEnabled());
        action(w, "mnuAppendColumn")->trigger();
        ASSERT_EQ(e.grid(1)->Cols(), 5);
        // The current cell moves to the new column but stays in row 2, which is why Up is needed
        // below to reach the name.
        EXPECT_EQ(current(e, 1), QPoint(4, 2));
        EXPECT_EQ(cell(e, 1, 0, 4), "4");
        // cols counts from 0, so cols[3] is grid column 4, the one just added.
        EXPECT_TRUE(e.gridModel(1).cols[3].Editable);
        EXPECT_TRUE(action(w, "mnuAppendColumn")->isEnabled()) << "the new column is the last";
        key(Qt::Key_Up);
        typeText("Trailer");
        {
            // A column without a kind is refused, and its kind cell becomes current.
            qel::ExpectPrompts prompts;
            prompts.expectMessageStyled("", qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
            action(w, "mnuExit")->trigger();
        }
        EXPECT_TRUE(w->isVisible());
        // The name was the current cell before OK, so the refusal itself moved to row 2, where the
        // kind is missing.
        EXPECT_EQ(current(e, 1), QPoint(4, 2));
        // The first letter picks the kind: W selects Word, as the transaction shows at the end.
        // Down then stores it and opens the value cell.
        QTest::keyClicks(QApplication::focusWidget(), "W");
        key(Qt::Key_Down);
        typeText("7");
        action(w, "mnuExit")->trigger();
    });
    EXPECT_TRUE(changes);
    const auto r = e.Response();
    // The response had three objects; the appended one is number 4, counted from 1 as in the grid.
    ASSERT_EQ(r->Count(), 4);
    EXPECT_EQ(r->Name(4), "Trailer");
    EXPECT_TRUE(r->EditMode(4));
    EXPECT_EQ(r->ID(4), KindID("Word"));
    EXPECT_EQ(r->Value(4), 7);
}

} // namespace

namespace {

// Chooses File > OK with the mouse.
void clickOk(QWidget* w) {
    // Opens the menu as a user does instead of triggering the action, so OK meets a box or cell
    // that may still hold text not yet stored.
    auto* bar = w->findChild<QMenuBar*>();
    auto* file = w->findChild<QMenu*>("mnuFile");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    // The popup appears some time after the click. Its item positions are usable once it is
    // exposed, so the second click has to wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::mouseClick(file, Qt::LeftButton, {},
                      file->actionGeometry(action(w, "mnuExit")).center());
}

// Texts that show which refusal came and what was filled into it.
struct MarkedTexts {
    MarkedTexts() {
        // The object's own address is the key under which the texts are registered, and the
        // destructor releases them under the same key. The first callback does nothing, which
        // leaves the form's labels alone.
        setFormLanguage(
            this, [](QWidget*) {},
            [](int32_t n) -> std::string {
                // The capital groups are placeholders that the editor fills in. For 300 typed over
                // a Byte carrier, 1310 becomes "ID 0x12C outside 0x00-0xFF of 2/Query": ID, lower
                // and upper limit, column, frame.
                switch (n) {
                case 1300:
                    return "no kind XXXX/YYYY";
                case 1310:
                    return "ID XXXX outside LLLL-HHHH of ZZZZ/YYYY";
                case 1311:
                    return "no name";
                case 1312:
                    return "no value XXXX/YYYY";
                default:
                    // Any other text shows its number, so an unexpected message can be recognised
                    // by it.
                    return "T" + std::to_string(n);
                }
            });
    }
    ~MarkedTexts() { releaseFormLanguage(this); }
    // A copy would release texts registered under the address of another object, so copying is
    // ruled out.
    MarkedTexts(const MarkedTexts&) = delete;
    MarkedTexts& operator=(const MarkedTexts&) = delete;
};

// OK refuses what the command file or the transactions built from the command cannot keep as
// shown: it says what and keeps the window open with what was typed, where it can be mended.
TEST(CommandEditorAccept, RefusesWhatCannotBeKeptAndKeepsTheWindowOpen) {
    // Must be declared before the editors, so that the texts are registered while they are built
    // and used, and released after the last one is gone.
    const MarkedTexts texts;
    const int32_t byte = KindID("Byte");
    const int32_t word = KindID("Word");
    const struct {
        const char* what;
        int32_t queryKind;
        int32_t responseKind;
        std::function<void(frmCommandEditor&, QWidget*)> type;
        const char* message;
        const char* focusName; // the widget that has the focus afterwards
        QString shown;         // its text
    } cases[] = {
        {"an ID above a byte", byte, byte,
         [](frmCommandEditor& e, QWidget*) {
             e.findChild<QLineEdit*>("txtCommandID")->setFocus();
             typeText("300");
         },
         "ID 0x12C outside 0x00-0xFF of 2/Query", "txtCommandID", "0x12C"},
        {"a hex ID above a byte", byte, byte,
         [](frmCommandEditor& e, QWidget*) {
             e.findChild<QLineEdit*>("txtCommandID")->setFocus();
             typeText("0x200");
         },
         "ID 0x200 outside 0x00-0xFF of 2/Query", "txtCommandID", "0x200"},
        {"a negative ID", word, word,
         [](frmCommandEditor& e, QWidget*) {
             e.findChild<QLineEdit*>("txtCommandID")->setFocus();
             typeText("-1");
         },
         "ID 0xFFFFFFFF outside 0x0000-0xFFFF of 2/Query", "txtCommandID", "0xFFFFFFFF"},
        {"the narrower of two carriers sets the limit", word, byte,
         [](frmCommandEditor& e, QWidget*) {
             // 256 fits the Word in the query but not the Byte in the response, so the message
             // must name the response and its limit 0xFF.
             e.findChild<QLineEdit*>("txtCommandID")->setFocus();
             typeText("256");
         },
         "ID 0x100 outside 0x00-0xFF of 2/Response", "txtCommandID", "0x100"},
        {"an empty name", byte, byte,
         [](frmCommandEditor& e, QWidget*) {
             e.findChild<QLineEdit*>("txtCommandName")->setFocus();
             // Ctrl+A and Delete empty the box; typeText with an empty string would leave the name
             // in place.
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_Delete);
         },
         "no name", "txtCommandName", ""},
        {"a name of blanks", byte, byte,
         [](frmCommandEditor& e, QWidget*) {
             e.findChild<QLineEdit*>("txtCommandName")->setFocus();
             // Blanks alone count as no name, but they stay in the box as typed.
             typeText("   ");
         },
         "no name", "txtCommandName", "   "},
        {"an object type without value", byte, byte,
         [](frmCommandEditor& e, QWidget* w) {
             // The click makes the response grid current, so the append goes there and the new
             // column is number 4, the one the message names.
             clickCell(e, 1, 1, 3);
             action(w, "mnuAppendColumn")->trigger();
             typeText("Trailer");
             key(Qt::Key_Down);
             QTest::keyClicks(QApplication::focusWidget(), "W");
             // Moves on to column 3, which stores the kind. OK then has to come back to column 4
             // by itself to offer the missing value.
             key(Qt::Key_Left);
         },
         "no value 4/Response", "cboValue_1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmCommandEditor e;
        fillWithIdKinds(e, c.queryKind, c.responseKind);
        bool changes = false;
        const bool ok = show(e, 1, true, changes, [&](QWidget* w) {
            activate(w);
            // Leaves the bad input in place without confirming it, so that OK is what finds it.
            c.type(e, w);
            {
                qel::ExpectPrompts prompts;
                prompts.expectMessageStyled(c.message, qel::mb::OKOnly | qel::mb::Exclamation,
                                            qel::mb::OK);
                const qel::ModalPrompts modal;
                clickOk(w);
            }
            ASSERT_TRUE(w->isVisible());
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QWidget* expected = e.findChild<QWidget*>(c.focusName);
            // A combo wrapper may pass the focus to a widget inside it, so a descendant of the
            // expected widget counts as well.
            EXPECT_TRUE(focus == expected || expected->isAncestorOf(focus))
                << focus->objectName().toStdString();
            if (auto* box = qobject_cast<QLineEdit*>(expected))
                EXPECT_EQ(box->text(), c.shown);
            else
                EXPECT_EQ(qobject_cast<ComboWrapper*>(expected)->Text(), c.shown);
            if (std::string(c.what) == "an ID above a byte")
                w->grab().save(QString::fromStdString(
                    (qel::test::artifactDir() / "command-editor-id-refused.png").string()));
            // The window is still open after the refusal and must be closed for ShowMe to return.
            // Quitting gives false for both the result and the changes flag.
            key(Qt::Key_Q, Qt::ControlModifier);
        });
        EXPECT_FALSE(ok);
        EXPECT_FALSE(changes);
    }
}

// An ID one above what its carrier's kind keeps is refused; the largest it keeps passes OK and
// reaches the transactions whole.
TEST(CommandEditorAccept, IdUpToTheLargestOfItsCarrierIsStored) {
    const MarkedTexts texts;
    const struct {
        int32_t kind;
        const char* tooLarge; // nullptr: every 32-bit ID fits
        const char* limitShown;
        const char* largest;
        double stored;
    } cases[] = {{KindID("Byte"), "256", "0xFF", "255", 255},
                 {KindID("ByteInterval"), "0x100", "0xFF", "0xff", 255},
                 {KindID("RuntimeModifyable"), "0x100", "0xFF", "0xFF", 255},
                 {KindID("Word"), "0x10000", "0xFFFF", "0xFFFF", 65535},
                 {KindID("WordInterval"), "65536", "0xFFFF", "65535", 65535},
                 {KindID("DWord"), nullptr, "", "0xFFFFFFFF", 4294967295.0},
                 // A data object carries no number: only the command file limits the ID.
                 {KindID("Data"), nullptr, "", "0xFFFFFFFF", 4294967295.0}};
    // Each kind but the last two gets two rounds in the same window: one above the limit is
    // refused, then the limit itself is accepted. DWord and Data skip the first round because no
    // 32-bit ID is too large for them.
    for (const auto& c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        frmCommandEditor e;
        // Both frames get the same kind, so both are exceeded at once and the message names the
        // query, which is checked first.
        fillWithIdKinds(e, c.kind, c.kind);
        bool changes = false;
        show(e, 1, true, changes, [&](QWidget* w) {
            activate(w);
            auto* box = e.findChild<QLineEdit*>("txtCommandID");
            if (c.tooLarge != nullptr) {
                box->setFocus();
                typeText(c.tooLarge);
                qel::ExpectPrompts prompts;
                // Only the end of the message is expected: for a Byte "-0xFF of 2/Query", the part
                // that gives the upper limit and the place.
                prompts.expectMessage(std::string("-") + c.limitShown + " of 2/Query");
                const qel::ModalPrompts modal;
                clickOk(w);
            }
            ASSERT_TRUE(w->isVisible());
            // The refused text is replaced in the same box, which shows that a refusal does not
            // keep a later OK from passing.
            box->setFocus();
            typeText(c.largest);
            // No message is registered here: the largest ID must pass OK without a prompt.
            qel::ExpectPrompts none;
            clickOk(w);
        });
        EXPECT_TRUE(changes);
        // Values are doubles, which hold 4294967295 exactly, so the largest ID arrives as a
        // positive number and not as -1.
        EXPECT_EQ(e.Query()->Value(2), c.stored);
        EXPECT_EQ(e.Response()->Value(2), c.stored);
    }
}

} // namespace
