// The mailbox editors of the "mbxedit" start, in the main window with the real plug-in: the grid's
// rows of the custom fields follow the messages as soon as an editor changes them, and a field
// placed into a message starts at its Default, in the grid and in the file. Messages alike, copies
// whose data the user typed and copies made definitions of their own come back from the file as
// they were, also in a new session; an edit in the message editor is offered for saving.
#include "ConfigurationFile.h"
#include "FileMenu.h"
#include "MainWindowDriving.h"
#include "MenuChoice.h"

#include "common/FlexGrid.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/Paths.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using qel::test::driveModal;

class MailboxEditing : public hosttest::RealMainWindow {
protected:
    MailboxEditing() { startArguments = {"mbxedit"}; }
    void TearDown() override {
        {
            // Closing asks whether to write the changed mailbox definitions when they were not.
            qel::ScriptedAnswerer answers;
            answers.expectMessage("", qel::mb::No);
            hosttest::RealMainWindow::TearDown();
        }
        // The program's data folder outlives one test: later tests must not find these messages.
        std::error_code ignored;
        fs::remove_all(qel::userDataDir() / "Mailbox", ignored);
    }

    void clickNode(const char* type, int nth = 0) {
        QTreeWidgetItem* node = nodeOfType(type, nth);
        ASSERT_NE(node, nullptr) << type;
        mouseClick(node);
        ASSERT_EQ(main->tvTreeView->currentItem(), node);
    }
    int count(const char* type) const {
        int n = 0;
        while (nodeOfType(type, n) != nullptr)
            ++n;
        return n;
    }
    // The selected node's menu item of that text, chosen with the mouse; `window` works in the
    // window it opens and ends it.
    void chooseFromNodeMenu(const QString& text, const char* windowName,
                            const std::function<void(QWidget*)>& window) {
        QAction* item = hosttest::visibleItem(main->mnuCustom1, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        driveModal(windowName, window, [&] { hosttest::choose(*main, main->mnuCustom1, item); });
    }
    // The rows the grid shows, by name.
    std::map<std::string, std::string> gridRows() const {
        std::map<std::string, std::string> rows;
        for (int n : main->tbTabulon->DisplayOrder())
            rows[main->tbTabulon->row(n).Name.toStdString()] =
                main->tbTabulon->row(n).Value.toStdString();
        return rows;
    }
    static void typeIntoBox(QWidget* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // A number typed into a field dialog's value editor and committed with Enter.
    static void typeIntoEditor(QWidget* dialog, const char* editor, const QString& text) {
        auto* box = dialog->findChild<QWidget*>(editor)->findChild<QLineEdit*>("Text1");
        typeIntoBox(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Through Edit Custom Messages of the Fieldbus device: "Level", a value with the Default 7;
    // "Mode", the choices Off and On with the Default On; "Gateway", an IP address with the
    // Default 10.0.0.5.
    void addFields() {
        clickNode("Fieldbus");
        const auto field = [](QWidget* list, const char* item, const char* dialog,
                              const std::function<void(QWidget*)>& fill) {
            driveModal(
                dialog,
                [&](QWidget* d) {
                    fill(d);
                    QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
                },
                [&] { list->findChild<QAction*>(item)->trigger(); });
        };
        chooseFromNodeMenu("Edit Custom Messages", "frmMBXCustomMessages", [&](QWidget* list) {
            field(list, "bmuValue", "frmValueInput", [](QWidget* d) {
                typeIntoBox(d->findChild<QLineEdit*>("txtName"), "Level");
                typeIntoEditor(d, "objMax", "255");
                typeIntoEditor(d, "objValue", "7");
            });
            field(list, "bmuChoiceList", "frmChoiceListInput", [](QWidget* d) {
                typeIntoBox(d->findChild<QLineEdit*>("txtName"), "Mode");
                typeIntoBox(d->findChild<QWidget*>("txtChoices"), "Off%On");
                typeIntoBox(d->findChild<QWidget*>("txtValues"), "0%1");
                typeIntoBox(d->findChild<QLineEdit*>("txtValue"), "1");
            });
            field(list, "bmuIP", "frmIPInput", [](QWidget* d) {
                typeIntoBox(d->findChild<QLineEdit*>("txtName"), "Gateway");
                typeIntoBox(d->findChild<QLineEdit*>("txtValue"), "10.0.0.5");
            });
            QTest::keyClick(list->findChild<QTreeWidget*>("ListView1"), Qt::Key_Escape);
        });
    }

    // In the message editor: a click on a row of the message grid.
    static void clickMessageRow(QWidget* editor, int row) {
        auto* grid = editor->findChild<qel::FlexGrid*>("picMessageGrid");
        QTest::mouseClick(grid, Qt::LeftButton, {},
                          QPoint(4, grid->rowPos(row) + grid->rowHeight() / 2));
    }
    // Types into the message row's editable list (a value, or a reference by its caption).
    static void typeIntoMessageRow(QWidget* editor, int row, const QString& text) {
        clickMessageRow(editor, row);
        auto* list = editor->findChild<QWidget*>("MessageEditor")->findChild<QComboBox*>("Combo2");
        ASSERT_TRUE(list && list->isVisible());
        typeIntoBox(list->lineEdit(), text);
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    }
    static void setDataSize(QWidget* editor, int size) {
        auto* header = editor->findChild<QWidget*>("HeaderEditor")->findChild<QLineEdit*>("Text1");
        header->setFocus();
        for (int i = 0; i < 3; ++i) // down to "Data size"
            QTest::keyClick(header, Qt::Key_Down);
        typeIntoBox(header, QString::number(size));
        QTest::keyClick(header, Qt::Key_Return);
    }
    // File > OK of the message editor, with the mouse.
    static void okByMenu(QWidget* editor) { hosttest::okByFileMenu(editor); }
    // A new message whose bytes are the three fields (6 bytes: 1, 1 and 4).
    void newMessageWithTheFields() {
        clickNode("Fieldbus");
        const int before = count("Mailbox");
        chooseFromNodeMenu("New Mailbox Message", "frmMailboxEdit", [](QWidget* w) {
            setDataSize(w, 6);
            typeIntoMessageRow(w, 0, "Level");
            typeIntoMessageRow(w, 1, "Mode");
            typeIntoMessageRow(w, 2, "Gateway");
            clickMessageRow(w, 0);
            okByMenu(w);
        });
        ASSERT_EQ(count("Mailbox"), before + 1);
    }

    // An item of the selected node's menu that opens no window, chosen with the mouse.
    void chooseFromNodeMenu(const QString& text) {
        QAction* item = hosttest::visibleItem(main->mnuCustom1, text);
        ASSERT_NE(item, nullptr) << text.toStdString() << " is not offered";
        hosttest::choose(*main, main->mnuCustom1, item);
    }
    bool offered(const QString& text) const {
        return hosttest::visibleItem(main->mnuCustom1, text) != nullptr;
    }
    // In the message editor: a header word typed into its row, reached with the arrow keys from
    // the first, and ended with Enter.
    static void typeHeaderWord(QWidget* editor, int row, int value) {
        auto* header = editor->findChild<QWidget*>("HeaderEditor")->findChild<QLineEdit*>("Text1");
        header->setFocus();
        for (int i = 0; i < row; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        typeIntoBox(QApplication::focusWidget(), QString::number(value));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // The nth message's header word as its editor shows it; the editor is left with Exit.
    QString headerWordShown(int nth, int row) {
        clickNode("Mailbox", nth);
        QString shown;
        chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit", [&](QWidget* w) {
            shown = w->findChild<qel::FlexGrid*>("picHeaderGrid")->text(row, 1);
            w->findChild<QAction*>("mnuExit")->trigger();
        });
        return shown;
    }
    void setHeaderWord(int nth, int row, int value) {
        clickNode("Mailbox", nth);
        chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit", [&](QWidget* w) {
            typeHeaderWord(w, row, value);
            okByMenu(w);
        });
    }
    void saveAs(const fs::path& file) { hosttest::saveFileAs(*main, file); }
    // File > Open of the file; `writeDefinitions`: the changed mailbox definitions are written
    // to the mailbox file first (the question answered Yes).
    void open(const fs::path& file, bool writeDefinitions) {
        hosttest::openFile(*main, file,
                           writeDefinitions ? std::optional<int>(qel::mb::Yes) : std::nullopt);
    }
    // A file saved again after opening holds what the file opened holds, byte for byte.
    static void expectSameBytes(const fs::path& savedAgain, const fs::path& opened) {
        const std::string again = hosttest::readFile(savedAgain);
        const std::string written = hosttest::readFile(opened);
        ASSERT_EQ(again.size(), written.size());
        const auto differ = std::ranges::mismatch(again, written);
        EXPECT_EQ(differ.in1, again.end())
            << "opened and saved, the file differs from byte " << (differ.in1 - again.begin());
    }
    // File > Open of the file; the changed mailbox definitions are not written (the question
    // answered No).
    void openKeepingDefinitions(const fs::path& file) {
        hosttest::openFile(*main, file, qel::mb::No);
    }
    // The nth message's data bytes as its editor shows them, joined by ", "; the editor is left
    // with Exit.
    std::string dataShown(int nth) {
        clickNode("Mailbox", nth);
        QStringList bytes;
        chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit", [&](QWidget* w) {
            auto* grid = w->findChild<qel::FlexGrid*>("picMessageGrid");
            for (int r = 0; r < grid->Rows(); ++r)
                bytes << grid->text(r, 1);
            w->findChild<QAction*>("mnuExit")->trigger();
        });
        return bytes.join(", ").toStdString();
    }
    // The program closed and started again with the file, as a user starts it; the mailbox
    // definitions are what the last session wrote.
    void restartWith(const fs::path& file) {
        main->WarningOnUnsaved = false;
        main->PushHostSettings(false);
        hosttest::expectNoModal([&] { EXPECT_TRUE(main->close()); });
        main.reset();
        main = std::make_unique<host::frmMain>(std::vector<std::string>{"mbxedit", file.string()},
                                               qel::test::binDir());
        hosttest::expectNoModal([&] {
            main->Load();
            main->unloadSplash();
        });
        ASSERT_FALSE(main->StartAborted);
        ASSERT_EQ(main->FilePath, file.string());
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    // The messages as the tree names them, each with its header words and data as its editor
    // shows them.
    std::vector<std::string> messagesShown() {
        std::vector<std::string> out;
        for (int i = 0; i < count("Mailbox"); ++i) {
            QStringList line{nodeOfType("Mailbox", i)->text(0)};
            clickNode("Mailbox", i);
            chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit", [&](QWidget* w) {
                for (const char* name : {"picHeaderGrid", "picMessageGrid"}) {
                    auto* grid = w->findChild<qel::FlexGrid*>(name);
                    for (int r = 0; r < grid->Rows(); ++r)
                        line << grid->text(r, 1);
                }
                w->findChild<QAction*>("mnuExit")->trigger();
            });
            out.push_back(line.join(" ").toStdString());
        }
        return out;
    }
    // The fieldbus module whose mailbox definitions bring preloaded messages, "End of
    // initialisation" the last of them, chosen in the grid with a key.
    void chooseModbusTcp() {
        clickNode("Fieldbus");
        hosttest::expectNoModal([&] {
            goToRow("Fieldbus type");
            QTest::keyClicks(QApplication::focusWidget(), "M");
        });
        ASSERT_EQ(storedValue("Fieldbus type"), "5");
        ASSERT_EQ(count("Mailbox"), 6);
        ASSERT_EQ(nodeOfType("Mailbox", 5)->text(0), "End of initialisation");
    }
    // The offscreen platform leaves the activation with a closed menu; a window manager hands it
    // back to the main window, where the grid's keys go.
    void activateMain() {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void screenshot(QWidget* w, const char* name) {
        EXPECT_TRUE(
            w->grab().save(QString::fromStdString((qel::test::artifactDir() / name).string())));
    }

    qel::test::TempDir dir;
};

