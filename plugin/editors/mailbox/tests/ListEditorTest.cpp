// The custom-field list: New, Edit and Delete through the real dialogs, the rows tied to their
// fields, and the window's keys.
#include "ValueEditorDriving.h"
#include "testing/ModalDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/editors/mailbox/frmMBXCustomMessages.h"
#include "plugin/editors/mailbox/frmValueInput.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"

namespace kiv::test {
namespace {

using qel::test::driveModal;

// Opens the custom field list on a field collection and a set of messages, works it by rows,
// toolbar, actions and keys, and checks the collection afterwards. open runs the list window
// modally; within it, inDialog nests a second modal run, where one lambda gives the command that
// opens an entry dialog and the other acts in that dialog. Both collections belong to the fixture,
// so a test fills them before open and reads the fields after it. Rows count from 0 and fields
// from 1: row 1 is field 2.
class ListEditor : public ::testing::Test {
protected:
    // Opens the list on the fields and runs `act` on the open window.
    void open(std::function<void(frmMBXCustomMessages&)> act) {
        // The window is new for each call, so what a second open shows comes from the fields and
        // not from the earlier window.
        frmMBXCustomMessages window;
        driveModal(
            "frmMBXCustomMessages",
            [&](QWidget*) {
                act(window);
                // Most tests leave the closing to this Esc. One that has closed the window itself
                // must not have a key sent to the hidden list.
                if (window.isVisible())
                    QTest::keyClick(&window.list(), Qt::Key_Escape);
            },
            [&] { window.Edit(fields, messages); });
    }
    // Reads the captions from the tree, top to bottom, so a test compares what the user sees and
    // not what the collection holds.
    static QStringList rows(frmMBXCustomMessages& w) {
        QStringList r;
        for (int i = 0; i < w.list().topLevelItemCount(); ++i)
            r << w.list().topLevelItem(i)->text(0);
        return r;
    }
    static bool editEnabled(frmMBXCustomMessages& w) {
        return w.findChild<QAction*>("Edit")->isEnabled() &&
               w.findChild<QAction*>("Delete")->isEnabled() &&
               w.findChild<QAction*>("mnuEdit")->isEnabled();
    }
    // Scrolling comes first, because a row outside the visible part has its rectangle there too
    // and the click would miss it. The click goes to the viewport, since visualItemRect gives
    // viewport coordinates.
    static void selectRow(frmMBXCustomMessages& w, int row) {
        QTreeWidget& list = w.list();
        list.scrollToItem(list.topLevelItem(row));
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center());
    }
    // Runs a command of the list that opens a dialog, and acts in that dialog.
    static void inDialog(const char* dialog, std::function<void()> command,
                         std::function<void(QWidget*)> act) {
        // driveModal wants the acting lambda before the call that blocks, so the two change places
        // here; callers can then write them in the order in which they happen.
        driveModal(dialog, std::move(act), [&] { command(); });
    }
    static void pressOK(QWidget* dialog) {
        QTest::mouseClick(&control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
    }
    // Adds one-byte decimal fields with the range 0 to 255. In an empty collection the first gets
    // code -20 and the third -22, which the tests rely on. A failing ASSERT_TRUE leaves only this
    // helper, not the test that called it.
    void addValues(std::initializer_list<const char*> captions) {
        for (const char* c : captions)
            ASSERT_TRUE(fields.Add(c, 1, mbxgroup::Decimal, "", "", 1, "", "", 0, 255, true));
    }

    // A message of the configuration with these data entries.
    void addMessage(const std::string& name, std::vector<int16_t> entries) {
        MbxNamedMessage m{name, {}};
        // Sized first, because std::copy writes over existing entries and does not add any.
        m.Record.Resize(static_cast<int>(entries.size()));
        std::copy(entries.begin(), entries.end(), m.Record.Entries.begin());
        messages.push_back(m);
    }
    // Clicks a toolbar button as the user does.
    static void clickTool(frmMBXCustomMessages& w, const char* action) {
        // widgetForAction gives the button that the toolbar made for the action, so the click
        // takes the mouse's way through the button instead of triggering the action directly.
        QWidget* button =
            w.findChild<QToolBar*>("Toolbar1")->widgetForAction(w.findChild<QAction*>(action));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    CmbxCustomFields fields;
    std::vector<MbxNamedMessage> messages;
};

TEST_F(ListEditor, NewFieldsOfEachKindGetTheirGroupsCode) {
    open([&](frmMBXCustomMessages& w) {
        EXPECT_EQ(w.windowTitle(), "Mailbox messages");
        EXPECT_TRUE(rows(w).isEmpty());
        EXPECT_FALSE(editEnabled(w));
        // Edit and Delete without rows do nothing, from any of their ways in.
        QTest::keyClick(&w.list(), Qt::Key_Return, Qt::ControlModifier);
        w.findChild<QAction*>("Delete")->trigger();

        inDialog(
            "frmValueInput", [&] { w.findChild<QAction*>("bmuValue")->trigger(); },
            [](QWidget* d) {
                typeInto(control<QLineEdit>(d, "txtName"), "Speed");
                pressOK(d);
            });
        EXPECT_EQ(rows(w), QStringList{"Speed"});
        EXPECT_TRUE(editEnabled(w));

        inDialog(
            "frmChoiceListInput", [&] { w.findChild<QAction*>("mnuChoiceList")->trigger(); },
            [](QWidget* d) {
                typeInto(control<QLineEdit>(d, "txtName"), "Mode");
                typeInto(control<QPlainTextEdit>(d, "txtChoices"), "Off%On");
                // The default is left at its initial 0, which is one of these values, so OK
                // accepts it.
                typeInto(control<QPlainTextEdit>(d, "txtValues"), "0%1");
                pressOK(d);
            });
        inDialog(
            "frmIPInput", [&] { w.findChild<QAction*>("bmuIP")->trigger(); },
            [](QWidget* d) {
                typeInto(control<QLineEdit>(d, "txtValue"), "10.1.2.3");
                pressOK(d);
            });
        // A cancelled New changes nothing.
        inDialog(
            "frmValueInput", [&] { w.findChild<QAction*>("bmuValue")->trigger(); },
            [](QWidget* d) {
                QTest::mouseClick(&control<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
            });
        // The address field got no name, so its row is there with an empty caption. A fourth row
        // would mean that the cancelled New had added a field.
        EXPECT_EQ(rows(w), (QStringList{"Speed", "Mode", ""}));
    });
    ASSERT_EQ(fields.Count(), 3);
    struct Expected {
        int32_t code, bytes;
        double min, max, value;
        bool visible;
    };
    const Expected expected[] = {{-20, 1, 0, 0, 0, true},
                                 {-80, 1, 0, 4294967295.0, 0, true},
                                 {-60, 4, 0, 4294967295.0, 167838211.0, true}};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // The collection counts from 1 and the array from 0.
        const Expected& e = expected[i - 1];
        EXPECT_EQ(fields.iType(i), e.code);
        EXPECT_EQ(fields.NumOfBytes(i), e.bytes);
        EXPECT_EQ(fields.Min(i), e.min);
        EXPECT_EQ(fields.Max(i), e.max);
        EXPECT_EQ(fields.Value(i), e.value);
        EXPECT_EQ(fields.Visible(i), e.visible);
    }
    EXPECT_EQ(fields.ListItems(2), "Off\x01On");
    EXPECT_EQ(fields.ListData(2), "0\x01"
                                  "1");
}

// An edit keeps the field's place and code while it stays in its group; switching Hex moves it
// to the hexadecimal group at the same place.
TEST_F(ListEditor, EditKeepsPlaceAndCode) {
    addValues({"a", "b", "c"});
    open([&](frmMBXCustomMessages& w) {
        selectRow(w, 1);
        QString shownName;
        inDialog(
            "frmValueInput",
            [&] { QTest::keyClick(&w.list(), Qt::Key_Return, Qt::ControlModifier); },
            [&](QWidget* d) {
                // Read before the typing replaces it, to show that the dialog opened on the
                // selected field and not on another.
                shownName = control<QLineEdit>(d, "txtName").text();
                typeInto(control<QLineEdit>(d, "txtName"), "b2");
                pressOK(d);
            });
        EXPECT_EQ(shownName, "b");
        EXPECT_EQ(rows(w), (QStringList{"a", "b2", "c"}));

        selectRow(w, 1);
        const QRect r = w.list().visualItemRect(w.list().topLevelItem(1));
        inDialog(
            "frmValueInput",
            [&] { QTest::mouseDClick(w.list().viewport(), Qt::LeftButton, {}, r.center()); },
            [&](QWidget* d) {
                // addValues made the field decimal, so this one click turns "Hex" on and changes
                // its group.
                control<QCheckBox>(d, "chkHex").click();
                pressOK(d);
            });
        // Cancel leaves the field as it is.
        selectRow(w, 2);
        inDialog(
            "frmValueInput", [&] { w.findChild<QAction*>("Edit")->trigger(); },
            [](QWidget* d) { d->close(); });
    });
    EXPECT_EQ(fields.Caption(2), "b2");
    EXPECT_EQ(fields.iType(1), -20);
    // -40 is the first code of the hexadecimal group. Field 3 still has -22, so a field that
    // leaves a group does not renumber those that stay.
    EXPECT_EQ(fields.iType(2), -40);
    EXPECT_EQ(fields.iType(3), -22);
}

// Rows carry their field: with two equal captions the selected row's field is the one changed.
TEST_F(ListEditor, EqualCaptionsActOnTheSelectedRow) {
    addValues({"same", "same", "other"});
    open([&](frmMBXCustomMessages& w) {
        // Row 1 is the second of the two equal captions; a lookup by caption would hit the first
        // one and fail the checks below.
        selectRow(w, 1);
        inDialog(
            "frmValueInput", [&] { w.findChild<QAction*>("mnuEdit")->trigger(); },
            [](QWidget* d) {
                typeInto(control<QLineEdit>(d, "txtCategory"), "second");
                pressOK(d);
            });
        selectRow(w, 1);
        w.findChild<QAction*>("Delete")->trigger();
    });
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.iType(1), -20) << "the first one stays";
    // The category "second" went away with the deleted field. Together with the code -20 this
    // shows that both the edit and the delete acted on the second row.
    EXPECT_EQ(fields.Category(1), "");
    EXPECT_EQ(fields.Caption(2), "other");
}

TEST_F(ListEditor, AFullGroupTakesNoFurtherFieldAndNothingIsLost) {
    // Twenty fields fill the hexadecimal group, so any further one has to be refused.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(fields.Add("hex" + std::to_string(i), 1, mbxgroup::Hex, "", "", 0, "", "", 0,
                               255, true));
    addValues({"dec"});
    // Comparing with a full copy at the end covers order, codes and contents at once, not just the
    // count.
    const CmbxCustomFields before = fields;
    qel::ExpectPrompts prompts;
    // The boxes are listed in the order of the actions: first the New that is turned hexadecimal,
    // then the edit of the decimal field.
    prompts.expectMessage("was not added").expectMessage("was not changed");
    open([&](frmMBXCustomMessages& w) {
        inDialog(
            "frmValueInput", [&] { w.findChild<QAction*>("bmuValue")->trigger(); },
            [](QWidget* d) {
                control<QCheckBox>(d, "chkHex").click();
                pressOK(d);
            });
        // Turning the decimal field hexadecimal would move it into the full group.
        selectRow(w, 20);
        inDialog(
            "frmValueInput", [&] { w.findChild<QAction*>("Edit")->trigger(); },
            [](QWidget* d) {
                control<QCheckBox>(d, "chkHex").click();
                pressOK(d);
            });
        EXPECT_EQ(w.list().topLevelItemCount(), 21);
    });
    EXPECT_EQ(fields, before);
}

