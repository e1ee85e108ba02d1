/*
 * Drives the command list dialog and the command editor it opens through simulated clicks and
 * keys, then checks the result both on screen and in the saved user command file. Each dialog test
 * takes the fixture's temporary folders and protocol layout, loads a command set, usually seeds
 * it, and runs select(), which shows the list modally and lets a lambda act on it. Inside that
 * lambda, inEditor() nests a second modal run for the editor. A further load() reads the file
 * again, so those assertions see what reached the disk and not what is in memory. Later fixtures
 * replace layout() to vary the size of the object that carries the command ID.
 */
#include "plugin/editors/commands/frmCommands.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "language/Parlance.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/commands/frmCommandEditor.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/COptReader.h"
#include "testing/FileSizeLimit.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

using namespace kiv;
namespace fs = std::filesystem;

namespace {

// Function is the second object and carries the command ID, which is why the tests read Value(2).
// Its ObjectType is the text the derived fixtures swap to get a narrower or wider ID. Payload
// belongs to the response, so in the query it appears as a dependent object.
const char* kOpt = "[FrameLayout]\n"
                   "CommandIDReference=1\n"
                   "InName=Response\n"
                   "OutName=Query\n"
                   "NumberOfObjects=3\n"
                   "[Address]\n"
                   "DisplayName=Slave address\n"
                   "ObjectType=0x10\n"
                   "Link=[SlaveAddress]\n"
                   "Master=Query\n"
                   "[Function]\n"
                   "DisplayName=Function code\n"
                   "ObjectType=0x111\n"
                   "[Payload]\n"
                   "DisplayName=Data\n"
                   "ObjectType=0x20\n"
                   "Master=response\n"
                   "Editmode=Unlocked\n";

// Binary mode keeps line ends as they are, so two results can be compared byte for byte. A file
// that cannot be opened gives an empty string, not an error.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds two objects, one fewer than the layout describes, with the given value in the second. A
// test can thus tell a frame seeded here from one the editor built out of the layout, which has
// three.
std::shared_ptr<CModbusTransaction> frame(double value) {
    auto t = std::make_shared<CModbusTransaction>();
    t->Add("Slave address", 16, false, "[SlaveAddress]", -1, 1, true);
    t->Add("Function code", 17, true, "", value, 0, false);
    return t;
}

// A protocol with its layout in a temporary product folder; the user's command file and the sort
// settings in temporary per-user folders.
class CommandListTest : public ::testing::Test {
protected:
    // Runs before each test body, so the layout is already in opt when load() hands it on. No
    // Proto.cmd is written here; the commands in these tests come from the user file or are added
    // in memory.
    void SetUp() override {
        fs::create_directories(dir.path() / "product" / "RS485");
        std::string text = layout();
        // The search resumes two characters on because the line feed has moved one place to the
        // right. With "a\nb" the match is at 1, the text becomes "a\r\nb" with the line feed at 2,
        // and the search goes on from 3; starting from 2 would find the same line feed for ever.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
            text.replace(at, 1, "\r\n");
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before Load opens it.
        std::ofstream(dir.path() / "proto.opt") << text;
        ASSERT_TRUE(opt.Load((dir.path() / "proto.opt").string()));
    }

    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect.
    virtual std::string layout() const { return kOpt; }

    // Returns a new object filled from disk on each call. That makes load()->Name(2) a check of
    // the saved file, even while a dialog is still open on another set.
    std::unique_ptr<CModbusCommands> load() {
        auto c = std::make_unique<CModbusCommands>();
        c->setProductBase(dir.path() / "product");
        c->Load(opt, (dir.path() / "product" / "RS485" / "Proto.cmd").string(), "RS485\\", "Proto");
        return c;
    }
    // Lies below the folder that the data member puts into XDG_DATA_HOME, so saving never touches
    // the real user's commands.
    fs::path userFile() const {
        return dir.path() / "data" / "qelconfig" / "RS485" / "ProtoUser.cmd";
    }

    // Saves user commands with these IDs, names "C<id>", types as given.
    void seed(CModbusCommands& c, std::initializer_list<std::pair<int32_t, int32_t>> idTypes) {
        // The query gets the ID as the value of its second object and the response gets -1. The
        // final 1 is what the editor later reports as InstanceUsed().
        for (const auto& [id, type] : idTypes)
            c.AddCustomCommand("C" + std::to_string(id), id, type, frame(id), frame(-1), 1);
        c.Save();
    }