constexpr int kFrameNumber = 5; // header row of "Frame number"
constexpr int kCommand = 2;     // header row of "Command"

TEST_F(MailboxEditing, ANewMessagesFieldsShowAtOnceAtTheirDefaultsAndComeBackFromTheFile) {
    addFields();
    newMessageWithTheFields();
    clickNode("Fieldbus");
    auto rows = gridRows();
    EXPECT_EQ(rows["Level"], "7");
    EXPECT_EQ(rows["Mode"], "1") << "On";
    EXPECT_EQ(rows["Gateway"], "10.0.0.5");

    const fs::path file = dir.path() / "plant.cfg";
    {
        qel::ExpectPrompts prompts;
        prompts.expect(qel::Prompt::Kind::SaveFile, "",
                       qel::PromptAnswer{qel::mb::OK, file.string(), true});
        const hosttest::NameWindowConfirmer nameWindow;
        hosttest::choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
    }
    ASSERT_EQ(main->FilePath, file.string());
    {
        // The fields and the message go into the mailbox file first, so the file's message is
        // known again when it is read.
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled("", qel::mb::YesNoCancel | qel::mb::Question, qel::mb::Yes);
        prompts.expect(qel::Prompt::Kind::OpenFile, "",
                       qel::PromptAnswer{qel::mb::OK, file.string(), true});
        hosttest::choose(*main, main->mnuFile, main->mnuFileOpen);
    }
    ASSERT_EQ(main->FilePath, file.string());
    clickNode("Fieldbus");
    rows = gridRows();
    EXPECT_EQ(rows["Level"], "7");
    EXPECT_EQ(rows["Mode"], "1") << "On";
    EXPECT_EQ(rows["Gateway"], "10.0.0.5");
}

