// The dialogs that enter one custom mailbox field: what they show for the arguments, what OK
// hands back, and that Cancel and the close box hand back nothing.
#include "DialogDriving.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/mailbox/frmChoiceListInput.h"
#include "plugin/editors/mailbox/frmIPInput.h"

namespace kiv::test {
namespace {

using qel::test::driveModal;

// Drives the address dialog and the choice list dialog with real key presses and clicks, each run
// working on a plain struct of arguments. A test fills the struct and passes it with a lambda to
// editIP or editChoice, which builds a fresh dialog and runs its Edit modally. The lambda acts on
// the open window and ends the run by OK, Cancel or the close box; the struct then shows what Edit
// wrote back. Nothing but the struct carries over from one run to the next. Where a message box is
// expected, it is announced through ExpectPrompts before the dialog opens.
struct IPArgs {
    std::string name = "gateway", description = "line1\nline2", category = "net";
    double value = 0;
    bool visible = true;
};

// Passes on the result of Edit, true after an accepted OK and false after Cancel or the close box.
// The dialog lives only for this call, so whatever a later run shows has come through the
// arguments.
bool editIP(IPArgs& a, std::function<void(QWidget*)> act) {
    frmIPInput dialog;
    return driveModal("frmIPInput", std::move(act), [&] {
        return dialog.Edit(a.name, a.description, a.category, a.value, a.visible);
    });
}

TEST(IPDialog, ShowsTheAddressDottedAndReadsTypedTexts) {
    IPArgs a;
    // The first part is the highest byte: 3221225472 + 11010048 + 256 + 1 = 3232235777. Writing
    // 192.0 makes the sum a double; in int, 192 * 16777216 would overflow.
    a.value = 192.0 * 16777216 + 168 * 65536 + 1 * 256 + 1;
    std::string shown;
    EXPECT_TRUE(editIP(a, [&](QWidget* w) {
        shown = control<QLineEdit>(w, "txtValue").text().toStdString();
        EXPECT_EQ(w->windowTitle(), "IP Address");
        QTest::mouseClick(&control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    }));
    EXPECT_EQ(shown, "192.168.1.1");
    // An OK without typing gives the same number back, although it lies above the range of a
    // signed 32-bit integer.
    EXPECT_EQ(a.value, 3232235777.0);
    EXPECT_EQ(a.description, "line1\nline2");

    struct Case {
        const char* typed;
        double value;
    };
    const Case cases[] = {{"10.0.0.44", 167772204.0},
                          {"1. 2 .3.4", 16909060.0}, // blanks around a part are allowed
                          {"255.255.255.255", 4294967295.0},
                          {"0.0.0.0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // 7 is none of the expected results, so a run that leaves the value alone fails, also for
        // 0.0.0.0.
        a.value = 7;
        EXPECT_TRUE(editIP(a, [&](QWidget* w) {
            typeInto(control<QLineEdit>(w, "txtValue"), c.typed);
            QTest::keyClick(&control<QLineEdit>(w, "txtValue"), Qt::Key_Return); // OK is default
        }));
        EXPECT_EQ(a.value, c.value);
    }
}

// An address that is not four bytes is refused on OK: the dialog stays open with the typed text,
// and the value is the old one when the user gives up.
TEST(IPDialog, AddressesThatAreNotFourBytesAreRefused) {
    IPArgs a;
    // The texts cover a part above 255, too few and too many parts, a minus sign, a letter, an
    // empty part and an empty box.
    for (const char* typed : {"256.10.1.999", "10.0.0.300", "10.0.0", "1.2.3.4.5", "1.-2.3.4",
                              "1.2.3.x", "1..3.4", ""}) {
        SCOPED_TRACE(typed);
        a.value = 7;
        // Made anew for each text, so that every refused text has its own box to account for.
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled("", qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        EXPECT_FALSE(editIP(a, [&](QWidget* w) {
            typeInto(control<QLineEdit>(w, "txtValue"), typed);
            QTest::keyClick(&control<QLineEdit>(w, "txtValue"), Qt::Key_Return);
            EXPECT_TRUE(w->isVisible()) << "OK refused";
            EXPECT_EQ(control<QLineEdit>(w, "txtValue").text(), typed);
            // The keyboard has to be back in the address box after the message, so the user can
            // mend the text at once.
            EXPECT_EQ(QApplication::focusWidget(), &control<QLineEdit>(w, "txtValue"));
            // The refused OK left the dialog open, so the run needs this Cancel to end; it also
            // makes Edit return false.
            QTest::mouseClick(&control<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
        }));
        EXPECT_EQ(a.value, 7);
    }
}

TEST(IPDialog, TheRefusalNamesTheValueAsOtherOutOfRangeValuesDo) {
    const int owner = 0;
    // The address of owner is the key under which the texts are set and later released. Number
    // 1170 has the place holders XXXX and YYYY, which the box must show filled with the typed
    // address and the field's name. Other numbers give T and the number, so a wrongly chosen text
    // would stand out in the message.
    kiv::setFormLanguage(&owner, {}, [](int32_t n) {
        return n == 1170 ? std::string("The value XXXX of YYYY is out of range.")
                         : "T" + std::to_string(n);
    });
    IPArgs a;
    a.value = 167772161.0; // 10.0.0.1
    {
        // The inner block ends the life of the expectations before the form texts are released.
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled("The value 256.10.1.999 of Default Value is out of range.",
                                    qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        EXPECT_FALSE(editIP(a, [](QWidget* w) {
            typeInto(control<QLineEdit>(w, "txtValue"), "256.10.1.999");
            QTest::keyClick(&control<QLineEdit>(w, "txtValue"), Qt::Key_Return);
            screenshot(w, "ip-refused");
            w->close();
        }));
    }
    kiv::releaseFormLanguage(&owner);
    EXPECT_EQ(a.value, 167772161.0) << "the old value stays";
}

TEST(IPDialog, CancelAndTheCloseBoxLeaveEveryArgument) {
    IPArgs a;
    // An accepted run first shows that a typed name does reach the struct; without it, the
    // unchanged name after the cancelled runs would prove little.
    ASSERT_TRUE(editIP(a, [](QWidget* w) {
        typeInto(control<QLineEdit>(w, "txtName"), "first");
        QTest::mouseClick(&control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    }));
    ASSERT_EQ(a.name, "first");
    // Copied after the accepted run, so the checks below compare with "first" and not with the
    // initial "gateway".
    const IPArgs before = a;
    for (bool closeBox : {false, true}) {
        EXPECT_FALSE(editIP(a, [closeBox](QWidget* w) {
            typeInto(control<QLineEdit>(w, "txtName"), "second");
            typeInto(control<QLineEdit>(w, "txtValue"), "1.1.1.1");
            // The click flips the box from its initial true, so a value that slipped through would
            // show as false.
            control<QCheckBox>(w, "chkVisible").click();
            if (closeBox)
                w->close();
            else
                QTest::mouseClick(&control<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
        }));
        EXPECT_EQ(a.name, before.name);
        EXPECT_EQ(a.value, before.value);
        EXPECT_EQ(a.visible, before.visible);
    }
}

// choices and values each hold a whole list in one string, the items parted by the character with
// code 1; the dialog shows and takes a percent sign there. bytes is the count itself, such as 4,
// not a position in the byte count list.
struct ChoiceArgs {
    std::string name, description, category;
    double value = 0;
    std::string choices, values;
    int32_t bytes = 1;
    bool visible = true;
};

// Works like editIP for the list dialog. The lambda may also look at a while the dialog is open,
// to see that nothing has been handed back yet.
bool editChoice(ChoiceArgs& a, std::function<void(QWidget*)> act) {
    frmChoiceListInput dialog;
    return driveModal("frmChoiceListInput", std::move(act), [&] {
        return dialog.Edit(a.name, a.description, a.category, a.value, a.choices, a.values, a.bytes,
                           a.visible);
    });
}

TEST(ChoiceListDialog, ShowsListsWithPercentAndHandsThemBackWithCodeOne) {
    ChoiceArgs a;
    a.choices = "Off\x01On";
    // The literal is split because a hex escape swallows every hex digit after it: "\x011" would
    // be the single character 0x11. "\x01On" above needs no split, as O is no hex digit.
    a.values = "0\x01"
               "1";
    a.value = 1;
    a.bytes = 2;
    QString choices, values, value, bytes;
    EXPECT_TRUE(editChoice(a, [&](QWidget* w) {
        // The four controls are read before anything is typed, so they show how the given
        // arguments were presented.
        choices = control<QPlainTextEdit>(w, "txtChoices").toPlainText();
        values = control<QPlainTextEdit>(w, "txtValues").toPlainText();
        value = control<QLineEdit>(w, "txtValue").text();
        bytes = control<QComboBox>(w, "cboNumOfBytes").currentText();
        typeInto(control<QPlainTextEdit>(w, "txtChoices"), "Off%On%Auto");
        typeInto(control<QPlainTextEdit>(w, "txtValues"), "0%1%2");
        typeInto(control<QLineEdit>(w, "txtValue"), "2");
        // The list offers 1, 2 and 4, so index 2 is the entry "4" and the count comes back as 4.
        control<QComboBox>(w, "cboNumOfBytes").setCurrentIndex(2);
        QTest::mouseClick(&control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    }));
    EXPECT_EQ(choices, "Off%On");
    EXPECT_EQ(values, "0%1");
    EXPECT_EQ(value, "1");
    EXPECT_EQ(bytes, "2");
    // "Auto" is split off because its A is a hex digit and would otherwise become part of the
    // escape.
    EXPECT_EQ(a.choices, "Off\x01On\x01"
                         "Auto");
    EXPECT_EQ(a.values, "0\x01"
                        "1\x01"
                        "2");
    EXPECT_EQ(a.value, 2);
    EXPECT_EQ(a.bytes, 4);
}

TEST(ChoiceListDialog, OkRefusesChoicesAndValuesOfDifferentCounts) {
    ChoiceArgs a;
    a.choices = "Off\x01On";
    a.values = "0\x01"
               "1";
    const ChoiceArgs given = a;
    qel::ExpectPrompts prompts;
    prompts.expectMessageStyled("", qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
    EXPECT_TRUE(editChoice(a, [&](QWidget* w) {
        typeInto(control<QPlainTextEdit>(w, "txtChoices"), "Off%On%Auto");
        QTest::mouseClick(&control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible()) << "three choices, two values: refused";
        // Only the choices were changed, yet the focus goes to the values, the list that is one
        // short.
        EXPECT_EQ(QApplication::focusWidget(), &control<QPlainTextEdit>(w, "txtValues"));
        screenshot(w, "choice-list-refused");
        EXPECT_EQ(a.choices, given.choices) << "nothing is handed back yet";
        // End puts the cursor behind "0%1", so the keys below make it "0%1%2": three values for
        // three choices. The same open dialog then accepts, which shows that a refusal does not
        // block a later OK.
        QTest::keyClick(&control<QPlainTextEdit>(w, "txtValues"), Qt::Key_End);
        QTest::keyClicks(&control<QPlainTextEdit>(w, "txtValues"), "%2");
        QTest::mouseClick(&control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    }));
    EXPECT_EQ(a.choices, "Off\x01On\x01"
                         "Auto");
    EXPECT_EQ(a.values, "0\x01"
                        "1\x01"
                        "2");
}

// A count the list does not offer leaves it empty, and OK then gives 0.
TEST(ChoiceListDialog, AByteCountTheListLacksGivesZero) {
    ChoiceArgs a;
    a.bytes = 3;
    // One choice, one value and a default equal to that value leave OK nothing to refuse, so the
    // byte count is the only odd argument.
    a.value = 5;
    a.choices = "five";
    a.values = "5";
    bool empty = false;
    EXPECT_TRUE(editChoice(a, [&](QWidget* w) {
        empty = control<QComboBox>(w, "cboNumOfBytes").currentIndex() == -1;
        QTest::mouseClick(&control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    }));
    EXPECT_TRUE(empty);
    EXPECT_EQ(a.bytes, 0);
    EXPECT_EQ(a.value, 5);
}

// OK refuses a value the field's bytes cannot carry and a default that is none of the values; the
// box names the value and what it must be, and the dialog stays open with what was typed.
TEST(ChoiceListDialog, OkRefusesValuesBeyondTheBytesAndADefaultThatIsNoValue) {
    // Needed before the dialogs open, because the cases below compare the wording of the messages.
    const ShippedTexts texts;
    struct Case {
        const char* values;
        int bytes; // steps down the byte count list from "1": 0 "1", 1 "2", 2 "4"
        const char* typedDefault;
        const char* focused;
        const char* message;
    };
    // Each row has a single mistake. Where a value is wrong, the default 0 is still one of the
    // values; where the default is wrong, all values fit the bytes. The limits are 255 for one
    // byte, 65535 for two and 4294967295 for four, so 65536 is just one too many for two.
    const Case cases[] = {
        {"0%1%300", 0, "0", "txtValues",
         "The choice value \"300\" is no whole number from 0 to 255, the range of the Number "
         "of Bytes."},
        {"0%1%abc", 0, "0", "txtValues",
         "The choice value \"abc\" is no whole number from 0 to 255, the range of the Number "
         "of Bytes."},
        {"0%65536%2", 1, "0", "txtValues",
         "The choice value \"65536\" is no whole number from 0 to 65535"},
        {"0%-1%2", 2, "0", "txtValues",
         "The choice value \"-1\" is no whole number from 0 to 4294967295"},
        {"0%1.5%2", 2, "0", "txtValues", "The choice value \"1.5\" is no whole number"},
        // What was typed goes into the message as it stands, place holders of the text too.
        {"0%1%YYYY", 0, "0", "txtValues",
         "The choice value \"YYYY\" is no whole number from 0 to 255, the range of the Number "
         "of Bytes."},
        {"0%1%2", 0, "7", "txtValue",
         "The default value \"7\" is none of the choice values: 0, 1, 2."},
        {"0%1%2", 0, "one", "txtValue",
         "The default value \"one\" is none of the choice values: 0, 1, 2."},
        {"0%1%2", 0, "", "txtValue",
         "The default value \"\" is none of the choice values: 0, 1, 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values + std::string(" / ") + c.typedDefault);
        ChoiceArgs a;
        // 1 equals none of the typed defaults, so a default handed back in spite of the refusal
        // would show.
        a.value = 1;
        const ChoiceArgs given = a;
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(c.message, qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        const qel::ModalPrompts modal;
        EXPECT_FALSE(editChoice(a, [&](QWidget* w) {
            typeInto(control<QPlainTextEdit>(w, "txtChoices"), "a%b%c");
            typeInto(control<QPlainTextEdit>(w, "txtValues"), c.values);
            // The struct starts with one byte, so the list stands at "1" when the key presses
            // begin; two presses of Down reach "4".
            QComboBox& count = control<QComboBox>(w, "cboNumOfBytes");
            count.setFocus();
            for (int i = 0; i < c.bytes; ++i)
                QTest::keyClick(&count, Qt::Key_Down);
            typeInto(control<QLineEdit>(w, "txtValue"), c.typedDefault);
            QTest::mouseClick(&control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
            EXPECT_TRUE(w->isVisible()) << "OK refused";
            EXPECT_EQ(control<QPlainTextEdit>(w, "txtValues").toPlainText(), c.values);
            EXPECT_EQ(control<QLineEdit>(w, "txtValue").text(), c.typedDefault);
            // The focus tells the user which box to mend: the values for a bad value, the default
            // for one that is not in the list.
            EXPECT_EQ(QApplication::focusWidget(), w->findChild<QWidget*>(c.focused));
            QTest::mouseClick(&control<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
        }));
        EXPECT_EQ(a.value, given.value);
        EXPECT_EQ(a.values, given.values);
    }
}

// Texts of any length and content go through the dialogs untouched and are shown as plain text.
TEST(ChoiceListDialog, LongTextsWithMarkupAndControlCharactersRoundTrip) {
    std::string big(65536, 'x');
    // The replacement is itself 20 characters long, so the text stays at 65536 characters with the
    // markup, the tab, the control character and the line break at its front.
    big.replace(0, 20, "<b>bold</b>&amp;\t\x02\r\n");
    ChoiceArgs a;
    a.name = big;
    a.description = big + "\r\nmore\r\n";
    a.category = big;
    // txtChoices is a QPlainTextEdit, which returns a line break as \n alone. The check on
    // a.choices therefore holds only if an untouched text comes back as it was given, with its \r.
    a.choices = big;
    // The choices hold no code 1 and count as one, so one value is enough. The default 0 equals
    // it, and OK has no reason to refuse.
    a.values = "0";
    a.bytes = 1;
    const ChoiceArgs given = a;
    EXPECT_TRUE(editChoice(a, [](QWidget* w) {
        QTest::mouseClick(&control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    }));
    EXPECT_EQ(a.name, given.name);
    EXPECT_EQ(a.description, given.description);
    EXPECT_EQ(a.category, given.category);
    EXPECT_EQ(a.choices, given.choices);
}

} // namespace
} // namespace kiv::test
