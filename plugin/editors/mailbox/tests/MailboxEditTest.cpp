// The mailbox message editor: the header and message grids, the data-size check, the "NA" rows
// of references, and what OK, Exit and the close box leave in the record.
#include "ValueEditorDriving.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>

#include "common/SplitterBar.h"
#include "platform/Twips.h"
#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/editors/MbxMessageRecord.h"
#include "plugin/editors/mailbox/frmMailboxEdit.h"

namespace kiv::test {
namespace {

using qel::test::driveModal;

constexpr int kDataSizeRow = 3;

class MailboxEdit : public ::testing::Test {
protected:
    MailboxEdit() {
        record.Header[mbxword::MessageId] = 1;
        record.Header[mbxword::MessageInformation] = 16385;
        record.Header[mbxword::Command] = 4;
        fields.Add("Speed", 1, mbxgroup::Decimal, "", "", 0, "", "", 0, 255, true);
        fields.Add("Serial", 4, mbxgroup::Hex, "", "", 0, "", "", 0, 4294967295.0, true);
    }
    // Opens the editor; `act` works in it and ends it (the test's own OK or Exit).
    bool edit(bool allowEdit, std::function<void(frmMailboxEdit&)> act) {
        frmMailboxEdit window;
        return driveModal(
            "frmMailboxEdit", [&](QWidget*) { act(window); },
            [&] { return window.EditMessage(record, allowEdit, fields); });
    }
    static void setDataSize(frmMailboxEdit& w, int size) {
        clickRow(w.headerGrid(), kDataSizeRow);
        enterInEditor(w.headerEditor(), QString::number(size));
    }
    static QStringList values(frmMailboxEdit& w) {
        QStringList v;
        for (int r = 0; r < w.messageGrid().Rows(); ++r)
            v << w.messageGrid().text(r, 1);
        return v;
    }
    // Puts a value or a reference's text on a message row and leaves the row.
    static void setRow(frmMailboxEdit& w, int row, const QString& text) {
        clickRow(w.messageGrid(), row);
        typeIntoEditor(w.messageEditor(), text);
        clickRow(w.messageGrid(), row == 0 ? 1 : 0);
    }
    static void ok(frmMailboxEdit& w) { w.findChild<QAction*>("mnuOK")->trigger(); }
    // Opens the menu from the menu bar and clicks the item, with the mouse.
    static void clickMenuItem(frmMailboxEdit& w, const char* name) {
        auto* bar = w.findChild<QMenuBar*>();
        auto* menu = w.findChild<QMenu*>("mnuFile");
        QAction* item = w.findChild<QAction*>(name);
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    static void exit(frmMailboxEdit& w) { w.findChild<QAction*>("mnuExit")->trigger(); }

    MbxMessageRecord record;
    CmbxCustomFields fields;
};

TEST_F(MailboxEdit, DataSizeRowsComeBackWithTheirEntries) {
    QStringList five, two, again;
    EXPECT_TRUE(edit(false, [&](frmMailboxEdit& w) {
        EXPECT_EQ(w.messageGrid().Rows(), 0) << "a new message has no data rows";
        setDataSize(w, 5);
        five = values(w);
        setRow(w, 3, "x2A");
        setDataSize(w, 2);
        two = values(w);
        setDataSize(w, 5);
        again = values(w);
        setDataSize(w, 3);
        ok(w);
    }));
    EXPECT_EQ(five, (QStringList{"0x00", "0x00", "0x00", "0x00", "0x00"}));
    EXPECT_EQ(two.size(), 2);
    EXPECT_EQ(again, (QStringList{"0x00", "0x00", "0x00", "0x2A", "0x00"}));
    EXPECT_EQ(record.DataSize(), 3);
    EXPECT_EQ(record.Entries, (std::vector<int16_t>{0, 0, 0, 42})) << "entries 0 to Data size";
    EXPECT_EQ(record.WordCount, 2);
}

TEST_F(MailboxEdit, ReferencesCoverTheirRowsWithNA) {
    record.Resize(9);
    record.Entries[5] = mbxref::IOSizeIn; // one "NA" after it
    record.Entries[7] = -33;              // a code no field has: one "NA"
    QStringList withField, fixedAgain, opened;
    EXPECT_TRUE(edit(true, [&](frmMailboxEdit& w) {
        opened = values(w);
        setRow(w, 2, "Serial"); // a 4-byte field: rows 3 to 5 are "NA"
        withField = values(w);
        setRow(w, 2, "x05");
        fixedAgain = values(w);
        ok(w);
    }));
    EXPECT_EQ(opened, (QStringList{"0x00", "0x00", "0x00", "0x00", "0x00", "IO Size In", "NA",
                                   "-33", "NA"}));
    EXPECT_EQ(withField.mid(2, 4), (QStringList{"Serial", "NA", "NA", "NA"}));
    EXPECT_EQ(fixedAgain.mid(2, 5), (QStringList{"0x05", "0x00", "0x00", "IO Size In", "NA"}));
    EXPECT_EQ(record.Entries[2], 5);
    EXPECT_EQ(record.Entries[5], mbxref::IOSizeIn);
    EXPECT_EQ(record.Entries[7], -33);
}

// A reference is written over as many bytes as its field is wide: OK refuses one that runs past
// the message's data, names it and makes its row current, its box open with the keys also when
// OK was chosen with the keys in the header.
TEST_F(MailboxEdit, OkRefusesAReferencePastTheData) {
    fields.Add("Gateway", 4, mbxgroup::IPAddress, "", "", 0, "", "", 0, 4294967295.0, true);
    const int16_t gateway = static_cast<int16_t>(fields.iType(fields.Index("Gateway")));
    qel::ExpectPrompts prompts;
    prompts.expectMessageStyled("", qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
    EXPECT_TRUE(edit(true, [&](frmMailboxEdit& w) {
        setDataSize(w, 2);
        setRow(w, 1, "Gateway");
        clickRow(w.headerGrid(), 0);
        ok(w);
        EXPECT_TRUE(w.isVisible()) << "a 4-byte field at byte 1 of 2: refused";
        EXPECT_EQ(w.messageGrid().row(), 1);
        EXPECT_TRUE(w.messageEditor().holds(QApplication::focusWidget()));
        EXPECT_TRUE(w.headerEditor().isHidden()) << "one box open";
        screenshot(&w, "mailbox-reference-refused");
        setDataSize(w, 5);
        ok(w);
    }));
    EXPECT_EQ(record.DataSize(), 5);
    EXPECT_EQ(record.Entries[1], gateway);
}

// The editable list of a message row: the line-edit keys keep their meaning, and Escape takes
// the typing back without becoming text.
TEST_F(MailboxEdit, EditingKeysAndEscapeInAMessageRow) {
    record.Resize(2);
    record.Entries[0] = 0x11;
    EXPECT_TRUE(edit(true, [&](frmMailboxEdit& w) {
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&w] {
            const QWidget* f = QApplication::focusWidget();
            return f != nullptr && f->window() == &w;
        }));
        // The first message row is entered with the focus: typing replaces its value.
        QWidget* keys = QApplication::focusWidget();
        auto* line = qobject_cast<QLineEdit*>(keyTarget(w.messageEditor()));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(keys == line || keys == line->parentWidget())
            << "the first row's editable list has the focus, not "
            << (keys ? keys->objectName().toStdString() : "none");
        QTest::keyClicks(keys, "x12");
        EXPECT_EQ(line->text(), "x12");
        QTest::sendKeyEvent(QTest::Click, keys, Qt::Key_Escape, QString(QChar(27)), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, keys, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
        EXPECT_EQ(line->selectedText(), "0x11");
        QTest::keyClicks(keys, "7");
        QTest::sendKeyEvent(QTest::Click, keys, Qt::Key_Escape, QString(QChar(27)), Qt::NoModifier);
        EXPECT_EQ(line->text(), "0x11");
        EXPECT_TRUE(w.isVisible());
        QTest::sendKeyEvent(QTest::Click, keys, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
        QTest::keyClicks(keys, "x2B");
        clickRow(w.messageGrid(), 1);
        ok(w);
    }));
    EXPECT_EQ(record.Entries[0], 0x2B);
}

// A data byte typed as neither a byte nor a reference of the list is refused by OK, named with
// the range, and left in its cell to mend: OK never puts 0x00 in its place, and a byte that
// held a field keeps it until the user gives a value that is one.
TEST_F(MailboxEdit, OkRefusesADataByteThatIsNoByte) {
    const ShippedTexts texts;
    const int16_t speed = static_cast<int16_t>(fields.iType(fields.Index("Speed")));
    struct Case {
        bool allowEdit;
        const char* typed;
        const char* named;
    };
    const std::string inList = "is no byte and no entry of the list: type a number from 0 to "
                               "255 (0x00 to 0xFF) or choose an entry of the list.";
    const std::string plain = "is no byte: type a number from 0 to 255 (0x00 to 0xFF).";
    for (const Case& c : {Case{true, "zz", "The value \"zz\" of data byte 0x01 "},
                          Case{true, "0x1FF", "The value \"0x1FF\" of data byte 0x01 "},
                          Case{false, "zz", "The value \"zz\" of byte 0x01 "},
                          Case{false, "0x1FF", "The value \"0x1FF\" of byte 0x01 "}}) {
        SCOPED_TRACE(std::string(c.typed) + (c.allowEdit ? " with the list" : " without it"));
        record.Resize(3);
        // Without the list a message offers no fields: a plain byte is what the row holds.
        record.Entries = {0x11, c.allowEdit ? speed : int16_t{0x22}, 0x33, 0};
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(c.named + (c.allowEdit ? inList : plain),
                                    qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        EXPECT_TRUE(edit(c.allowEdit, [&](frmMailboxEdit& w) {
            clickRow(w.messageGrid(), 1);
            typeIntoEditor(w.messageEditor(), c.typed);
            clickMenuItem(w, "mnuOK");
            EXPECT_TRUE(w.isVisible()) << "OK refused";
            EXPECT_EQ(w.messageEditor().Text(), c.typed);
            EXPECT_EQ(w.messageGrid().row(), 1);
            EXPECT_TRUE(w.messageEditor().holds(QApplication::focusWidget()))
                << "the keyboard is in the cell to mend";
            typeIntoEditor(w.messageEditor(), "x2A");
            clickMenuItem(w, "mnuOK");
        }));
        EXPECT_EQ(record.Entries, (std::vector<int16_t>{0x11, 0x2A, 0x33, 0}));
    }
}

// Leaving the row, by a click on another row or by a row key, refuses such a text as OK does:
// the row stays current with the text to mend, and the byte never takes another value in its
// place.
TEST_F(MailboxEdit, LeavingADataByteThatIsNoByteIsRefusedAsOkRefusesIt) {
    const ShippedTexts texts;
    const int16_t speed = static_cast<int16_t>(fields.iType(fields.Index("Speed")));
    struct Case {
        bool allowEdit;
        const char* typed;
        bool byKey; // Down, else a click on the next row
    };
    for (const Case& c : {Case{true, "zz", false}, Case{true, "0x1FF", true},
                          Case{false, "0x1FF", false}, Case{false, "zz", true}}) {
        SCOPED_TRACE(std::string(c.typed) + (c.allowEdit ? " with the list" : " without it") +
                     (c.byKey ? ", Down" : ", click"));
        record.Resize(3);
        record.Entries = {0x11, c.allowEdit ? speed : int16_t{0x22}, 0x33, 0};
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(std::string("The value \"") + c.typed + "\" of ",
                                    qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        EXPECT_TRUE(edit(c.allowEdit, [&](frmMailboxEdit& w) {
            clickRow(w.messageGrid(), 1);
            typeIntoEditor(w.messageEditor(), c.typed);
            if (c.byKey)
                keyInEditor(w.messageEditor(), Qt::Key_Down);
            else
                clickRow(w.messageGrid(), 2);
            EXPECT_EQ(w.messageGrid().row(), 1) << "the row is not left";
            EXPECT_EQ(w.messageEditor().Text(), c.typed);
            EXPECT_TRUE(w.messageEditor().holds(QApplication::focusWidget()));
            EXPECT_EQ(values(w)[2], "0x33");
            typeIntoEditor(w.messageEditor(), "x2A");
            clickRow(w.messageGrid(), 2);
            EXPECT_EQ(w.messageGrid().row(), 2);
            clickMenuItem(w, "mnuOK");
        }));
        EXPECT_EQ(record.Entries, (std::vector<int16_t>{0x11, 0x2A, 0x33, 0}));
    }
}

// A text that is no byte stays in its row while the keyboard is elsewhere (the header grid), its
// cell showing it while the row's box is closed, and while the data size changes; OK still
// refuses it, opening the box again for the user to mend it, and Exit leaves the record as it was.
TEST_F(MailboxEdit, ATextThatIsNoByteStaysInItsRowWhileTheHeaderIsEdited) {
    const ShippedTexts texts;
    record.Resize(3);
    record.Entries = {0x11, 0x22, 0x33, 0};
    qel::ExpectPrompts prompts;
    prompts.expectMessage("\"zz\"");
    EXPECT_FALSE(edit(false, [&](frmMailboxEdit& w) {
        clickRow(w.messageGrid(), 1);
        typeIntoEditor(w.messageEditor(), "zz");
        setDataSize(w, 4);
        EXPECT_EQ(w.messageGrid().Rows(), 4);
        EXPECT_EQ(w.messageGrid().row(), 1);
        EXPECT_EQ(w.messageEditor().Text(), "zz");
        EXPECT_TRUE(w.messageEditor().isHidden()) << "the header's box has the keys";
        EXPECT_EQ(w.messageGrid().text(1, 1), "zz");
        clickMenuItem(w, "mnuOK");
        EXPECT_TRUE(w.isVisible()) << "OK refused";
        EXPECT_TRUE(w.messageEditor().isVisible()) << "the box to mend is open";
        EXPECT_TRUE(w.messageEditor().holds(QApplication::focusWidget()));
        exit(w);
    }));
    EXPECT_EQ(record.Entries, (std::vector<int16_t>{0x11, 0x22, 0x33, 0}));
}

TEST_F(MailboxEdit, DataSizeZeroGivesOneEntry) {
    record.Resize(4);
    record.Entries = {1, 2, 3, 4, 5};
    EXPECT_TRUE(edit(false, [](frmMailboxEdit& w) {
        setDataSize(w, 0);
        ok(w);
    }));
    EXPECT_EQ(record.DataSize(), 0);
    EXPECT_EQ(record.Entries, std::vector<int16_t>{0});
    EXPECT_EQ(record.WordCount, 0);
}

// Without the extended mode "Message information" is fixed at 16386: OK stores it, a cancelled
// call leaves the record's word as it was.
TEST_F(MailboxEdit, MessageInformationWithoutTheExtendedMode) {
    const MbxMessageRecord given = record;
    QString shown;
    bool panelShown = true;
    EXPECT_FALSE(edit(false, [&](frmMailboxEdit& w) {
        shown = w.headerGrid().text(1, 1);
        panelShown = w.findChild<QWidget*>("picBottom")->isVisible();
        exit(w);
    }));
    EXPECT_EQ(shown, "0x4002");
    EXPECT_FALSE(panelShown);
    EXPECT_EQ(record, given) << "Exit changes nothing";

    EXPECT_FALSE(edit(false, [](frmMailboxEdit& w) {
        setDataSize(w, 2);
        w.close();
    }));
    EXPECT_EQ(record, given) << "the close box changes nothing";

    EXPECT_TRUE(edit(false, [](frmMailboxEdit& w) { ok(w); }));
    EXPECT_EQ(record.Header[mbxword::MessageInformation], 16386);
}

TEST_F(MailboxEdit, OkTakesATypedHeaderValueNotYetCommitted) {
    EXPECT_TRUE(edit(false, [](frmMailboxEdit& w) {
        clickRow(w.headerGrid(), 2);
        typeIntoEditor(w.headerEditor(), "x1234"); // no Enter, no row change
        ok(w);
    }));
    EXPECT_EQ(record.Header[mbxword::Command], 0x1234);
}

TEST_F(MailboxEdit, ExtendedModeTakesThePropertyTextsAsTheyAre) {
    const std::string big = std::string(65536, 'n') + "<i>&\x01";
    record.Name = big;
    record.Description = "keep";
    EXPECT_TRUE(edit(true, [](frmMailboxEdit& w) {
        EXPECT_TRUE(w.findChild<QWidget*>("picBottom")->isVisible());
        typeInto(control<QLineEdit>(&w, "txtCategory"), "Cat");
        control<QCheckBox>(&w, "chkUserEnable").click();
        clickRow(w.headerGrid(), 1);
        enterInEditor(w.headerEditor(), "x4001");
        ok(w);
    }));
    EXPECT_EQ(record.Name, big);
    EXPECT_EQ(record.Description, "keep");
    EXPECT_EQ(record.Category, "Cat");
    EXPECT_TRUE(record.AllowUserEnable);
    EXPECT_EQ(record.Header[mbxword::MessageInformation], 0x4001);
}

// A record read with more data than a message holds opens with 256 rows and keeps to them.
TEST_F(MailboxEdit, DataSizeAboveTheWorkingCopy) {
    record.Header[mbxword::DataSize] = 300;
    record.Entries.assign(301, 7);
    int rows = 0;
    EXPECT_TRUE(edit(false, [&](frmMailboxEdit& w) {
        rows = w.messageGrid().Rows();
        ok(w);
    }));
    EXPECT_EQ(rows, 256);
    EXPECT_EQ(record.DataSize(), 256);
    EXPECT_EQ(record.Entries.size(), 257u);
}

// The split follows the window's width; the window never gets narrower than 3000 twips.
TEST_F(MailboxEdit, PanesFollowTheWindowsWidth) {
    edit(false, [](frmMailboxEdit& w) {
        const int split = w.split();
        EXPECT_EQ(split, w.width() / 2);
        w.resize(w.width() * 2, w.height());
        EXPECT_EQ(w.split(), split * 2);
        EXPECT_EQ(w.splitter().geometry().x(), w.split() - 2);
        EXPECT_LT(w.headerGrid().parentWidget()->geometry().right(), w.splitter().x());
        EXPECT_GT(w.messageGrid().parentWidget()->x(), w.splitter().geometry().right());
        w.resize(50, w.height());
        EXPECT_EQ(w.width(), qel::twipsToPixels(3000));
        exit(w);
    });
}

TEST_F(MailboxEdit, ScreenshotInTheExtendedMode) {
    record.Name = "PreloadedStart";
    record.Category = "Mailbox";
    record.Resize(6);
    record.Entries = {1, -20, 2, -41, 0, 0, 0};
    edit(true, [](frmMailboxEdit& w) {
        screenshot(&w, "mailbox-message-editor");
        exit(w);
    });
}

} // namespace
} // namespace kiv::test