TEST_F(MailboxEditing, AFieldGivenARawByteLeavesTheGridAtOnce) {
    addFields();
    newMessageWithTheFields();
    clickNode("Fieldbus");
    ASSERT_EQ(gridRows().count("Level"), 1u);

    clickNode("Mailbox", count("Mailbox") - 1);
    chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit", [](QWidget* w) {
        typeIntoMessageRow(w, 0, "x05");
        clickMessageRow(w, 1);
        okByMenu(w);
    });
    clickNode("Fieldbus");
    const auto rows = gridRows();
    EXPECT_EQ(rows.count("Level"), 0u) << "the message holds a raw byte in its place";
    EXPECT_EQ(rows.count("Mode"), 1u);
    EXPECT_EQ(rows.count("Gateway"), 1u);
}

// A data byte typed as no byte, and a click on another row of the message: the click is refused
// with a message naming what was typed, and the row stays with it to mend. Only the mended byte
// reaches the message; none turns into 0x00.
TEST_F(MailboxEditing, ADataByteThatIsNoByteIsRefusedWhenItsRowIsLeft) {
    clickNode("Fieldbus");
    const int before = count("Mailbox");
    qel::ExpectPrompts prompts;
    prompts.expectMessage("The value \"0x1FF\" of data byte 0x02 is no byte");
    prompts.expectMessage("The value \"zz\" of data byte 0x02 is no byte");
    chooseFromNodeMenu("New Mailbox Message", "frmMailboxEdit", [](QWidget* w) {
        setDataSize(w, 3);
        auto* grid = w->findChild<qel::FlexGrid*>("picMessageGrid");
        auto* list = w->findChild<QWidget*>("MessageEditor")->findChild<QComboBox*>("Combo2");
        clickMessageRow(w, 1);
        typeIntoBox(list->lineEdit(), "x21");
        clickMessageRow(w, 2);
        typeIntoBox(list->lineEdit(), "0x1FF");
        clickMessageRow(w, 1);
        EXPECT_EQ(grid->row(), 2) << "the row with 0x1FF is not left";
        EXPECT_EQ(list->currentText(), "0x1FF");
        EXPECT_TRUE(list->isAncestorOf(QApplication::focusWidget()) ||
                    list == QApplication::focusWidget())
            << "the keyboard stays in the cell";
        EXPECT_TRUE(w->grab().save(QString::fromStdString(
            (qel::test::artifactDir() / "mailbox-byte-refused-on-leaving.png").string())));
        typeIntoBox(list->lineEdit(), "zz");
        clickMessageRow(w, 0);
        EXPECT_EQ(grid->row(), 2);
        typeIntoBox(list->lineEdit(), "x2A");
        clickMessageRow(w, 0);
        okByMenu(w);
    });
    ASSERT_EQ(count("Mailbox"), before + 1);
    // Opened again, the message shows its bytes as they were typed and mended.
    EXPECT_EQ(dataShown(before), "0x00, 0x21, 0x2A");
}

