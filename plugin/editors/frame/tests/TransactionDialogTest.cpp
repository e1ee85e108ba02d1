// The transaction dialog as the host reaches it: action 14 of the plug-in library on a
// configuration of a shipped protocol, the dialog driven offscreen, the values checked in the
// configuration afterwards. The dialog's classes live in the library: the test reaches its
// controls by name and Qt class only.
#include "FrontTestSupport.h"

#include "common/XMLFunctions.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "platform/AutomationError.h"

namespace kivfront {
namespace {

QWidget* editor(QWidget* dialog) {
    return dialog->findChild<QWidget*>("FrameObject1");
}
QTableWidget* grid(QWidget* dialog) {
    return dialog->findChild<QTableWidget*>("MSFlexGrid1");
}
QLineEdit* text1(QWidget* dialog) {
    return editor(dialog)->findChild<QLineEdit*>("Text1");
}
void type(QWidget* dialog, const QString& text) {
    QLineEdit* box = text1(dialog);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}
void right(QWidget* dialog) {
    QWidget* focus = editor(dialog)->focusProxy();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Right);
}
void command(QWidget* dialog, const char* name) {
    QAction* action = dialog->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

class TransactionDialog : public LibraryFixture {
protected:
    TransactionDialog() {
        create();
        driver->start();
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        // The Byte kind gets a truth value and a text besides its hex value.
        pugi::xml_node byte = driver->options->select_node("//*[@Type='Byte']").node();
        addDefinition(byte, "[Flag]", "Boolean", "Flag");
        addDefinition(byte, "[Label]", "Text", "Label");
        pugi::xml_node node = driver->config->select_node("//*[@Type='Node']").node();
        pugi::xml_document part;
        EXPECT_TRUE(part.load_string(
            "<Transaction Type=\"Transaction\" Name=\"Q\">"
            "<Property Name=\"[InstanceType]\" Value=\"1\"/>"
            "<Byte Type=\"Byte\" Name=\"B1\"><Property Name=\"[Value]\" Value=\"17\"/>"
            "<Property Name=\"[Flag]\" Value=\"True\"/>"
            "<Property Name=\"[Label]\" Value=\"pump\" Static=\"-1\"/></Byte>"
            "<Data Type=\"Data\" Name=\"D1\"><Property Name=\"[Address]\" Value=\"20\"/>"
            "<Property Name=\"[Length]\" Value=\"2\"/>"
            "<Property Name=\"[ByteSwap]\" Value=\"1\"/></Data></Transaction>"));
        node.append_copy(part.document_element());
        driver->rekey();
    }
    std::string value(const char* object, const char* name) const {
        const std::string xpath =
            std::string("//*[@Name='") + object + "']/Property[@Name='" + name + "']";
        return driver->config->select_node(xpath.c_str()).node().attribute("Value").value();
    }
    // Action 14 on the transaction, with the dialog handed to act.
    void edit(const std::function<void(QWidget*)>& act) {
        std::string key = driver->keyAt("//*[@Name='Q']");
        qel::test::driveModal("frmTransaction", act, [&] { driver->action(14, key); });
    }
    // Edits every cell but the static one and leaves the last one being edited.
    static void editAll(QWidget* d) {
        type(d, "x2A");
        right(d);
        editor(d)->findChild<QComboBox*>("Combo1")->setCurrentIndex(1);
        right(d);
        EXPECT_TRUE(text1(d)->isReadOnly()) << "a static property is read-only";
        right(d);
        type(d, "30");
        right(d);
        type(d, "4");
    }
};

TEST_F(TransactionDialog, OkWritesTheTypedValuesButNeverAStaticOne) {
    edit([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "T1044");
        QTableWidget* cells = grid(d);
        ASSERT_EQ(cells->columnCount(), 6);
        EXPECT_EQ(cells->item(2, 0)->text(), "0x11");
        EXPECT_EQ(cells->item(2, 1)->text(), "True");
        EXPECT_EQ(cells->item(2, 2)->text(), "pump");
        EXPECT_EQ(cells->item(0, 3)->text(), "D1");
        editAll(d);
        EXPECT_TRUE(d->grab().save(QString::fromStdString(
            (qel::test::artifactDir() / "transaction-dialog.png").string())));
        command(d, "mnuOK");
    });
    EXPECT_EQ(value("B1", "[Value]"), "42");
    EXPECT_EQ(value("B1", "[Flag]"), "False");
    EXPECT_EQ(value("B1", "[Label]"), "pump");
    EXPECT_EQ(value("D1", "[Address]"), "30") << "the static cell shifts no count";
    EXPECT_EQ(value("D1", "[Length]"), "4") << "the cell being edited is committed";
    EXPECT_EQ(value("D1", "[ByteSwap]"), "1");
}

TEST_F(TransactionDialog, CancelAndTheCloseBoxWriteNothing) {
    const std::string before = contentOf(*driver->config);
    for (const char* how : {"mnuCancel", "Ctrl+Q", "close box"}) {
        SCOPED_TRACE(how);
        edit([how](QWidget* d) {
            editAll(d);
            if (std::string(how) == "mnuCancel") {
                command(d, "mnuCancel");
            } else if (std::string(how) == "Ctrl+Q") {
                // A window shortcut only fires in the active window, which a loaded machine
                // may not have made of the dialog yet.
                d->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(d));
                QTest::keyClick(text1(d), Qt::Key_Q, Qt::ControlModifier);
            } else {
                d->close();
            }
        });
        EXPECT_EQ(contentOf(*driver->config), before);
    }
    // An OK of an earlier call does not count for the next one.
    edit([](QWidget* d) {
        type(d, "5");
        command(d, "mnuOK");
    });
    EXPECT_EQ(value("B1", "[Value]"), "5");
    const std::string afterOk = contentOf(*driver->config);
    edit([](QWidget* d) {
        editAll(d);
        command(d, "mnuCancel");
    });
    EXPECT_EQ(contentOf(*driver->config), afterOk);
}