    // Returns what SelectCommand returns: the 1-based position of the chosen command, or 0 if none
    // was chosen. The dialog is modal, so act has to end by closing it, with Return, Escape or the
    // close box. The type selects the mode: 0 for the normal list, -1 for broadcast, 2 for error
    // handlers.
    int32_t select(CModbusCommands& c, std::function<void(frmCommands&, QWidget*)> act,
                   int32_t type = 0, bool manager = false, pugi::xml_node options = {}) {
        frmCommands dialog;
        dialog_ = &dialog;
        return qel::test::driveModal(
            "frmCommands", [&](QWidget* w) { act(dialog, w); },
            [&] {
                // The last two texts are parallel lists split by \x01: None goes with 0 and
                // Timeout with 2. The length 12 is 4 + 1 + 7 characters. The second list is
                // written as two literals because "\x012" would be read as a single hex escape.
                return dialog.SelectCommand(c, {""}, {"", "[SlaveAddress]"}, 1, manager, type,
                                            std::string("None\x01Timeout", 12),
                                            "0\x01"
                                            "2",
                                            options);
            });
    }

    static QTreeWidget* list(QWidget* w) { return w->findChild<QTreeWidget*>("List1"); }
    // Reads the rows in the order shown, so comparing the result checks the sorting as well as the
    // contents. Column 0 is the lock, 1 the ID and 2 the name.
    static QStringList column(QWidget* w, int col) {
        QStringList out;
        for (int k = 0; k < list(w)->topLevelItemCount(); ++k)
            out << list(w)->topLevelItem(k)->text(col);
        return out;
    }
    // Looks the row up by its exact name and expects one match, so names must be unique in a test.
    // A failed ASSERT leaves only this helper; the calling test runs on with the old selection.
    static void selectRow(QWidget* w, const QString& name) {
        const auto found = list(w)->findItems(name, Qt::MatchExactly, 2);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list(w)->setCurrentItem(found.front());
    }
    // Clicks the widget the toolbar made for the action, so the press takes the same way as a
    // user's and does not call the action directly.
    static void clickButton(QWidget* w, const char* key) {
        auto* bar = w->findChild<QToolBar*>("Toolbar1");
        QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(key)), Qt::LeftButton);
    }
    static QAction* action(QWidget* w, const char* name) { return w->findChild<QAction*>(name); }
    // Runs `trigger`, which opens the command editor, and drives the editor with `act`.
    static void inEditor(std::function<void(frmCommandEditor&)> act,
                         std::function<void()> trigger) {
        // The trigger blocks until the editor closes, so act must close it, by mnuExit to accept
        // or mnuQuit to cancel. Once this returns, the list has already dealt with the outcome and
        // can be checked.
        qel::test::driveModal(
            "frmCommandEditor", [&](QWidget* w) { act(*qobject_cast<frmCommandEditor*>(w)); },
            [&] {
                // The 0 only gives driveModal a result to pass back, and nothing reads it;
                // select() uses the same route for its real result.
                trigger();
                return 0;
            });
    }
    // Selecting the whole text first makes the typed keys replace the old name instead of adding
    // to it.
    static void rename(frmCommandEditor& e, const QString& name) {
        auto* box = e.findChild<QLineEdit*>("txtCommandName");
        box->selectAll();
        QTest::keyClicks(box, name);
    }

    // Takes the focus explicitly because callers afterwards send Tab or Ctrl+Q to whichever widget
    // has it. The text may be hex or decimal: "0x200" and "255" are both used.
    static void typeId(frmCommandEditor& e, const QString& id) {
        auto* box = e.findChild<QLineEdit*>("txtCommandID");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, id);
    }
    // Accepts the editor through its menu with the mouse: open mnuFile, then click mnuExit in it.
    // When the ID is refused the editor stays open, so callers can go on using it.
    static void clickOk(frmCommandEditor& e) {
        auto* bar = e.findChild<QMenuBar*>();
        auto* file = e.findChild<QMenu*>("mnuFile");
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(file->menuAction()).center());
        // The popup must be on screen before its entry can be clicked at the position its geometry
        // gives.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
        QTest::mouseClick(file, Qt::LeftButton, {},
                          file->actionGeometry(e.findChild<QAction*>("mnuExit")).center());
    }

    // Must stay ahead of data and config, whose initialisers call dir.path(). Members are
    // destroyed in reverse order, so both environment settings end before the folder object does.
    qel::test::TempDir dir;
    qel::test::ScopedEnv data{"XDG_DATA_HOME", (dir.path() / "data").string()};
    qel::test::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    COptReader opt;
    frmCommands* dialog_ = nullptr;
};