// "Start of initialisation" copied in front of "End of initialisation" and given frame number 3
// in its editor; the mailbox file written and the configuration opened again: each message shows
// its own frame number, the file saves back byte for byte, and deleting the copy leaves the
// message it was copied from, in the tree and in the file.
TEST_F(MailboxEditing, AlikeMessagesComeBackFromTheFileEachAsItWas) {
    chooseModbusTcp();
    const int end = count("Mailbox") - 1;
    clickNode("Mailbox", 0);
    chooseFromNodeMenu("Copy");
    clickNode("Mailbox", end);
    chooseFromNodeMenu("Paste Before");
    ASSERT_EQ(count("Mailbox"), end + 2);
    const int copy = end; // in front of "End of initialisation"
    setHeaderWord(copy, kFrameNumber, 3);
    ASSERT_EQ(headerWordShown(copy, kFrameNumber), "0x0003");

    const fs::path file = dir.path() / "plant.cfg";
    saveAs(file);
    open(file, true);
    EXPECT_EQ(count("Mailbox"), end + 2);
    EXPECT_EQ(headerWordShown(0, kFrameNumber), "0x0001");
    EXPECT_EQ(headerWordShown(copy, kFrameNumber), "0x0003");
    const fs::path again = dir.path() / "again.cfg";
    saveAs(again);
    expectSameBytes(again, file);

    clickNode("Mailbox", copy);
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("Do you really want to delete", qel::mb::Yes);
        chooseFromNodeMenu("Delete");
    }
    ASSERT_EQ(count("Mailbox"), end + 1);
    const fs::path single = dir.path() / "single.cfg";
    saveAs(single);
    open(single, false);
    EXPECT_EQ(count("Mailbox"), end + 1);
    EXPECT_EQ(headerWordShown(0, kFrameNumber), "0x0001") << "the message copied stays";
}