TEST_F(TransactionDialog, OkOnARefusedAddressShowsWhyAndKeepsTheEarlierValue) {
    qel::ExpectPrompts prompts;
    prompts.expectMessageStyled("T1067", qel::mb::OKOnly, qel::mb::OK);
    edit([](QWidget* d) {
        for (int i = 0; i < 3; ++i) {
            right(d);
        }
        // The handshake bytes are reserved by default: address 1 is theirs.
        type(d, "1");
        command(d, "mnuOK");
    });
    EXPECT_EQ(value("D1", "[Address]"), "20");
    EXPECT_EQ(value("B1", "[Value]"), "17");
}

// A key with Ctrl as the X11 keyboard sends it: the text is the control character.
void ctrlKey(QWidget* target, Qt::Key key) {
    QTest::sendKeyEvent(QTest::Click, target, key, QString(QChar(key - Qt::Key_A + 1)),
                        Qt::ControlModifier);
}

void escapeKey(QWidget* target) {
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_Escape, QString(QChar(27)), Qt::NoModifier);
}

// The focused widget of the active dialog, where the keyboard's keys go.
QWidget* focused(QWidget* dialog) {
    dialog->activateWindow();
    // The keyboard reaches a window only once it is active and has handed its focus on.
    EXPECT_TRUE(QTest::qWaitFor([dialog] {
        const QWidget* f = QApplication::focusWidget();
        return f != nullptr && f->window() == dialog;
    }));
    return QApplication::focusWidget();
}