// IDs 1, 2 and 4 leave 3 as the lowest gap, so the new command has ID 3 but stands fourth in the
// set. The two numbers differ on purpose: the dialog returns the position, and Name, Query and
// Response are indexed by it too.
TEST_F(CommandListTest, NewCommandIsWrittenToTheUserFileAndReadBack) {
    auto c = load();
    seed(*c, {{1, 0}, {2, 0}, {4, 0}});
    const int32_t chosen = select(*c, [&](frmCommands&, QWidget* w) {
        selectRow(w, "C2");
        inEditor(
            [](frmCommandEditor& e) {
                EXPECT_EQ(e.ID(), 3) << "the lowest free ID";
                EXPECT_EQ(e.DisplayName(), "New Command");
                EXPECT_EQ(e.InstanceUsed(), 1) << "copied from the selected command";
                rename(e, "Mine");
                // mnuExit accepts and closes the editor, whereas mnuQuit, used in other tests,
                // closes it and drops the changes.
                e.findChild<QAction*>("mnuExit")->trigger();
            },
            [&] { clickButton(w, "New"); });
        EXPECT_EQ(column(w, 2).size(), 4);
        EXPECT_EQ(list(w)->currentItem()->text(2), "Mine");
        QTest::keyClick(list(w), Qt::Key_Return); // OK on the new command
    });
    EXPECT_EQ(chosen, 4);
    auto reread = load();
    ASSERT_EQ(reread->Count(), 4);
    EXPECT_EQ(reread->Name(4), "Mine");
    EXPECT_EQ(reread->CommandID(4), 3);
    const auto q = reread->Query(4);
    // Three objects show that the frame was built from the layout; the selected C2 has only the
    // two that frame() adds.
    ASSERT_EQ(q->Count(), 3);
    EXPECT_EQ(q->Value(2), 3) << "the command-ID object holds the ID";
    EXPECT_EQ(q->Link(1), "[SlaveAddress]");
    // The template's response-owned object: both grids show it as a "Depend" pair.
    EXPECT_EQ(q->Master(3), 2);
    EXPECT_EQ(reread->Response(4)->Master(3), 2);
}

TEST_F(CommandListTest, EditSavesOnlyAcceptedChangesAndDeleteRemoves) {
    auto c = load();
    seed(*c, {{1, 0}, {2, 0}});
    const std::string before = readBytes(userFile());
    // The time is kept along with the bytes because rewriting the same content would leave the
    // bytes equal and still count as a save.
    const auto mtime = fs::last_write_time(userFile());
    select(*c, [&](frmCommands&, QWidget* w) {
        selectRow(w, "C2");
        // Ctrl+Enter edits; cancelling leaves the list and the file alone.
        inEditor(
            [](frmCommandEditor& e) {
                rename(e, "Changed");
                e.findChild<QAction*>("mnuQuit")->trigger();
            },
            [&] { QTest::keyClick(list(w), Qt::Key_Return, Qt::ControlModifier); });
        EXPECT_EQ(readBytes(userFile()), before);
        EXPECT_EQ(fs::last_write_time(userFile()), mtime);
        EXPECT_EQ(c->Name(2), "C2");

        selectRow(w, "C2");
        inEditor(
            [](frmCommandEditor& e) {
                rename(e, "Renamed");
                e.findChild<QAction*>("mnuExit")->trigger();
            },
            [&] { clickButton(w, "Edit"); });
        // Read while the list is still open: an accepted edit is written when the editor closes,
        // not when the list does.
        EXPECT_EQ(load()->Name(2), "Renamed");

        selectRow(w, "C1");
        clickButton(w, "Delete");
        EXPECT_EQ(column(w, 2), QStringList{"Renamed"});
        // No row is selected again first, so this also checks that deleting C1 moves the selection
        // to the row that is left.
        clickButton(w, "Delete");
        EXPECT_EQ(list(w)->topLevelItemCount(), 0);
        for (const char* name : {"mnuEdit", "mnuDelete", "mnuOK"})
            EXPECT_FALSE(action(w, name)->isEnabled()) << name;
        // Escape cancels the choice of a command but does not bring the deleted ones back, as the
        // empty file below shows.
        QTest::keyClick(list(w), Qt::Key_Escape);
    });
    EXPECT_EQ(load()->Count(), 0);
}