// "End of initialisation" named "Finish init" in its editor is still the message that ends the
// initialisation: the Fieldbus device offers no new message and no paste after it, a copy of it
// pasted in front of another message is refused with a message saying why, and a message made to
// end it in front of the one that did is named before the saving, which Cancel leaves undone.
TEST_F(MailboxEditing, NoMessageIsPlacedAfterTheOneThatEndsTheInitialisation) {
    chooseModbusTcp();
    const int end = count("Mailbox") - 1;
    clickNode("Mailbox", end);
    chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit", [&](QWidget* w) {
        typeIntoBox(w->findChild<QLineEdit*>("txtName"), "Finish init");
        okByMenu(w);
    });
    ASSERT_EQ(nodeOfType("Mailbox", end)->text(0), "Finish init");
    clickNode("Mailbox", end);
    chooseFromNodeMenu("Copy");
    clickNode("Fieldbus");
    EXPECT_FALSE(offered("New Mailbox Message"));
    EXPECT_FALSE(offered("Paste"));

    clickNode("Mailbox", 2);
    QString refusal;
    driveModal(
        "",
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            refusal = box->text();
            screenshot(box, "mailbox-paste-after-the-end-refused.png");
            box->button(QMessageBox::Ok)->click();
        },
        [&] { chooseFromNodeMenu("Paste Before"); });
    EXPECT_TRUE(refusal.startsWith("Finish init ends the initialisation of the fieldbus module"))
        << refusal.toStdString();
    EXPECT_EQ(count("Mailbox"), end + 1) << "nothing pasted";

    const fs::path file = dir.path() / "ended.cfg";
    saveAs(file);
    const std::string saved = hosttest::readFile(file);
    // A new message in front of "Finish init", then made to end the initialisation itself.
    clickNode("Mailbox", end);
    chooseFromNodeMenu("Insert Mailbox Message", "frmMailboxEdit", [](QWidget* w) { okByMenu(w); });
    ASSERT_EQ(count("Mailbox"), end + 2);
    setHeaderWord(end, kCommand, 3);
    QString warning;
    driveModal(
        "",
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            warning = box->text();
            screenshot(box, "mailbox-after-the-end-named-before-saving.png");
            box->button(QMessageBox::Cancel)->click();
        },
        [&] { hosttest::choose(*main, main->mnuFile, main->mnuFilemnuSave); });
    EXPECT_TRUE(warning.contains("\nFinish init (mailbox message " + QString::number(end + 2) +
                                 "): it stands after Mailbox 1, which ends the initialisation"))
        << warning.toStdString();
    EXPECT_TRUE(hosttest::readFile(file) == saved) << "Cancel writes nothing";
}

