// The command list as the plug-in library opens it: inserting a command into a node of a new
// configuration shows the real list, and the chosen command's transactions are inserted.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "common/FlexGrid.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PluginDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

namespace {

TEST(CommandListInPlugin, InsertingIntoANodeShowsTheRealList) {
    qel::test::IsolatedUserDirs dirs;
    qel::test::PluginFolder folder;
    qel::test::PluginDriver driver(folder.library());
    driver.start();
    int16_t device = qel::DevNewDocument;
    std::string path, language;
    driver.config = driver->Config(device, driver.options, path, language);
    ASSERT_TRUE(driver.config);
    driver.rekey();
    const auto count = [&] {
        return driver.config->select_nodes("//*[@Type='Transaction']").size();
    };
    const size_t before = count();

    int rows = 0;
    qel::test::driveModal(
        "frmCommands",
        [&](QWidget* w) {
            auto* list = w->findChild<QTreeWidget*>("List1");
            rows = list->topLevelItemCount();
            QTest::keyClick(list, Qt::Key_Escape);
        },
        [&] { return driver.nodeAction(17, driver.keyAt("//*[@Type='Node']")); });
    EXPECT_GT(rows, 0) << "the protocol's standard commands are listed";
    EXPECT_EQ(count(), before) << "cancelled: nothing inserted";

    qel::test::driveModal(
        "frmCommands",
        [&](QWidget* w) { QTest::keyClick(w->findChild<QTreeWidget*>("List1"), Qt::Key_Return); },
        [&] { return driver.nodeAction(17, driver.keyAt("//*[@Type='Node']")); });
    EXPECT_GT(count(), before) << "the chosen command's transactions are inserted";
}

// The command editor as the command list opens it for a new command, in the plug-in's manager
// of the command list.
class CommandEditorInPlugin : public ::testing::Test {
protected:
    CommandEditorInPlugin() : driver(folder.library()) {
        driver.start();
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver.config = driver->Config(device, driver.options, path, language);
        driver.rekey();
    }
    // New in the command list opened on the node; editor acts in the command editor.
    void newCommand(const std::function<void(QWidget*)>& editor) {
        qel::test::driveModal(
            "frmCommands",
            [&](QWidget* list) {
                rowsBefore = list->findChild<QTreeWidget*>("List1")->topLevelItemCount();
                qel::test::driveModal("frmCommandEditor", editor,
                                      [&] { list->findChild<QAction*>("mnuNew")->trigger(); });
                auto* rows = list->findChild<QTreeWidget*>("List1");
                rowsAfter = rows->topLevelItemCount();
                idsAfter.clear();
                for (int i = 0; i < rows->topLevelItemCount(); ++i)
                    idsAfter << rows->topLevelItem(i)->text(1);
                QTest::keyClick(list->findChild<QTreeWidget*>("List1"), Qt::Key_Escape);
            },
            [&] { return driver.nodeAction(17, driver.keyAt("//*[@Type='Node']")); });
    }
    // The focused widget of the active window: where the keyboard's keys go.
    static QWidget* focused(QWidget* window) {
        window->activateWindow();
        // The keyboard reaches a window only once it is active and has handed its focus on.
        EXPECT_TRUE(QTest::qWaitFor([window] {
            const QWidget* f = QApplication::focusWidget();
            return f != nullptr && f->window() == window;
        }));
        return QApplication::focusWidget();
    }
    static QLineEdit* nameCell(QWidget* editor) {
        return editor->findChild<QWidget*>("txtName_0")->findChild<QLineEdit*>();
    }
    static void screenshot(QWidget* w, const char* name) {
        EXPECT_TRUE(
            w->grab().save(QString::fromStdString((qel::test::artifactDir() / name).string())));
    }