// A file that cannot be written is reported by the list itself; the dialog goes on with the list
// in memory and the old file stays as it was.
TEST_F(CommandListTest, FailedSaveKeepsTheFileAndListsTheCommandsInMemory) {
    auto c = load();
    seed(*c, {{1, 0}});
    // A second set over the file just seeded, this time with a text source. Only number 1058
    // yields a text, so the message expected below can come from no other number.
    auto texts = std::make_unique<CModbusCommands>(
        [](int32_t n) { return n == 1058 ? std::string("cannot save") : std::string(); });
    texts->setProductBase(dir.path() / "product");
    texts->Load(opt, (dir.path() / "product" / "RS485" / "Proto.cmd").string(), "RS485\\", "Proto");
    // Read before the limit applies. The limit leaves 16 bytes beyond the old size, too little for
    // a second command.
    const std::string before = readBytes(userFile());
    {
        // The new file is longer than the old one: writing it fails as on a full disk.
        const qel::test::FileSizeLimit limit(before.size() + 16);
        qel::ExpectPrompts prompts;
        prompts.expectMessage("cannot save");
        select(*texts, [&](frmCommands&, QWidget* w) {
            inEditor([](frmCommandEditor& e) { e.findChild<QAction*>("mnuExit")->trigger(); },
                     [&] { clickButton(w, "New"); });
            // 0x02 is the new command, listed although its save failed.
            EXPECT_EQ(column(w, 1), (QStringList{"0x01", "0x02"}));
            QTest::keyClick(list(w), Qt::Key_Escape);
        });
    }
    EXPECT_EQ(readBytes(userFile()), before);
}

// One command of each kind: C1 is normal, C2 a broadcast, C3 and C4 error handlers. Type -1 lists
// the first two but lets only C2 be chosen; type 2 lists the last two.
TEST_F(CommandListTest, BroadcastAndErrorHandlerModesFilterTheList) {
    auto c = load();
    seed(*c, {{1, 0}, {2, -1}, {3, 2}, {4, 3}});
    const int32_t broadcast = select(
        *c,
        [&](frmCommands&, QWidget* w) {
            EXPECT_EQ(column(w, 2), (QStringList{"C1", "C2"}));
            const QTreeWidgetItem* normal = list(w)->findItems("C1", Qt::MatchExactly, 2).front();
            EXPECT_NE(normal->foreground(2).color(), list(w)->palette().color(QPalette::Text))
                << "a normal command is grey in broadcast mode";
            selectRow(w, "C1");
            QTest::keyClick(list(w), Qt::Key_Return);
            EXPECT_TRUE(w->isVisible()) << "a normal command is no broadcast";
            selectRow(w, "C2");
            QTest::keyClick(list(w), Qt::Key_Return);
        },
        -1);
    // The result is the position in the whole command set, not the row in a filtered list.
    EXPECT_EQ(broadcast, 2);

    select(
        *c,
        [&](frmCommands&, QWidget* w) {
            EXPECT_EQ(column(w, 2), (QStringList{"C3", "C4"}));
            EXPECT_EQ(w->windowTitle(), "Error Handler Commands");
            selectRow(w, "C3");
            inEditor(
                [](frmCommandEditor& e) {
                    EXPECT_EQ(e.GetTypeOfCommand(), 2) << "the kind asked for";
                    EXPECT_EQ(e.InstanceUsed(), 1);
                    EXPECT_FALSE(e.findChild<QWidget*>("fraDirection")->isVisible())
                        << "error handlers have no direction";
                    // Only C3 and C4 are listed, yet 1 and 2 count as taken: the free ID is sought
                    // over the whole set, so 1 to 4 are used and 5 is next.
                    EXPECT_EQ(e.ID(), 5);
                    e.findChild<QAction*>("mnuQuit")->trigger();
                },
                [&] { action(w, "mnuNew")->trigger(); });
            QTest::keyClick(list(w), Qt::Key_Escape);
        },
        2);
}