// "Module initialisation" sends the configuration's I/O sizes, set by the user. A copy of it whose
// data the user typed as plain bytes (sizes beyond the memory in use), pasted after the message or
// in front of it, is still a copy after Save and Open: it keeps the bytes typed, the message it
// was copied from keeps sending the configuration's sizes, the configuration keeps the sizes the
// user set, and the file saved again is the same byte for byte.
class TypedCopy : public MailboxEditing, public ::testing::WithParamInterface<bool> {};

TEST_P(TypedCopy, KeepsItsBytesAndLeavesTheSizesAlone) {
    const bool inFront = GetParam();
    chooseModbusTcp();
    clickNode("Fieldbus");
    hosttest::expectNoModal([&] {
        goToRow("IO sizes");
        QTest::keyClicks(QApplication::focusWidget(), "U");
    });
    ASSERT_EQ(storedValue("IO sizes"), "2") << "User defined";
    clickNode("Fieldbus");
    typeIntoRow("IO Size In", "0x0001");
    typeIntoRow("IO Size Out", "0x0002");
    ASSERT_EQ(storedValue("IO Size In"), "1");
    ASSERT_EQ(storedValue("IO Size Out"), "2");

    clickNode("Mailbox", 1);
    chooseFromNodeMenu("Copy");
    clickNode("Mailbox", inFront ? 1 : 2);
    chooseFromNodeMenu("Paste Before");
    ASSERT_EQ(count("Mailbox"), 7);
    const int copy = inFront ? 1 : 2;
    const int copied = inFront ? 2 : 1;
    const std::string sent = "IO Size In, NA, IO Size Out, NA, 0x00, 0x01";
    ASSERT_EQ(dataShown(copy), sent);
    chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit", [&](QWidget* w) {
        typeIntoMessageRow(w, 0, "x20");
        typeIntoMessageRow(w, 1, "x00");
        typeIntoMessageRow(w, 2, "x04");
        typeIntoMessageRow(w, 3, "x00");
        clickMessageRow(w, 4);
        screenshot(w, "mailbox-copy-data-typed.png");
        okByMenu(w);
    });
    const std::string typed = "0x20, 0x00, 0x04, 0x00, 0x00, 0x01";
    ASSERT_EQ(dataShown(copy), typed);

    const fs::path file = dir.path() / "plant.cfg";
    saveAs(file);
    openKeepingDefinitions(file);
    EXPECT_EQ(dataShown(copied), sent);
    EXPECT_EQ(dataShown(copy), typed);
    EXPECT_EQ(storedValue("IO Size In"), "1");
    EXPECT_EQ(storedValue("IO Size Out"), "2");
    const fs::path again = dir.path() / "again.cfg";
    saveAs(again);
    expectSameBytes(again, file);
}