TEST_F(TransactionDialog, AValueTypedRightAfterOpeningReplacesTheFirstCell) {
    edit([](QWidget* d) {
        QWidget* keys = focused(d);
        EXPECT_EQ(keys, text1(d)) << "the first cell's editor has the focus";
        EXPECT_TRUE(text1(d)->isVisible());
        QTest::keyClicks(keys, "0x14");
        EXPECT_EQ(text1(d)->text(), "0x14");
        QTest::keyClick(keys, Qt::Key_Return);
        EXPECT_TRUE(d->grab().save(QString::fromStdString(
            (qel::test::artifactDir() / "transaction-dialog-typed.png").string())));
        command(d, "mnuOK");
    });
    EXPECT_EQ(value("B1", "[Value]"), "20");
}

TEST_F(TransactionDialog, EditingKeysKeepTheirMeaningAndTypeNoControlCharacter) {
    edit([](QWidget* d) {
        QWidget* keys = focused(d);
        EXPECT_EQ(keys, text1(d));
        QLineEdit* box = text1(d);
        // Select all and type over it.
        ctrlKey(keys, Qt::Key_A);
        EXPECT_EQ(box->selectedText(), "0x11");
        QTest::keyClicks(keys, "x12");
        EXPECT_EQ(box->text(), "x12");
        // Undo brings the text before the typing back.
        ctrlKey(keys, Qt::Key_Z);
        EXPECT_EQ(box->text(), "0x11");
        // Cut and paste back, then change the last digit.
        ctrlKey(keys, Qt::Key_A);
        ctrlKey(keys, Qt::Key_C);
        ctrlKey(keys, Qt::Key_X);
        EXPECT_EQ(box->text(), "");
        ctrlKey(keys, Qt::Key_V);
        ctrlKey(keys, Qt::Key_V);
        EXPECT_EQ(box->text(), "0x110x11");
        ctrlKey(keys, Qt::Key_A);
        ctrlKey(keys, Qt::Key_V);
        QTest::keyClick(keys, Qt::Key_Backspace);
        QTest::keyClicks(keys, "3");
        EXPECT_EQ(box->text(), "0x13");
        QTest::keyClick(keys, Qt::Key_Return);
        // Escape puts the committed value back and is no text itself.
        QTest::keyClicks(keys, "9");
        escapeKey(keys);
        EXPECT_EQ(box->text(), "0x13");
        EXPECT_TRUE(d->isVisible()) << "Escape in a cell leaves the dialog open";
        command(d, "mnuOK");
    });
    EXPECT_EQ(value("B1", "[Value]"), "19");
}

// A person types the first digit of a Data address (the fourth column, beyond a narrow
// window's edge), shrinks the window and brings it back, then types the second digit and Enter.
// The digit stays where it was typed and the cell stays current: through a narrower window, and
// through one too low to show any cell, where keys typed meanwhile change nothing.
TEST_F(TransactionDialog, ShrinkingTheWindowKeepsTheCellBeingTyped) {
    struct Case {
        const char* how;
        QSize shrunk;
        bool editorShown;
    };
    const Case cases[] = {{"narrow", {300, 200}, true},
                          {"no room for the cells", {300, 20}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        edit([&c](QWidget* d) {
            focused(d);
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            }
            ASSERT_EQ(grid(d)->currentColumn(), 3);
            QTest::keyClicks(QApplication::focusWidget(), "4");
            const QSize before = d->size();
            QTest::qWait(800);
            d->resize(c.shrunk);
            QTest::qWait(800);
            EXPECT_EQ(grid(d)->currentColumn(), 3);
            EXPECT_EQ(text1(d)->isVisible(), c.editorShown);
            if (c.editorShown) {
                EXPECT_EQ(QApplication::focusWidget(), text1(d));
                EXPECT_TRUE(d->grab().save(QString::fromStdString(
                    (qel::test::artifactDir() / "transaction-dialog-narrow.png").string())));
            } else {
                QTest::keyClicks(QApplication::focusWidget(), "9");
                EXPECT_EQ(grid(d)->currentColumn(), 3);
            }
            QTest::qWait(800);
            d->resize(before);
            QTest::qWait(800);
            EXPECT_EQ(grid(d)->currentColumn(), 3);
            EXPECT_EQ(QApplication::focusWidget(), text1(d));
            EXPECT_EQ(text1(d)->text(), "4");
            QTest::keyClicks(QApplication::focusWidget(), "2");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            command(d, "mnuOK");
        });
        EXPECT_EQ(value("D1", "[Address]"), "42");
        EXPECT_EQ(value("D1", "[Length]"), "2") << "no key went to the next cell";
        driver->config->select_node("//*[@Name='D1']/Property[@Name='[Address]']")
            .node()
            .attribute("Value")
            .set_value("20");
    }
}