// New fields at the limits of their bytes are taken into the list as typed.
TEST_F(ListEditor, FieldsAtTheLimitsOfTheirBytesAreTaken) {
    open([&](frmMBXCustomMessages& w) {
        inDialog(
            "frmValueInput", [&] { w.findChild<QAction*>("bmuValue")->trigger(); },
            [](QWidget* d) {
                // The cast holds because inDialog waits for the dialog named frmValueInput. It
                // gives access to the three value editors, which are FrameObjects and are typed
                // into through typeIntoEditor.
                auto& dialog = static_cast<frmValueInput&>(*d);
                typeInto(dialog.nameBox(), "Level");
                // 255 is the most that the initial one byte holds. For a moment the default stands
                // above a Max of 0; that does no harm, because the three numbers are compared on
                // OK and not while typing.
                typeIntoEditor(dialog.valueEditor(), "255");
                typeIntoEditor(dialog.minEditor(), "1");
                typeIntoEditor(dialog.maxEditor(), "255");
                pressOK(d);
            });
        inDialog(
            "frmChoiceListInput", [&] { w.findChild<QAction*>("bmuChoiceList")->trigger(); },
            [](QWidget* d) {
                typeInto(control<QLineEdit>(d, "txtName"), "Mode");
                typeInto(control<QPlainTextEdit>(d, "txtChoices"), "Low%High");
                typeInto(control<QPlainTextEdit>(d, "txtValues"), "0%255");
                // The default has to be one of the values, so it is typed as 255 to take the upper
                // limit through as well.
                typeInto(control<QLineEdit>(d, "txtValue"), "255");
                pressOK(d);
            });
    });
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.NumOfBytes(1), 1);
    EXPECT_EQ(fields.Value(1), 255);
    EXPECT_EQ(fields.Min(1), 1);
    EXPECT_EQ(fields.Max(1), 255);
    EXPECT_EQ(fields.Value(2), 255);
    EXPECT_EQ(fields.ListData(2), "0\x01"
                                  "255");
}