INSTANTIATE_TEST_SUITE_P(PastedAfterOrInFront, TypedCopy, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InFront" : "After"; });

// A Frame number changed in the message editor is a change of the configuration: opening
// another file asks first whether to save it, and Yes keeps it in the file. An editor left
// without a change leaves nothing to save.
TEST_F(MailboxEditing, AnEditInTheMessageEditorIsOfferedForSaving) {
    main->WarningOnUnsaved = true;
    main->PushHostSettings(false);
    chooseModbusTcp();
    const fs::path other = dir.path() / "other.cfg";
    const fs::path file = dir.path() / "plant.cfg";
    saveAs(other);
    saveAs(file);

    // Exit, and OK with nothing typed: Open asks nothing.
    ASSERT_EQ(headerWordShown(0, kFrameNumber), "0x0001");
    clickNode("Mailbox", 0);
    chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit",
                       [](QWidget* w) { okByMenu(w); });
    {
        qel::ExpectPrompts prompts;
        prompts.expect(qel::Prompt::Kind::OpenFile, "",
                       qel::PromptAnswer{qel::mb::OK, file.string(), true});
        hosttest::choose(*main, main->mnuFile, main->mnuFileOpen);
    }

    setHeaderWord(0, kFrameNumber, 7);
    {
        qel::ExpectPrompts prompts;
        // The mailbox definitions are a question of their own, answered No: the configuration
        // is asked about all the same.
        prompts.expectMessageStyled("", qel::mb::YesNoCancel | qel::mb::Question, qel::mb::No);
        prompts.expectMessage("The configuration has been changed.", qel::mb::Yes);
        prompts.expect(qel::Prompt::Kind::OpenFile, "",
                       qel::PromptAnswer{qel::mb::OK, other.string(), true});
        const hosttest::NameWindowConfirmer nameWindow;
        hosttest::choose(*main, main->mnuFile, main->mnuFileOpen);
    }
    ASSERT_EQ(main->FilePath, other.string());
    EXPECT_EQ(headerWordShown(0, kFrameNumber), "0x0001");
    {
        qel::ExpectPrompts prompts;
        prompts.expect(qel::Prompt::Kind::OpenFile, "",
                       qel::PromptAnswer{qel::mb::OK, file.string(), true});
        hosttest::choose(*main, main->mnuFile, main->mnuFileOpen);
    }
    ASSERT_EQ(main->FilePath, file.string());
    EXPECT_EQ(headerWordShown(0, kFrameNumber), "0x0007") << "the edit reached the file";
}

// A copy of "TCP/IP settings" with Frame number 2, saved, and made a definition of its own when
// the definitions are written at the next Open: the file opened by the program started anew comes
// back as that Open gave it, each message with its own record, with nothing to save, and the same
// again after Save and Open.
TEST_F(MailboxEditing, ACopyMadeADefinitionComesBackTheSameInANewSession) {
    chooseModbusTcp();
    clickNode("Mailbox", 2);
    chooseFromNodeMenu("Copy");
    clickNode("Mailbox", 3);
    chooseFromNodeMenu("Paste Before");
    ASSERT_EQ(count("Mailbox"), 7);
    const int copy = 3;
    setHeaderWord(copy, kFrameNumber, 2);
    const fs::path file = dir.path() / "plant.cfg";
    saveAs(file);
    open(file, true);
    const std::vector<std::string> opened = messagesShown();
    ASSERT_EQ(opened.size(), 7u);
    EXPECT_EQ(headerWordShown(copy, kFrameNumber), "0x0002");
    EXPECT_EQ(headerWordShown(copy - 1, kFrameNumber), "0x0001");

    restartWith(file);
    EXPECT_EQ(messagesShown(), opened);
    main->WarningOnUnsaved = true;
    main->PushHostSettings(false);
    const fs::path again = dir.path() / "again.cfg";
    {
        // Nothing to save: the question about the changes does not come.
        qel::ExpectPrompts prompts;
        prompts.expect(qel::Prompt::Kind::OpenFile, "",
                       qel::PromptAnswer{qel::mb::OK, file.string(), true});
        hosttest::choose(*main, main->mnuFile, main->mnuFileOpen);
    }
    saveAs(again);
    open(again, false);
    EXPECT_EQ(messagesShown(), opened);
    expectSameBytes(again, file);
}