TEST_F(CommandListTest, StandardCommandsAreLockedAndForbiddenUserCommandsHidden) {
    auto c = load();
    seed(*c, {{1, 0}, {2, 0}});
    // Makes C1 a standard command, which is locked, and leaves C2 as a user command, which the
    // option below hides.
    c->NumberOfStandardCommands = 1;
    // The node passed to select() is only a handle into this document, so the document has to live
    // until the dialog has closed.
    pugi::xml_document options;
    auto e = options.append_child("Options").append_child("Property");
    e.append_attribute("Name") = "[UserCommands]";
    e.append_child("Default").text() = "0";
    const int32_t manager = select(
        *c,
        [&](frmCommands&, QWidget* w) {
            EXPECT_EQ(column(w, 2), QStringList{"C1"});
            EXPECT_FALSE(action(w, "mnuNew")->isEnabled());
            EXPECT_FALSE(action(w, "mnuDelete")->isEnabled());
            EXPECT_FALSE(action(w, "mnuOK")->isVisible()) << "manager mode";
            inEditor(
                [](frmCommandEditor& ed) {
                    EXPECT_FALSE(ed.findChild<QAction*>("mnuExit")->isEnabled()) << "read-only";
                    ed.findChild<QAction*>("mnuQuit")->trigger();
                },
                [&] {
                    // visualItemRect gives viewport coordinates and the viewport receives the
                    // mouse events, so the clicks go there and not to the list widget itself.
                    const QPoint at = list(w)->visualItemRect(list(w)->topLevelItem(0)).center();
                    QTest::mousePress(list(w)->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseRelease(list(w)->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(list(w)->viewport(), Qt::LeftButton, {}, at);
                });
            QTest::keyClick(list(w), Qt::Key_Return);
        },
        0, true, options.document_element());
    EXPECT_EQ(manager, 0) << "manager mode never chooses";
}

TEST_F(CommandListTest, SortChoiceSurvivesAReopen) {
    auto c = load();
    seed(*c, {{2, 0}, {1, 0}, {3, 0}});
    // Gives names that run against the IDs: c has 1, b has 2, a has 3. Sorting by ID and by name
    // in the same direction therefore gives opposite rows. Nothing is saved; both dialogs below
    // work on the same object in memory.
    c->ReplaceCustomCommand(1, "b", 2, 0, frame(2), frame(-1), 1);
    c->ReplaceCustomCommand(2, "c", 1, 0, frame(1), frame(-1), 1);
    c->ReplaceCustomCommand(3, "a", 3, 0, frame(3), frame(-1), 1);
    select(*c, [&](frmCommands&, QWidget* w) {
        EXPECT_EQ(column(w, 1), (QStringList{"0x01", "0x02", "0x03"})) << "first use: by ID";
        QHeaderView* header = list(w)->header();
        // Clicks 5 pixels inside the left edge of the section, half way down the header. The
        // viewport position also allows for horizontal scrolling.
        const auto click = [&](int section) {
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
        };
        click(2);
        EXPECT_EQ(column(w, 2), (QStringList{"c", "b", "a"})) << "the order flips: descending";
        click(2);
        EXPECT_EQ(column(w, 2), (QStringList{"a", "b", "c"}));
        click(0);
        EXPECT_EQ(column(w, 2), (QStringList{"a", "b", "c"})) << "the lock column does not sort";
        // Leaves the order descending, which is not the first-use state, so the reopened dialog
        // can only show it if it was stored.
        click(2);
        w->close(); // the close box cancels
    });
    // select() creates a new dialog, so key and order must come from the stored settings. The rows
    // c, b, a would also result from ascending IDs; the key and order checks tell the two cases
    // apart.
    const int32_t chosen = select(*c, [&](frmCommands& d, QWidget* w) {
        EXPECT_EQ(d.sortKey(), 2);
        EXPECT_EQ(d.sortOrder(), 1);
        EXPECT_EQ(column(w, 2), (QStringList{"c", "b", "a"}));
        w->grab().save(
            QString::fromStdString((qel::test::artifactDir() / "command-list.png").string()));
        QTest::keyClick(list(w), Qt::Key_Escape);
    });
    EXPECT_EQ(chosen, 0);
}

TEST_F(CommandListTest, FileTextsAreShownAsPlainText) {
    auto c = load();
    // Holds tags, an entity, two control characters and a tab, so a place that renders rich text
    // or strips characters would show something other than the stored name.
    const std::string markup = "<b>bold</b> &amp; \x01\x7F tab\there";
    // Longer than the 32767 characters a QLineEdit accepts by default; a box left at that limit
    // would cut the name and the unchanged OK below would store the short one.
    const std::string huge(65536, 'N');
    c->AddCustomCommand(markup, 1, 0, frame(1), frame(-1), 1);
    c->AddCustomCommand(huge, 2, 0, frame(2), frame(-1), 1);
    c->Save();
    auto reread = load();
    // Settles that the file itself keeps the name before the dialogs are checked, so a later
    // mismatch points to the windows.
    ASSERT_EQ(reread->Name(1), markup);
    select(*reread, [&](frmCommands&, QWidget* w) {
        EXPECT_EQ(column(w, 2),
                  (QStringList{QString::fromStdString(markup), QString::fromStdString(huge)}));
        selectRow(w, QString::fromStdString(markup));
        inEditor(
            [&](frmCommandEditor& e) {
                EXPECT_EQ(e.DisplayName().toStdString(), markup);
                e.findChild<QAction*>("mnuQuit")->trigger();
            },
            [&] { clickButton(w, "Edit"); });
        // Accepting the long name unchanged stores it whole.
        selectRow(w, QString::fromStdString(huge));
        inEditor(
            [&](frmCommandEditor& e) {
                EXPECT_EQ(e.DisplayName().size(), 65536);
                e.findChild<QAction*>("mnuExit")->trigger();
            },
            [&] { clickButton(w, "Edit"); });
        QTest::keyClick(list(w), Qt::Key_Escape);
    });
    EXPECT_EQ(load()->Name(2), huge);
}

// The cases cover an empty set (1), a gap (3), no gap (6), IDs out of order (2), and zero and
// negative IDs, which do not count because the search starts at 1.
TEST(FirstFreeCommandIDTest, LowestUnusedNumber) {
    const struct {
        std::vector<int32_t> ids;
        int32_t expected;
    } cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{1, 2, 3, 4, 5}, 6}, {{5, 3, 1}, 2}, {{-1, 0, 2}, 1}};
    for (const auto& c : cases) {
        // A new set for each case, never loaded or saved, so the IDs of one case cannot take
        // numbers from the next.
        CModbusCommands commands;
        for (int32_t id : c.ids)
            commands.AddCustomCommand("x", id, 0, frame(id), frame(-1), 1);
        EXPECT_EQ(FirstFreeCommandID(commands), c.expected);
    }
}

} // namespace