    qel::test::IsolatedUserDirs dirs;
    qel::test::PluginFolder folder;
    qel::test::PluginDriver driver;
    int rowsBefore = 0;
    int rowsAfter = 0;
    QStringList idsAfter; // the ID column of the list once the editor has closed
};

// A key with Ctrl as the X11 keyboard sends it: the text is the control character.
void ctrlKey(QWidget* target, Qt::Key key) {
    QTest::sendKeyEvent(QTest::Click, target, key, QString(QChar(key - Qt::Key_A + 1)),
                        Qt::ControlModifier);
}

// A box clicked, its text selected with Ctrl+A and typed over.
void typeOver(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    ctrlKey(box, Qt::Key_A);
    QTest::keyClicks(box, text);
}

// File > OK of the command editor, chosen with the mouse.
void okByMenu(QWidget* editor) {
    auto* bar = editor->findChild<QMenuBar*>();
    auto* file = editor->findChild<QMenu*>("mnuFile");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::mouseClick(file, Qt::LeftButton, {},
                      file->actionGeometry(editor->findChild<QAction*>("mnuExit")).center());
}

TEST_F(CommandEditorInPlugin, TypingAtOnceReplacesTheFirstCellAndEditingKeysKeepTheirMeaning) {
    QString name;
    newCommand([&](QWidget* e) {
        QWidget* keys = focused(e);
        QLineEdit* cell = nameCell(e);
        EXPECT_EQ(keys, cell) << "the first name cell's editor has the focus, not "
                              << (keys ? keys->objectName().toStdString() : "none");
        const QString before = cell->text();
        QTest::keyClicks(keys, "Pump");
        EXPECT_EQ(cell->text(), "Pump") << "the typed name replaces the old one";
        ctrlKey(keys, Qt::Key_A);
        EXPECT_EQ(cell->selectedText(), "Pump");
        ctrlKey(keys, Qt::Key_C);
        QTest::keyClicks(keys, "X");
        ctrlKey(keys, Qt::Key_V);
        EXPECT_EQ(cell->text(), "XPump");
        ctrlKey(keys, Qt::Key_Z);
        ctrlKey(keys, Qt::Key_Z);
        EXPECT_EQ(cell->text(), "Pump");
        ctrlKey(keys, Qt::Key_A);
        ctrlKey(keys, Qt::Key_X);
        EXPECT_EQ(cell->text(), "");
        ctrlKey(keys, Qt::Key_V);
        QTest::keyClicks(keys, " 2");
        // Escape takes the cell's typing back and leaves the window open.
        QTest::sendKeyEvent(QTest::Click, keys, Qt::Key_Escape, QString(QChar(27)), Qt::NoModifier);
        EXPECT_TRUE(e->isVisible()) << "Escape in a cell does not close the editor";
        EXPECT_EQ(cell->text(), before);
        QTest::keyClicks(keys, "Pump 2");
        for (QChar c : cell->text())
            EXPECT_GE(c.unicode(), 32) << "no control character in " << cell->text().toStdString();
        screenshot(e, "command-editor-typed.png");
        name = cell->text();
        e->findChild<QAction*>("mnuExit")->trigger();
    });
    EXPECT_EQ(name, "Pump 2");
    EXPECT_EQ(rowsAfter, rowsBefore + 1);
}

TEST_F(CommandEditorInPlugin, OkRefusesAColumnWithoutObjectTypeAndNamesIt) {
    qel::ExpectPrompts prompts;
    prompts.expectMessage("has no object type");
    int added = 0;
    QString frame;
    newCommand([&](QWidget* e) {
        auto* grid = e->findChild<qel::FlexGrid*>("MSFlexGrid1_0");
        ASSERT_NE(grid, nullptr);
        frame = grid->text(0, 0);
        // An empty column goes in before the first column the user may change.
        QWidget* keys = focused(e);
        QAction* insert = e->findChild<QAction*>("mnuInsertColumn");
        while (!insert->isEnabled() && grid->col() < grid->Cols() - 1)
            QTest::keyClick(keys, Qt::Key_Right);
        ASSERT_TRUE(insert->isEnabled()) << "the template has a column the user may change";
        added = grid->col();
        const int columns = grid->Cols();
        QTest::keyClick(keys, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(grid->Cols(), columns + 1);
        e->findChild<QAction*>("mnuExit")->trigger();
        EXPECT_TRUE(e->isVisible()) << "OK refused: the editor stays open";
        EXPECT_EQ(grid->col(), added);
        EXPECT_EQ(grid->row(), 2) << "the empty kind cell is current";
        screenshot(e, "command-editor-no-kind.png");
        // Without the empty column the command is taken.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(grid->Cols(), columns);
        e->findChild<QAction*>("mnuExit")->trigger();
    });
    ASSERT_EQ(prompts.seen().size(), 1u);
    const std::string said = prompts.seen()[0].text;
    EXPECT_NE(said.find("Column " + std::to_string(added) + " of " + frame.toStdString()),
              std::string::npos)
        << said;
    EXPECT_EQ(rowsAfter, rowsBefore + 1);
}

// An ID typed that is no number, then File > OK with the keyboard still in the ID box: OK is
// refused with a message naming what was typed, and the window stays open with it to mend; the
// command is never stored with the ID the box held before.
TEST_F(CommandEditorInPlugin, OkRefusesAnIdThatIsNoNumberAndNamesIt) {
    qel::ExpectPrompts prompts;
    prompts.expectMessage("The command ID \"zz\" is no number.");
    newCommand([&](QWidget* e) {
        focused(e);
        auto* id = e->findChild<QLineEdit*>("txtCommandID");
        ASSERT_NE(id, nullptr);
        QTest::mouseClick(id, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), id);
        ctrlKey(id, Qt::Key_A);
        QTest::keyClicks(id, "zz");
        {
            const qel::ModalPrompts modal;
            okByMenu(e);
        }
        ASSERT_TRUE(e->isVisible()) << "OK refused: the editor stays open";
        EXPECT_EQ(id->text(), "zz") << "what was typed stays to be mended";
        EXPECT_EQ(QApplication::focusWidget(), id);
        screenshot(e, "command-editor-id-no-number.png");
        ctrlKey(id, Qt::Key_A);
        QTest::keyClicks(id, "0x2A");
        okByMenu(e);
    });
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(rowsAfter, rowsBefore + 1);
    EXPECT_TRUE(idsAfter.contains("0x2A")) << idsAfter.join(" ").toStdString();
}

// The ID box left with an ID that is no number, by Tab or by a click on the name box: refused at
// once with the message OK gives, the typed text staying in the box with the keyboard to mend it;
// never the ID the box held before put back without a word.
TEST_F(CommandEditorInPlugin, LeavingTheIdBoxWithAnIdThatIsNoNumberIsRefusedAndKeepsTheText) {
    const std::string said = "The command ID \"zz\" is no number.";
    struct Leaving {
        const char* how;
        std::function<void(QWidget*)> leave;
        QString mended; // the ID typed in its place
    };
    const std::vector<Leaving> leaves{
        {"Tab",
         [](QWidget* e) { QTest::keyClick(e->findChild<QLineEdit*>("txtCommandID"), Qt::Key_Tab); },
         "0x2B"},
        {"click on the name",
         [](QWidget* e) {
             QTest::mouseClick(e->findChild<QLineEdit*>("txtCommandName"), Qt::LeftButton);
         },
         "0x2C"}};
    for (const auto& [how, leave, mended] : leaves) {
        SCOPED_TRACE(how);
        qel::ExpectPrompts prompts;
        prompts.expectMessage(said);
        newCommand([&](QWidget* e) {
            focused(e);
            auto* id = e->findChild<QLineEdit*>("txtCommandID");
            typeOver(id, "zz");
            {
                const qel::ModalPrompts modal;
                leave(e);
                EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.seen().size() == 1; }))
                    << "leaving the box says the ID is no number";
            }
            EXPECT_EQ(id->text(), "zz") << "what was typed stays to be mended";
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == id; }))
                << "the keyboard is back in the ID box";
            screenshot(e, "command-editor-id-left.png");
            // Typing replaces the refused text.
            QTest::keyClicks(id, mended);
            QTest::keyClick(id, Qt::Key_Tab);
            EXPECT_EQ(id->text(), mended);
            okByMenu(e);
        });
        EXPECT_EQ(prompts.seen().size(), 1u);
        EXPECT_TRUE(idsAfter.contains(mended)) << idsAfter.join(" ").toStdString();
    }
}

