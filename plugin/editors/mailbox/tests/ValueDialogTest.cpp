// The value dialog: its three value editors follow the byte count and "Hex" and keep the
// numbers entered; OK hands them back.
#include "ValueEditorDriving.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "plugin/editors/mailbox/frmValueInput.h"

namespace kiv::test {
namespace {

using qel::test::driveModal;

// The arguments of one dialog call and also its result: an accepted dialog writes into these same
// members, so the tests read the outcome here. The defaults give one byte and limits of 0 to 0, so
// a test that enters a default above 0 must raise max as well, or OK refuses it.
struct ValueArgs {
    std::string name, description, category;
    double value = 0, min = 0, max = 0;
    int32_t bytes = 1;
    bool visible = true, hex = false;
};

// Each call builds a new dialog, so only the contents of `a` carry over from one call to the next.
// `act` runs while Edit is open and has to end it by OK, Cancel or reject(); the result is true
// for OK and false otherwise.
bool editValue(ValueArgs& a, std::function<void(frmValueInput&)> act) {
    frmValueInput dialog;
    return driveModal(
        "frmValueInput", [&](QWidget*) { act(dialog); },
        [&] {
            return dialog.Edit(a.name, a.description, a.category, a.value, a.min, a.max, a.bytes,
                               a.visible, a.hex);
        });
}

// Clicks the button as a user would, so the checks behind OK run. After a refusal the dialog is
// still open and the caller has to end it another way.
void pressOK(frmValueInput& d) {
    QTest::mouseClick(&control<QPushButton>(&d, "cmdOK"), Qt::LeftButton);
}

// Tab goes down the form: the three value editors in order, each taking typed keys.
TEST(ValueDialog, TabReachesDefaultMinAndMaxInOrder) {
    ValueArgs a;
    a.bytes = 2;
    a.value = 8;
    EXPECT_TRUE(editValue(a, [&](frmValueInput& d) {
        d.activateWindow();
        // Qt reports a focus widget only for the active window, and the key clicks below go to
        // that widget.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QStringList reached;
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            QWidget* owner = f;
            // The focus can sit in a child inside a value editor, so climb to the dialog's direct
            // child, whose name is compared. If the focus has left the dialog, the climb ends at
            // null and an empty name fails the comparison.
            while (owner != nullptr && owner->parentWidget() != &d)
                owner = owner->parentWidget();
            reached << (owner ? owner->objectName() : QString());
        }
        EXPECT_EQ(reached,
                  (QStringList{"txtCategory", "txtDescription", "objValue", "objMin", "objMax",
                               "cboNumOfBytes", "chkHex", "chkVisible", "cmdOK"}));
        // From the default, one Tab reaches Min and the next Max. The numbers typed there, 7 and
        // 9, enclose the default of 8, so OK accepts all three.
        d.valueEditor().setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "9");
        pressOK(d);
    }));
    EXPECT_EQ(a.min, 7);
    EXPECT_EQ(a.max, 9);
}

TEST(ValueDialog, HexShowsTheDigitsOfTheByteCount) {
    struct Case {
        int32_t bytes;
        const char* shown;
    };
    // Two hexadecimal digits per byte: 255 is padded to 2, 4 and 8 digits. It fits even one byte,
    // so the same number serves all three counts.
    for (const Case& c : {Case{1, "0xFF"}, Case{2, "0x00FF"}, Case{4, "0x000000FF"}}) {
        SCOPED_TRACE(c.bytes);
        ValueArgs a;
        a.value = 255;
        a.max = 255;
        a.bytes = c.bytes;
        QString shown;
        EXPECT_TRUE(editValue(a, [&](frmValueInput& d) {
            d.hexBox().click();
            // Read before OK, since the dialog is gone once editValue returns.
            shown = d.valueEditor().Text();
            pressOK(d);
        }));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(a.value, 255);
        EXPECT_TRUE(a.hex);
        EXPECT_EQ(a.bytes, c.bytes);
    }
}

TEST(ValueDialog, ByteCountWidensTheEditorsAndKeepsTheNumbers) {
    ValueArgs a; // a new field: empty texts, 0, 0, 0, one byte, Hex off
    EXPECT_TRUE(editValue(a, [](frmValueInput& d) {
        EXPECT_EQ(d.byteCountList().currentText(), "1");
        enterInEditor(d.maxEditor(), "200");
        enterInEditor(d.valueEditor(), "17");
        d.byteCountList().setCurrentIndex(1); // "2"
        EXPECT_EQ(d.maxEditor().Text(), "200") << "the numbers entered stay";
        // 65535 is above the 255 that one byte holds, so OK accepts it only because the count is
        // now 2.
        enterInEditor(d.maxEditor(), "65535");
        EXPECT_EQ(d.maxEditor().Text(), "65535");
        pressOK(d);
    }));
    EXPECT_EQ(a.value, 17);
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.max, 65535);
    EXPECT_EQ(a.bytes, 2);
    EXPECT_FALSE(a.hex);
}

TEST(ValueDialog, ACountTheListLacksAllowsThirtyTwoBitsAndGivesZero) {
    ValueArgs a;
    // The list has no entry for 3, so nothing is selected (index -1). Max still takes 4294967295,
    // the largest 32-bit number, and OK hands back 0 for the count, not the 3 passed in.
    a.bytes = 3;
    a.max = 1;
    bool empty = false;
    EXPECT_TRUE(editValue(a, [&](frmValueInput& d) {
        empty = d.byteCountList().currentIndex() == -1;
        enterInEditor(d.maxEditor(), "4294967295");
        pressOK(d);
    }));
    EXPECT_TRUE(empty);
    EXPECT_EQ(a.max, 4294967295.0);
    EXPECT_EQ(a.bytes, 0);
}