namespace {

// The windows take their texts by number from the language control: a language whose texts are
// marked shows the marks, in the error-handler wording where that applies.
TEST_F(CommandListTest, TextsComeFromTheLanguageByNumber) {
    const fs::path langDir = dir.path() / "lang";
    fs::create_directories(langDir);
    std::string text = readBytes(qel::test::binDir() / "lang" / "KIVVRNConfig_English.lng");
    // Replaces each text up to the carriage return: "\n1040=Name\r" becomes "\n1040=T1040\r". The
    // leading line feed in the search text ties the number to the start of a line, so it cannot
    // match the tail of a longer number.
    for (int n : {1040, 1069, 1122, 1140, 1141, 1143, 1146, 1147}) {
        const std::string head = "\n" + std::to_string(n) + "=";
        const size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos) << n;
        const size_t end = text.find('\r', at + 1);
        text.replace(at + head.size(), end - at - head.size(), "T" + std::to_string(n));
    }
    std::ofstream(langDir / "KIVVRNConfig_English.lng", std::ios::binary) << text;
    qel::Parlance language;
    language.setAppID(qel::kPluginAppID);
    language.setPath(langDir.string());
    language.setLCID(0);
    setFormRelabel([&language](QWidget* form) { language.LoadResStrings(form); });
    // The hook set above refers to the local language object. Declared after it, this guard is
    // destroyed first and clears the hook while the object still exists, also when an ASSERT ends
    // the test early.
    struct Reset {
        ~Reset() { setFormRelabel({}); }
    } reset;

    auto c = load();
    seed(*c, {{1, 0}, {2, 2}});
    select(*c, [&](frmCommands&, QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "T1069");
        EXPECT_EQ(list(w)->headerItem()->text(2), "T1040");
        QTest::keyClick(list(w), Qt::Key_Escape);
    });
    // The same windows with type 2 take other numbers: the title changes from 1069 to 1140 and the
    // name column from 1040 to 1141.
    select(
        *c,
        [&](frmCommands&, QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "T1140");
            EXPECT_EQ(list(w)->headerItem()->text(2), "T1141");
            EXPECT_EQ(action(w, "mnuNew")->text(), "T1143");
            inEditor(
                [](frmCommandEditor& e) {
                    EXPECT_EQ(e.windowTitle(), "T1146");
                    EXPECT_EQ(e.findChild<QLabel*>("Label1")->text(), "T1147");
                    EXPECT_EQ(e.DisplayName(), "T1122");
                    e.findChild<QAction*>("mnuQuit")->trigger();
                },
                [&] { clickButton(w, "New"); });
            QTest::keyClick(list(w), Qt::Key_Escape);
        },
        2);
}

} // namespace