// The names the tree shows for the node's transaction folders.
QStringList folderNames(const qel::test::PluginDriver& driver) {
    QStringList names;
    for (const auto& f : driver.config->select_nodes("//*[@Type='Transactions']"))
        names << QString::fromUtf8(f.node().attribute("Name").value());
    return names;
}

// A row of the command list chosen with the mouse, by the command's name.
void clickCommand(QWidget* list, const QString& name) {
    auto* rows = list->findChild<QTreeWidget*>("List1");
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        if (rows->topLevelItem(i)->text(2) == name) {
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                              rows->visualItemRect(rows->topLevelItem(i)).center());
            return;
        }
    }
    ADD_FAILURE() << "no command " << name.toStdString() << " in the list";
}

// A folder made from a user's command keeps its name when the command's ID is changed in the list
// and the list is quit: its transactions, which keep their ID, match the command no more, but
// neither it nor the numbered folder after it is renamed without a word.
TEST_F(CommandEditorInPlugin, ChangingACommandsIdRenamesNoFolderMadeFromIt) {
    const std::string node = driver.keyAt("//*[@Type='Node']");
    // The user's command "Pump", ID 0x41, inserted into the node.
    qel::test::driveModal(
        "frmCommands",
        [&](QWidget* list) {
            qel::test::driveModal(
                "frmCommandEditor",
                [&](QWidget* e) {
                    typeOver(e->findChild<QLineEdit*>("txtCommandName"), "Pump");
                    typeOver(e->findChild<QLineEdit*>("txtCommandID"), "0x41");
                    okByMenu(e);
                },
                [&] { list->findChild<QAction*>("mnuNew")->trigger(); });
            clickCommand(list, "Pump");
            QTest::keyClick(list->findChild<QTreeWidget*>("List1"), Qt::Key_Return);
        },
        [&] { return driver.nodeAction(17, node); });
    driver.rekey();
    // A folder that matches no command after it: the numbered one.
    driver.nodeAction(15, driver.keyAt("//*[@Type='Node']"));
    driver.rekey();
    const QStringList before = folderNames(driver);
    ASSERT_TRUE(before.contains("Pump")) << before.join(", ").toStdString();
    ASSERT_GE(before.size(), 2);
    const size_t transactions = driver.config->select_nodes("//*[@Type='Transaction']").size();

    // Insert Command Before... on the last folder: Pump edited to 0x44, OK, then Quit.
    QString shownAfterEdit;
    qel::test::driveModal(
        "frmCommands",
        [&](QWidget* list) {
            clickCommand(list, "Pump");
            qel::test::driveModal(
                "frmCommandEditor",
                [&](QWidget* e) {
                    typeOver(e->findChild<QLineEdit*>("txtCommandID"), "0x44");
                    okByMenu(e);
                },
                [&] { list->findChild<QAction*>("mnuEdit")->trigger(); });
            auto* rows = list->findChild<QTreeWidget*>("List1");
            for (int i = 0; i < rows->topLevelItemCount(); ++i) {
                if (rows->topLevelItem(i)->text(2) == "Pump")
                    shownAfterEdit = rows->topLevelItem(i)->text(1);
            }
            QTest::keyClick(rows, Qt::Key_Escape); // Quit
        },
        [&] { return driver.nodeAction(24, driver.keyAt("(//*[@Type='Transactions'])[last()]")); });
    ASSERT_EQ(shownAfterEdit, "0x44") << "the edit reached the list";
    EXPECT_EQ(folderNames(driver), before)
        << "after: " << folderNames(driver).join(", ").toStdString();
    EXPECT_EQ(driver.config->select_nodes("//*[@Type='Transaction']").size(), transactions);
}