// OK refuses a number that its limit does not allow, and the box names both: the dialog stays
// open with every number as typed and the focus in the editor to mend, and nothing is handed back.
TEST(ValueDialog, OkRefusesANumberBeyondItsLimitNamingBoth) {
    const ShippedTexts texts;
    struct Case {
        const char* what;
        bool hex;
        // Both arrays run in the order of `editors` below: default, Min, Max.
        const char* typed[3]; // default, Min, Max; nullptr leaves the editor as it is
        const char* shown[3];
        const char* focused;
        const char* message;
    };
    // In the first case the default 0 is also below Min 10, yet the message names Min and Max:
    // that pair is checked before the default. In the last, x11170 is 70000; it needs more than
    // one byte's two digits and is shown with eight, while the limit in the message keeps two.
    const Case cases[] = {
        {"Min above Max",
         false,
         {nullptr, "10", "5"},
         {"0", "10", "5"},
         "objMin",
         "The Min 10 is larger than the Max 5."},
        {"default outside Min to Max",
         false,
         {"7", nullptr, "5"},
         {"7", "0", "5"},
         "objValue",
         "The default value 7 lies outside Min 0 to Max 5."},
        {"Max beyond one byte",
         false,
         {nullptr, nullptr, "70000"},
         {"0", "0", "70000"},
         "objMax",
         "The Max 70000 does not fit the Number of Bytes: the largest number it holds is 255."},
        {"hexadecimal Max beyond one byte",
         true,
         {nullptr, nullptr, "x11170"},
         {"0x00", "0x00", "0x00011170"},
         "objMax",
         "The Max 0x00011170 does not fit the Number of Bytes: the largest number it holds is "
         "0xFF."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueArgs a; // one byte, 0, 0, 0
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(c.message, qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        const qel::ModalPrompts modal;
        EXPECT_FALSE(editValue(a, [&](frmValueInput& d) {
            FrameObject* editors[] = {&d.valueEditor(), &d.minEditor(), &d.maxEditor()};
            // Hex goes on before the typing, so the untouched editors read 0x00 as well.
            if (c.hex)
                d.hexBox().click();
            for (int i = 0; i < 3; ++i)
                if (c.typed[i])
                    typeIntoEditor(*editors[i], c.typed[i]);
            pressOK(d);
            EXPECT_TRUE(d.isVisible()) << "OK refused";
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(editors[i]->Text(), c.shown[i]) << i;
            QWidget* focus = QApplication::focusWidget();
            // The focus may be in a child of the editor, so ask the editor whether it holds it.
            EXPECT_TRUE(focus && d.findChild<FrameObject*>(c.focused)->holds(focus));
            QTest::mouseClick(&control<QPushButton>(&d, "cmdCancel"), Qt::LeftButton);
        }));
        // The typed numbers stayed in the dialog; the arguments still have their starting zeros.
        EXPECT_EQ(a.value, 0);
        EXPECT_EQ(a.min, 0);
        EXPECT_EQ(a.max, 0);
    }
}

// The refusal in the message box as the user sees it, and the dialog after it.
TEST(ValueDialog, ScreenshotOfARefusal) {
    const ShippedTexts texts;
    ValueArgs a;
    a.name = "Timeout";
    editValue(a, [](frmValueInput& d) {
        typeIntoEditor(d.maxEditor(), "70000");
        // The click on OK does not return while the message box is open, so the box is driven from
        // within a second driveModal. Return closes it, and the outer dialog is then still there
        // for the second picture.
        driveModal(
            "",
            [](QWidget* box) {
                // Qt gives this name to the text label of its own QMessageBox.
                EXPECT_NE(box->findChild<QLabel*>("qt_msgbox_label"), nullptr);
                screenshot(box, "custom-field-value-refused");
                QTest::keyClick(box, Qt::Key_Return);
            },
            [&] { pressOK(d); });
        screenshot(&d, "custom-field-value-after-refusal");
        d.reject();
    });
}

TEST(ValueDialog, CancelAfterAnEarlierOkLeavesTheArguments) {
    ValueArgs a;
    a.max = 100;
    // The second half needs the accepted 9 to start from, so a failure here ends the test.
    ASSERT_TRUE(editValue(a, [](frmValueInput& d) {
        enterInEditor(d.valueEditor(), "9");
        pressOK(d);
    }));
    const double value = a.value;
    EXPECT_FALSE(editValue(a, [](frmValueInput& d) {
        // 10 is within the Max of 100, so OK would have taken it; only Cancel keeps it out of `a`.
        enterInEditor(d.valueEditor(), "10");
        typeInto(d.nameBox(), "changed");
        d.hexBox().click();
        QTest::mouseClick(&control<QPushButton>(&d, "cmdCancel"), Qt::LeftButton);
    }));
    EXPECT_EQ(a.value, value);
    EXPECT_EQ(a.name, "");
    EXPECT_FALSE(a.hex);
}

TEST(ValueDialog, Screenshot) {
    ValueArgs a;
    a.name = "Timeout";
    a.category = "Timing";
    a.description = "Time the gateway waits\nfor an answer";
    a.value = 100;
    a.max = 1000;
    // Two bytes, because the Max of 1000 does not fit in one.
    a.bytes = 2;
    editValue(a, [](frmValueInput& d) {
        screenshot(&d, "custom-field-value-dialog");
        d.reject();
    });
}

} // namespace
} // namespace kiv::test