// "No" to writing the changed mailbox definitions answers for one command only. While the command
// is then cancelled (at the question about the configuration, in the file dialog, or closing),
// nothing replaces the definitions, and every later Open, Exit and New asks about them again.
// Yes at New writes them, so the next configuration of the type reads the edit back.
TEST_F(MailboxEditing, NoToTheDefinitionsHoldsOnlyForTheCommandThatReplacesThem) {
    main->WarningOnUnsaved = true;
    main->PushHostSettings(false);
    chooseModbusTcp();
    const fs::path file = dir.path() / "plant.cfg";
    saveAs(file);
    setHeaderWord(0, kFrameNumber, 7);

    const char* const definitions = "The mailbox definitions";
    const char* const configuration = "The configuration has been changed.";
    {
        SCOPED_TRACE("File > Open, No, then Cancel at the configuration's question");
        qel::ExpectPrompts prompts;
        prompts.expectMessage(definitions, qel::mb::No);
        prompts.expectMessage(configuration, qel::mb::Cancel);
        hosttest::choose(*main, main->mnuFile, main->mnuFileOpen);
    }
    {
        SCOPED_TRACE("File > Open, No, No, then the file dialog cancelled");
        qel::ExpectPrompts prompts;
        prompts.expectMessage(definitions, qel::mb::No);
        prompts.expectMessage(configuration, qel::mb::No);
        prompts.expect(qel::Prompt::Kind::OpenFile, "",
                       qel::PromptAnswer{qel::mb::Cancel, "", false});
        hosttest::choose(*main, main->mnuFile, main->mnuFileOpen);
    }
    {
        SCOPED_TRACE("closing, No, then Cancel");
        qel::ExpectPrompts prompts;
        prompts.expectMessage(definitions, qel::mb::No);
        prompts.expectMessage(configuration, qel::mb::Cancel);
        EXPECT_FALSE(main->close());
    }
    EXPECT_EQ(headerWordShown(0, kFrameNumber), "0x0007") << "the edit is still there";
    {
        SCOPED_TRACE("File > New, Yes");
        qel::ExpectPrompts prompts;
        prompts.expectMessage(definitions, qel::mb::Yes);
        prompts.expectMessage(configuration, qel::mb::No);
        hosttest::expectNoModal([&] { hosttest::choose(*main, main->mnuFile, main->mnuFileNew); });
    }
    EXPECT_EQ(main->FilePath, "");
    activateMain();
    chooseModbusTcp();
    EXPECT_EQ(headerWordShown(0, kFrameNumber), "0x0007") << "the written definitions";
}

// Another fieldbus type reads its own definitions, so changed ones are asked about first; Cancel
// keeps the type, the edit and the changed mark as they were. After No the type change names the
// edited message it gives up, and OK lets it go on.
TEST_F(MailboxEditing, AnotherFieldbusTypeAsksAboutChangedDefinitionsFirst) {
    chooseModbusTcp();
    setHeaderWord(0, kFrameNumber, 7);
    const auto chooseType = [&](const char* key) {
        activateMain();
        clickNode("Fieldbus");
        goToRow("Fieldbus type");
        QTest::keyClicks(QApplication::focusWidget(), key);
    };
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The mailbox definitions", qel::mb::Cancel);
        chooseType("P");
    }
    EXPECT_EQ(storedValue("Fieldbus type"), "5");
    EXPECT_EQ(headerWordShown(0, kFrameNumber), "0x0007");
    {
        // Given up, the definitions leave the message as edited here: the type change gives it
        // up too, and says so.
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The mailbox definitions", qel::mb::No);
        prompts.expectMessage("\n\nStart of initialisation (mailbox message 1): changed in the "
                              "message editor\n\n",
                              qel::mb::OK);
        chooseType("P");
    }
    EXPECT_EQ(storedValue("Fieldbus type"), "1");
}

} // namespace