// The names of the elements the command list's commands name, by where they stand: the node's
// transaction folders, then the Broadcaster's and the Error Handler's transactions.
struct CommandNames {
    QStringList folders;
    QStringList broadcaster;
    QStringList errorHandler;
    bool operator==(const CommandNames&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CommandNames& n) {
    return out << "folders [" << n.folders.join(", ").toStdString() << "] broadcaster ["
               << n.broadcaster.join(", ").toStdString() << "] error handler ["
               << n.errorHandler.join(", ").toStdString() << "]";
}

// A toolbar button of a window, clicked with the mouse.
void clickButton(QWidget* window, const char* name) {
    auto* bar = window->findChild<QToolBar*>("Toolbar1");
    auto* action = window->findChild<QAction*>(name);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(action, nullptr) << name;
    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
}

// File > OK of the command list, chosen with the mouse.
void okByListMenu(QWidget* list) {
    auto* bar = list->findChild<QMenuBar*>();
    auto* file = list->findChild<QMenu*>("mnuFile");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::mouseClick(file, Qt::LeftButton, {},
                      file->actionGeometry(list->findChild<QAction*>("mnuOK")).center());
}

// The command list's doors in the tree: the lists that the elements' insert commands open, where
// commands are made, inserted and edited with the mouse and the keys.
class CommandListDoors : public CommandEditorInPlugin {
public:
    static constexpr const char* kNodeXPath = "//*[@Type='Node']";
    static constexpr const char* kBroadcasterXPath = "//*[@Type='Broadcaster']";
    static constexpr const char* kErrorHandlerXPath = "//*[@Type='ErrorHandler']";