namespace {

// The protocol's function code, which carries the command ID, is one byte.
class ByteIdCommandListTest : public CommandListTest {
protected:
    // Swaps the word-sized type for the byte-sized one. If the searched text were no longer in
    // kOpt, find would return npos and replace would throw, so the test could not run on the wrong
    // size unnoticed.
    std::string layout() const override {
        std::string text = kOpt;
        const std::string word = "ObjectType=0x111";
        text.replace(text.find(word), word.size(), "ObjectType=0x110");
        return text;
    }
};

// An ID the function code cannot carry is refused and never reaches the command file; the
// largest one it can carry is stored, listed and read back exactly.
TEST_F(ByteIdCommandListTest, OnlyAnIdTheFunctionCodeCarriesIsStored) {
    auto c = load();
    seed(*c, {{1, 0}});
    const std::string before = readBytes(userFile());
    select(*c, [&](frmCommands&, QWidget* w) {
        inEditor(
            [&](frmCommandEditor& e) {
                rename(e, "Too big");
                // 0x200 is 512, above the 255 that one byte can hold.
                typeId(e, "0x200");
                {
                    qel::ExpectPrompts prompts;
                    prompts.expectMessageStyled("", qel::mb::OKOnly | qel::mb::Exclamation,
                                                qel::mb::OK);
                    const qel::ModalPrompts modal;
                    clickOk(e);
                }
                // A refusal leaves the editor open with the typed ID still in the box, so the user
                // can correct it. Ctrl+Q then cancels.
                ASSERT_TRUE(e.isVisible());
                EXPECT_EQ(e.findChild<QLineEdit*>("txtCommandID")->text(), "0x200");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
            },
            [&] { clickButton(w, "New"); });
        EXPECT_EQ(column(w, 2), QStringList{"C1"});
        EXPECT_EQ(readBytes(userFile()), before);

        inEditor(
            [&](frmCommandEditor& e) {
                rename(e, "Largest");
                typeId(e, "255");
                qel::ExpectPrompts none;
                clickOk(e);
            },
            [&] { clickButton(w, "New"); });
        EXPECT_EQ(column(w, 1), (QStringList{"0x01", "0xFF"}));
        QTest::keyClick(list(w), Qt::Key_Escape);
    });
    auto reread = load();
    ASSERT_EQ(reread->Count(), 2);
    EXPECT_EQ(reread->Name(2), "Largest");
    EXPECT_EQ(reread->CommandID(2), 255);
    EXPECT_EQ(reread->Query(2)->Value(2), 255);
    // The ID is written to both frames. In seeded commands the response holds -1, so 255 here can
    // only come from the editor.
    EXPECT_EQ(reread->Response(2)->Value(2), 255);
}

// An ID wider than a byte is listed whole, and the list keeps the order of the numbers.
TEST_F(CommandListTest, AWordIdIsListedWhole) {
    auto c = load();
    seed(*c, {{0xFF, 0}, {1, 0}});
    select(*c, [&](frmCommands&, QWidget* w) {
        EXPECT_EQ(column(w, 1), (QStringList{"0x01", "0xFF"}));
        inEditor(
            [&](frmCommandEditor& e) {
                rename(e, "Wide");
                typeId(e, "0x200");
                qel::ExpectPrompts none;
                clickOk(e);
            },
            [&] { clickButton(w, "New"); });
        // The padding follows the largest ID in the list: two digits were enough up to 0xFF, and
        // adding 0x200 widens the older rows to four as well.
        EXPECT_EQ(column(w, 1), (QStringList{"0x0001", "0x00FF", "0x0200"}));
        QTest::keyClick(list(w), Qt::Key_Escape);
    });
    EXPECT_EQ(load()->CommandID(3), 0x200);
}

} // namespace