// A field that messages refer to stays, and the box names the messages; a field no message
// refers to goes. A code left at a position that a wider reference covers is no reference.
TEST_F(ListEditor, DeletingAFieldThatMessagesUseIsRefusedNamingThem) {
    const ShippedTexts texts;
    addValues({"Speed", "Unused"});
    // As the first hexadecimal field it gets code -40, and its four bytes make a reference to it
    // cover four entries of a message.
    ASSERT_TRUE(fields.Add("Serial", 4, mbxgroup::Hex, "", "", 0, "", "", 0, 4294967295.0, true));
    addMessage("1. Mailbox", {5, -20, 7});
    // The reference to Serial covers the entries -40, -20, 0 and 0, and only the 9 lies outside
    // it. This message therefore counts for Serial and not for Speed.
    addMessage("2. Mailbox", {-40, -20, 0, 0, 9}); // -20 is a left-over under Serial
    addMessage("3. Status", {-20, -1, 0});
    qel::ExpectPrompts prompts;
    prompts.expectMessageStyled("The field \"Speed\" cannot be deleted: these mailbox messages "
                                "use it:\n\n1. Mailbox\n3. Status\n\nTake the field out of "
                                "these messages first.",
                                qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
    // The blank lines on both sides show that this is the only message named for Serial.
    prompts.expectMessage("\n\n2. Mailbox\n\n");
    const qel::ModalPrompts modal;
    open([&](frmMBXCustomMessages& w) {
        selectRow(w, 0);
        clickTool(w, "Delete");
        EXPECT_EQ(rows(w), (QStringList{"Speed", "Unused", "Serial"}));
        // Serial is still at row 2 because the refused delete removed nothing. Unused is deleted
        // last, so the row numbers hold up to then.
        selectRow(w, 2);
        clickTool(w, "Delete");
        selectRow(w, 1);
        clickTool(w, "Delete");
        EXPECT_EQ(rows(w), (QStringList{"Speed", "Serial"}));
    });
    ASSERT_EQ(fields.Count(), 2);
    // Both remaining fields keep their codes, so the entries in the messages still refer to the
    // right ones.
    EXPECT_EQ(fields.iType(1), -20);
    EXPECT_EQ(fields.iType(2), -40);
}

TEST_F(ListEditor, EscAndEnterCloseWithTheChangesKept) {
    // Two fields meet three passes. The first two passes delete one each, without a click on a row
    // beforehand; in the third the list is empty, Delete does nothing, and the key still has to
    // close the window.
    addValues({"a", "b"});
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifier modifiers;
    };
    // Return is the main key and Enter the one on the keypad; the last case also holds Shift.
    for (const Press press :
         {Press{Qt::Key_Escape, Qt::NoModifier}, Press{Qt::Key_Return, Qt::NoModifier},
          Press{Qt::Key_Enter, Qt::ShiftModifier}}) {
        bool closed = false;
        open([&](frmMBXCustomMessages& w) {
            w.findChild<QAction*>("Delete")->trigger();
            QTest::keyClick(&w.list(), press.key, press.modifiers);
            // Taken inside the lambda, before open sends its own Esc, so only the key under test
            // can have closed the window.
            closed = !w.isVisible();
        });
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(fields.Count(), 0);
}

TEST_F(ListEditor, Screenshot) {
    // The second caption carries markup, so the picture shows whether the list draws the tags as
    // plain text.
    addValues({"Speed", "Timeout <b>plain</b>"});
    fields.Add("Address", 4, mbxgroup::IPAddress, "", "", 0, "", "", 0, 4294967295.0, true);
    open([&](frmMBXCustomMessages& w) { screenshot(&w, "custom-field-list"); });
}

} // namespace
} // namespace kiv::test