    // Where the keys go in the window.
    static QWidget* keyboard(QWidget* window) { return focused(window); }
    // The list that the action on the element opens, used by `use`; the tree's keys are made
    // again afterwards as the host makes them.
    void inList(int32_t action, const char* xpath, const std::function<void(QWidget*)>& use) {
        qel::test::driveModal("frmCommands", use,
                              [&] { return driver.nodeAction(action, driver.keyAt(xpath)); });
        driver.rekey();
    }
    // In the list that the action on the element opens: New, the name and ID typed (an empty ID
    // keeps the one proposed), the broadcast box ticked by a click; OK, then the new command
    // chosen and taken with Enter.
    void makeAndInsert(int32_t action, const char* xpath, const QString& name, const QString& id,
                       bool broadcast) {
        inList(action, xpath, [&](QWidget* list) {
            qel::test::driveModal(
                "frmCommandEditor",
                [&](QWidget* e) {
                    typeOver(e->findChild<QLineEdit*>("txtCommandName"), name);
                    if (!id.isEmpty())
                        typeOver(e->findChild<QLineEdit*>("txtCommandID"), id);
                    if (broadcast)
                        QTest::mouseClick(e->findChild<QCheckBox*>("chkBroadcasting"),
                                          Qt::LeftButton);
                    okByMenu(e);
                },
                [&] { clickButton(list, "New"); });
            clickCommand(list, name);
            QTest::keyClick(list->findChild<QTreeWidget*>("List1"), Qt::Key_Return);
        });
    }
    // In the list that the action on the element opens: the command's row clicked, Edit clicked,
    // `edit` done in the editor, OK by the menu; then the list quit with Escape.
    void editInList(int32_t action, const char* xpath, const QString& command,
                    const std::function<void(QWidget*)>& edit) {
        inList(action, xpath, [&](QWidget* list) {
            clickCommand(list, command);
            qel::test::driveModal(
                "frmCommandEditor",
                [&](QWidget* e) {
                    edit(e);
                    okByMenu(e);
                },
                [&] { clickButton(list, "Edit"); });
            screenshot(list, "command-list-after-edit.png");
            QTest::keyClick(list->findChild<QTreeWidget*>("List1"), Qt::Key_Escape);
        });
    }
    QStringList namesOf(const char* xpath) const {
        QStringList out;
        for (const auto& e : driver.config->select_nodes(xpath))
            out << QString::fromUtf8(e.node().attribute("Name").value());
        return out;
    }
};

// The configuration's elements named after commands, each with its door: a user's broadcast
// command "Pump" (ID 0x41) and one "Valve" (0x45) of the same frame in the node's folders beside a
// numbered folder, "Pump" in the Broadcaster, the Error Handler command "Pump fault" in the Error
// Handler; every command made and inserted in the lists.
class NamesAfterCommands : public CommandListDoors, public ::testing::WithParamInterface<size_t> {
public:
    void SetUp() override {
        driver.nodeAction(30, driver.keyAt("//*[@Type='Sub-network']"));
        makeAndInsert(17, kNodeXPath, "Pump", "0x41", true);
        makeAndInsert(17, kNodeXPath, "Valve", "0x45", true);
        driver.nodeAction(15, driver.keyAt(kNodeXPath));
        inList(17, kBroadcasterXPath, [](QWidget* list) {
            clickCommand(list, "Pump");
            okByListMenu(list);
        });
        makeAndInsert(36, kErrorHandlerXPath, "Pump fault", "", false);
    }
    CommandNames names() const {
        CommandNames n;
        n.folders = namesOf("//*[@Type='Node']/*[@Type='Transactions']");
        n.broadcaster = namesOf("//*[@Type='Broadcaster']/*[@Type='Transaction']");
        n.errorHandler = namesOf("//*[@Type='ErrorHandler']/*[@Type='Transaction']");
        return n;
    }
};

struct ListEdit {
    const char* name;
    std::function<void(NamesAfterCommands&)> edit;
    // The names afterwards from those before.
    std::function<CommandNames(CommandNames)> after;
};

// The ID box clicked, its text selected with Ctrl+A and typed over.
void typeId(QWidget* editor, const QString& id) {
    typeOver(editor->findChild<QLineEdit*>("txtCommandID"), id);
}

const std::vector<ListEdit>& listEdits() {
    static const std::vector<ListEdit> all = {
        {"IdChangedInTheNodesList",
         [](NamesAfterCommands& t) {
             t.editInList(17, CommandListDoors::kNodeXPath, "Pump",
                          [](QWidget* e) { typeId(e, "0x44"); });
         },
         [](CommandNames n) { return n; }},
        {"FrameChangedInTheBroadcastersList",
         [](NamesAfterCommands& t) {
             t.editInList(17, CommandListDoors::kBroadcasterXPath, "Pump", [](QWidget* e) {
                 // The query's data column, which the user may change, deleted by its keys.
                 QWidget* keys = CommandListDoors::keyboard(e);
                 auto* grid = e->findChild<qel::FlexGrid*>("MSFlexGrid1_0");
                 QAction* del = e->findChild<QAction*>("mnuDeleteColumn");
                 const int columns = grid->Cols();
                 for (int i = 0; i < columns && !del->isEnabled(); ++i) {
                     QTest::keyClick(keys, Qt::Key_Right);
                     keys = QApplication::focusWidget();
                 }
                 ASSERT_TRUE(del->isEnabled()) << "a column the user may delete";
                 QTest::keyClick(keys, Qt::Key_Delete, Qt::ShiftModifier);
                 ASSERT_EQ(grid->Cols(), columns - 1);
             });
         },
         [](CommandNames n) { return n; }},
        {"ErrorHandlerCommandDeletedInItsList",
         [](NamesAfterCommands& t) {
             t.inList(36, CommandListDoors::kErrorHandlerXPath, [](QWidget* list) {
                 auto* rows = list->findChild<QTreeWidget*>("List1");
                 const int before = rows->topLevelItemCount();
                 clickCommand(list, "Pump fault");
                 clickButton(list, "Delete");
                 EXPECT_EQ(rows->topLevelItemCount(), before - 1);
                 QTest::keyClick(rows, Qt::Key_Escape);
             });
         },
         [](CommandNames n) { return n; }},
        // Valve's folder matches Pump now: it keeps its name, with the command it matches behind.
        {"AnotherCommandsIdTaken",
         [](NamesAfterCommands& t) {
             t.editInList(17, CommandListDoors::kNodeXPath, "Pump",
                          [](QWidget* e) { typeId(e, "0x45"); });
         },
         [](CommandNames n) {
             n.folders.replace(n.folders.indexOf("Valve"), "Valve####(Pump)");
             return n;
         }},
        // A renamed command still stands for the same telegrams: what was named after it follows.
        {"CommandRenamed",
         [](NamesAfterCommands& t) {
             t.editInList(17, CommandListDoors::kNodeXPath, "Pump", [](QWidget* e) {
                 typeOver(e->findChild<QLineEdit*>("txtCommandName"), "Feed pump");
             });
         },
         [](CommandNames n) {
             n.folders.replace(n.folders.indexOf("Pump"), "Feed pump");
             n.broadcaster.replace(n.broadcaster.indexOf("Pump"), "Feed pump");
             return n;
         }},
    };
    return all;
}

// Whichever list of the tree edits the command list, and whatever it changes there, an element
// named after a command keeps its name (or follows the command's new name), and no numbered
// element is renumbered.
TEST_P(NamesAfterCommands, AnEditInTheListRenamesNothingNamedAfterACommand) {
    ASSERT_FALSE(HasFatalFailure());
    const CommandNames before = names();
    ASSERT_EQ(before.folders.size(), 3) << before;
    ASSERT_TRUE(before.folders.contains("Pump") && before.folders.contains("Valve")) << before;
    ASSERT_EQ(before.broadcaster, QStringList{"Pump"}) << before;
    ASSERT_EQ(before.errorHandler, QStringList{"Pump fault"}) << before;
    const size_t transactions = driver.config->select_nodes("//*[@Type='Transaction']").size();

    const ListEdit& edit = listEdits()[GetParam()];
    edit.edit(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(names(), edit.after(before)) << "before: " << before;
    EXPECT_EQ(driver.config->select_nodes("//*[@Type='Transaction']").size(), transactions);
}

INSTANTIATE_TEST_SUITE_P(Edits, NamesAfterCommands, ::testing::Range<size_t>(0, listEdits().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(listEdits()[info.param].name);
                         });

// With the transactions standing under the node (ASCII line), the one made from "Pump" keeps its
// name when the command's ID is changed in the node's list, showing the direction behind it as
// every transaction the user named there does.
TEST_F(CommandListDoors, AnIdChangedInTheListRenamesNoTransactionOfANodeInTheAsciiLine) {
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("replaces the whole configuration", qel::mb::OK);
        driver.config->select_node("//*[@Type='GWY']/Property[@Name='[Protocol]']")
            .node()
            .attribute("Value")
            .set_value("3");
        driver.nodeAction(-12, driver.keyAt("//*[@Type='GWY']"));
        driver.rekey();
    }
    const char* const transactions = "//*[@Type='Node']/*[@Type='Transaction']";
    // "Pump" made for the Out side, the side the gateway sends, by a click on its option.
    inList(17, kNodeXPath, [](QWidget* list) {
        qel::test::driveModal(
            "frmCommandEditor",
            [](QWidget* e) {
                typeOver(e->findChild<QLineEdit*>("txtCommandName"), "Pump");
                typeId(e, "0x41");
                QTest::mouseClick(e->findChild<QRadioButton*>("Option1_0"), Qt::LeftButton);
                okByMenu(e);
            },
            [&] { clickButton(list, "New"); });
        clickCommand(list, "Pump");
        QTest::keyClick(list->findChild<QTreeWidget*>("List1"), Qt::Key_Return);
    });
    driver.nodeAction(48, driver.keyAt(kNodeXPath)); // a transaction of the Out name, by hand
    driver.rekey();
    // The hand-made one is numbered after the line's Out name, "Send", counting the transactions
    // the system names on that side.
    ASSERT_EQ(namesOf(transactions), (QStringList{"Pump", "Send 2"}))
        << namesOf(transactions).join(", ").toStdString();

    editInList(17, kNodeXPath, "Pump", [](QWidget* e) { typeId(e, "0x44"); });
    // Pump's name is the user's now, so the system numbers one transaction on that side.
    EXPECT_EQ(namesOf(transactions), (QStringList{"Pump####(Send)", "Send 1"}))
        << namesOf(transactions).join(", ").toStdString();
}

} // namespace