namespace {

// How IDs are shown for a function code of each size: the ID box keeps the digits typed without
// leading zeros, while the list and the refusal of an ID too large for the function code pad
// alike, so "0x07" in the list never stands beside "0x0 to 0xFF" in a message.
struct IdShown {
    // Also becomes the suffix of the test name, so it has to be unique and made of characters that
    // GoogleTest allows there.
    const char* name;
    const char* functionCode; // the layout's ObjectType of the object carrying the ID
    const char* tooLarge;     // nullptr: every 32-bit ID fits
    const char* refusal;      // the limits the refusal names
    const char* typed;        // an ID that fits
    const char* box;          // the ID box once the focus has left it
    QStringList listed;       // beside a command with ID 0x10, in the order of the numbers
    uint32_t stored;
};

const std::vector<IdShown>& idShownCases() {
    // A function-local static is built on the first call, so it is ready even if test registration
    // asks for its size during static initialisation. The Byte row types 0x007, which the box
    // shows as 0x7 and the list as 0x07; the DWord row types decimal 74565, which is 0x12345.
    static const std::vector<IdShown> cases = {
        {"Byte", "0x110", "0x1FF", "0x00-0xFF", "0x007", "0x7", {"0x07", "0x10"}, 7},
        {"Word",
         "0x111",
         "0x10000",
         "0x0000-0xFFFF",
         "0x01FF",
         "0x1FF",
         {"0x0010", "0x01FF"},
         0x1FF},
        {"DWord", "0x112", nullptr, "", "74565", "0x12345", {"0x00000010", "0x00012345"}, 0x12345},
    };
    return cases;
}

// The parameter is an index into idShownCases(), so shown() and layout() read the same row of the
// table.
class IdShownTest : public CommandListTest, public ::testing::WithParamInterface<size_t> {
protected:
    const IdShown& shown() const { return idShownCases()[GetParam()]; }
    std::string layout() const override {
        std::string text = kOpt;
        const std::string word = "ObjectType=0x111";
        text.replace(text.find(word), word.size(),
                     std::string("ObjectType=") + idShownCases()[GetParam()].functionCode);
        return text;
    }
};

TEST_P(IdShownTest, TheListAndTheRefusalPadIdsAlike) {
    // Text 1310 is given with its placeholders so that the finished message shows what was filled
    // in. For the Byte row it reads "ID 0x1FF outside 0x00-0xFF of 2/Query", where 2 is the object
    // holding the ID and Query the OutName of the layout.
    setFormLanguage(
        this, [](QWidget*) {},
        [](int32_t n) -> std::string {
            return n == 1310 ? "ID XXXX outside LLLL-HHHH of ZZZZ/YYYY" : "T" + std::to_string(n);
        });
    // Releases the texts under the same owner they were set with, and does so on an early return
    // from an ASSERT too.
    struct Release {
        const void* owner;
        ~Release() { releaseFormLanguage(owner); }
    } release{this};

    const IdShown& c = shown();
    auto commands = load();
    seed(*commands, {{0x10, 0}});
    select(*commands, [&](frmCommands&, QWidget* w) {
        inEditor(
            [&](frmCommandEditor& e) {
                rename(e, "Mine");
                // The DWord row has no ID that is too large and skips the refusal, going straight
                // to the ID that fits.
                if (c.tooLarge != nullptr) {
                    typeId(e, c.tooLarge);
                    qel::ExpectPrompts prompts;
                    prompts.expectMessage(std::string("ID ") + c.tooLarge + " outside " +
                                          c.refusal + " of 2/Query");
                    const qel::ModalPrompts modal;
                    clickOk(e);
                }
                ASSERT_TRUE(e.isVisible());
                typeId(e, c.typed);
                // The box tidies its text only when it loses the focus, so Tab has to come before
                // the check: 0x01FF then reads 0x1FF.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(e.findChild<QLineEdit*>("txtCommandID")->text(), c.box);
                qel::ExpectPrompts none;
                clickOk(e);
            },
            [&] { clickButton(w, "New"); });
        EXPECT_EQ(column(w, 1), c.listed);
        QTest::keyClick(list(w), Qt::Key_Escape);
    });
    // The seeded 0x10 is the first command and the new one the second. The cast matches the
    // unsigned type of the stored field.
    EXPECT_EQ(static_cast<uint32_t>(load()->CommandID(2)), c.stored);
}

INSTANTIATE_TEST_SUITE_P(FunctionCodes, IdShownTest,
                         ::testing::Range<size_t>(0, idShownCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(idShownCases()[info.param].name);
                         });

} // namespace