// A Read Holding Registers query of the shipped protocol under a node of slave address 11: its
// slave-address byte is linked to the node's address, which every pass over the configuration
// writes into it again.
constexpr const char* kQuery = "//*[@Type='Transactions']/*[@Type='Transaction']"
                               "[Property[@Name='[InstanceType]' and @Value='1']]";

class LinkedCellDialog : public LibraryFixture {
protected:
    LinkedCellDialog() {
        create();
        driver->start();
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        driver->rekey();
        pugi::xml_node node = driver->config->select_node("//*[@Type='Node']").node();
        qel::SetPropertyValue("[SlaveAddress]", node, 11);
        driver->rekey();
        driver->nodeAction(10003, driver->keyAt("//*[@Type='Node']"));
        driver->rekey();
    }
    pugi::xml_node query() const { return driver->config->select_node(kQuery).node(); }
    // The "[Value]" of the query's frame object at position (from 1).
    std::string objectValue(size_t position) const {
        const pugi::xpath_node_set objects = query().select_nodes("*[Property]");
        return objects[position - 1]
            .node()
            .select_node("Property[@Name='[Value]']")
            .node()
            .attribute("Value")
            .value();
    }
};

// The slave-address cell follows the node: it looks and acts as a fixed value, typed keys change
// nothing, and OK leaves the node's address in the frame; the next cell still takes its value.
TEST_F(LinkedCellDialog, TheSlaveAddressCellIsLockedAndOkKeepsTheNodesAddress) {
    ASSERT_TRUE(query());
    std::string key = driver->keyAt(kQuery);
    qel::test::driveModal(
        "frmTransaction",
        [](QWidget* d) {
            QTableWidget* cells = grid(d);
            ASSERT_EQ(cells->item(0, 0)->text(), "Slave address");
            EXPECT_EQ(cells->item(2, 0)->text(), "0x0B");
            EXPECT_EQ(cells->item(2, 0)->foreground().color(),
                      cells->item(2, 1)->foreground().color())
                << "drawn as the fixed function code beside it";
            QWidget* keys = focused(d);
            EXPECT_EQ(cells->currentColumn(), 0);
            ctrlKey(keys, Qt::Key_A);
            QTest::keyClicks(keys, "0x0C");
            QTest::keyClick(keys, Qt::Key_Return);
            EXPECT_EQ(text1(d)->text(), "0x0B");
            EXPECT_TRUE(d->grab().save(QString::fromStdString(
                (qel::test::artifactDir() / "transaction-dialog-linked.png").string())));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QTest::keyClicks(QApplication::focusWidget(), "107");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            command(d, "mnuOK");
        },
        [&] { driver->action(14, key); });
    EXPECT_EQ(objectValue(1), "11");
    EXPECT_EQ(objectValue(3), "107");
}

TEST_F(TransactionDialog, MissingPropertyRaisesBeforeTheDialogOpens) {
    pugi::xml_node length =
        driver->config->select_node("//*[@Name='D1']/Property[@Name='[Length]']").node();
    length.parent().remove_child(length);
    bool opened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    watch.start(20);
    std::string key = driver->keyAt("//*[@Name='Q']");
    EXPECT_THROW(driver->action(14, key), qel::AutomationError);
    QTest::qWait(100);
    EXPECT_FALSE(opened);
}

} // namespace
} // namespace kivfront
