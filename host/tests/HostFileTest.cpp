// The file commands as the user meets them in the main window, chosen with the mouse from its
// menus: a save that does not happen stops the command that asked for it, Save As gives a name
// typed without extension the configuration files' one, Open lists every file, caption and band
// name the file the configuration was last written to, opening the Ports or the node menu
// commits a pending grid edit first, a file that holds no configuration is reported once, node
// files get their extension and are refused without their node's slave address, a recent file
// that is gone leaves the list, a failed save says once which file and why, the file dialogs
// open where the user last chose a file, and a row of the Ports menu chooses the port it shows.
#include "ConfigurationFile.h"
#include "MainWindowDriving.h"
#include "ScriptedPlugIn.h"
#include "StepsWhileWaiting.h"
#include "TreeText.h"

#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "platform/Settings.h"
#include "testing/FileSizeLimit.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

using hosttest::choose;
using hosttest::expectErrorBox;
using hosttest::readFile;
using hosttest::ScriptedHost;
using hosttest::writeFile;
using PK = qel::Prompt::Kind;
namespace fs = std::filesystem;

namespace {

void screenshot(QWidget& w, const std::string& name) {
    w.grab().save(QString::fromStdString((qel::test::artifactDir() / name).string()));
}

// A main window with a scripted plug-in, labelled in English and shown.
struct ShownHost : ScriptedHost {
    explicit ShownHost(const std::string& options = "<Options><FileType>cfg</FileType>"
                                                    "<FileTypeName>Configurations</FileTypeName>"
                                                    "</Options>")
        : ScriptedHost(options) {
        main.language().setLCID(0x409);
        main.language().LoadResStrings(&main);
        main.resize(760, 420);
        main.show();
        QApplication::setActiveWindow(&main);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    std::string caption() const { return main.windowTitle().toStdString(); }
};

} // namespace

// ---- a save asked for that does not happen --------------------------------------------------

TEST(SaveAskedFor, ASaveThatDoesNotHappenStopsTheCommandThatAskedForIt) {
    enum class Save { Refused, Failed, Cancelled };
    enum class Command { New, Open, Recent, Exit };
    const struct {
        Command command;
        const char* name;
        int32_t announce;
    } commands[] = {{Command::New, "New", -1},
                    {Command::Open, "Open", -2},
                    {Command::Recent, "recent file", -2},
                    {Command::Exit, "Exit", -7}};
    const struct {
        Save save;
        const char* name;
    } saves[] = {{Save::Refused, "refused by the plug-in"},
                 {Save::Failed, "failed to write"},
                 {Save::Cancelled, "cancelled in the file dialog"}};
    qel::test::TempDir dir;
    const fs::path other = dir.path() / "other.cfg";
    writeFile(other, "<Configuration/>");
    // Not a folder: nothing can be written into it, not even by the administrator.
    const fs::path locked = dir.path() / "locked";
    writeFile(locked, "");

    for (const auto& c : commands) {
        for (const auto& s : saves) {
            SCOPED_TRACE(std::string(c.name) + ", save " + s.name);
            ShownHost h;
            h.plugIn->get = [](int16_t&, const std::string&) {
                return hosttest::parseXml("<Configuration Name=\"Other\"/>");
            };
            switch (s.save) {
            case Save::Refused:
                h.main.FilePath = (dir.path() / "plant.cfg").string();
                h.plugIn->set = [](int16_t& device, const std::string&, const qel::XmlDocument&) {
                    device = qel::DevCancel;
                };
                break;
            case Save::Failed:
                h.main.FilePath = (locked / "plant.cfg").string();
                h.plugIn->set = [](int16_t&, const std::string& path, const qel::XmlDocument&) {
                    qel::saveFile(path, "<Configuration/>");
                };
                break;
            case Save::Cancelled:
                h.main.FilePath.clear();
                break;
            }
            h.main.SetCaption(h.main.FilePath.empty());
            h.main.AddRecentFile(other.string());
            h.plugIn->keys[c.announce] = {"Save"};
            h.plugIn->keys[-19] = {""};
            const std::string caption = h.caption();
            const std::string path = h.main.FilePath;
            const qel::XmlDocument config = h.main.ConfigDoc;

            auto run = [&] {
                switch (c.command) {
                case Command::New:
                    choose(h.main, h.main.mnuFile, h.main.mnuFileNew);
                    break;
                case Command::Open:
                    choose(h.main, h.main.mnuFile, h.main.mnuFileOpen);
                    break;
                case Command::Recent:
                    choose(h.main, h.main.mnuFile, h.main.mnuFileMRU[0]);
                    break;
                case Command::Exit:
                    choose(h.main, h.main.mnuFile, h.main.mnuFilemnuExit);
                    break;
                }
            };
            {
                // Any dialog of the command itself (the Open dialog) is a failure here.
                qel::ExpectPrompts prompts;
                if (s.save == Save::Cancelled)
                    prompts.expect(PK::SaveFile, "", qel::PromptAnswer{qel::mb::OK, {}, false});
                if (s.save == Save::Failed)
                    EXPECT_THAT(expectErrorBox(run), ::testing::Not(::testing::IsEmpty()));
                else
                    run();
            }
            const std::vector<std::string> calls = h.plugIn->take();
            for (const std::string& call : calls)
                EXPECT_THAT(call, ::testing::Not(::testing::StartsWith("Get")))
                    << "no configuration replaces the unsaved one";
            EXPECT_TRUE(h.main.isVisible()) << "the window stays open";
            EXPECT_EQ(h.main.ConfigDoc, config);
            EXPECT_EQ(h.main.FilePath, path);
            EXPECT_EQ(h.caption(), caption);
            EXPECT_FALSE(h.main.Busy);

            // Nothing to save any more: the window closes.
            h.plugIn->keys[-7] = {""};
            qel::ExpectPrompts none;
            EXPECT_TRUE(h.main.close());
        }
    }
}

TEST(SaveAskedFor, ASaveThatHappensLetsTheCommandGoOn) {
    qel::test::TempDir dir;
    ShownHost h;
    const fs::path target = dir.path() / "plant.cfg";
    const fs::path next = dir.path() / "next.cfg";
    writeFile(next, "<Configuration/>");
    h.plugIn->set = [](int16_t&, const std::string& path, const qel::XmlDocument&) {
        qel::saveFile(path, "<Configuration Name=\"Saved\"/>");
    };
    h.plugIn->get = [](int16_t&, const std::string&) {
        return hosttest::parseXml("<Configuration Name=\"Next\"/>");
    };
    h.plugIn->keys[-2] = {"Save"};
    {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::SaveFile, "", qel::PromptAnswer{qel::mb::OK, target.string(), true})
            .expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, next.string(), true});
        choose(h.main, h.main.mnuFile, h.main.mnuFileOpen);
    }
    EXPECT_EQ(readFile(target), "<Configuration Name=\"Saved\"/>");
    EXPECT_EQ(h.main.FilePath, next.string());
    EXPECT_STREQ(h.main.ConfigDoc->document_element().attribute("Name").value(), "Next");
}

// ---- Save As and Open dialogs ---------------------------------------------------------------

TEST(SaveAsDialog, ANameWithoutExtensionGetsTheFileType) {
    qel::test::TempDir dir;
    const struct {
        std::string typed;
        std::string written;
    } cases[] = {{"plant1", "plant1.cfg"},
                 {"plant1.cfg", "plant1.cfg"},
                 {"plant1.txt", "plant1.txt"},
                 {"plant.v2.cfg", "plant.v2.cfg"},
                 {"plant1.", "plant1.cfg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ShownHost h;
        h.plugIn->set = [](int16_t&, const std::string& path, const qel::XmlDocument&) {
            qel::saveFile(path, "<Configuration/>");
        };
        {
            qel::ExpectPrompts prompts;
            prompts.expect(PK::SaveFile, "",
                           qel::PromptAnswer{qel::mb::OK, (dir.path() / c.typed).string(), true});
            choose(h.main, h.main.mnuFile, h.main.mnuFilemnuSaveas);
        }
        const fs::path written = dir.path() / c.written;
        EXPECT_TRUE(fs::exists(written));
        if (c.typed != c.written) {
            EXPECT_FALSE(fs::exists(dir.path() / c.typed));
        }
        EXPECT_EQ(h.main.FilePath, written.string());
        EXPECT_THAT(h.caption(), ::testing::HasSubstr(written.string()));
        EXPECT_EQ(h.main.recentFiles(), std::vector<std::string>{written.string()});
        fs::remove(written);
    }
}

TEST(SaveAsDialog, ANameWithoutExtensionThatExistsWithItIsAskedAbout) {
    qel::test::TempDir dir;
    ShownHost h;
    const fs::path existing = dir.path() / "plant1.cfg";
    writeFile(existing, "old");
    qel::ExpectPrompts prompts;
    prompts
        .expect(PK::SaveFile, "",
                qel::PromptAnswer{qel::mb::OK, (dir.path() / "plant1").string(), true})
        .expectMessage(h.main.language().GetString(1063), qel::mb::Cancel);
    choose(h.main, h.main.mnuFile, h.main.mnuFilemnuSaveas);
    EXPECT_EQ(readFile(existing), "old");
    EXPECT_EQ(h.main.FilePath, "");
}

TEST(OpenDialog, OffersTheConfigurationFilesAndEveryFile) {
    ShownHost h;
    std::string filter;
    qel::setPromptHandler([&](const qel::Prompt& p) {
        filter = p.filter;
        return qel::PromptAnswer{qel::mb::OK, {}, false};
    });
    choose(h.main, h.main.mnuFile, h.main.mnuFileOpen);
    qel::setPromptHandler({});
    EXPECT_EQ(filter, "Configurations (*.cfg);;All files (*)");
}

// ---- menus that commit the grid first --------------------------------------------------------

TEST(MenuCommit, OpeningThePortsOrTheNodeMenuCommitsThePendingEditFirst) {
    ShownHost h("<Options><PortsMenuFolder Type=\"PortsMenuFolder\" Name=\"Ports\" "
                "Description=\"No port\"/><Node Type=\"Node\"><Menu Type=\"Menu\" "
                "Name=\"Monitor\"><ActionIndex>7</ActionIndex></Menu></Node></Options>");
    h.main.Timer2.setManual(true);
    h.main.BuildPortsMenu();
    h.main.BuildNodeMenus(h.main.OptionsDoc->document_element().child("Node"), "Node");
    ASSERT_TRUE(h.main.mnuCustom1->menuAction()->isVisible());
    qel::Tabulon* grid = h.main.tbTabulon;
    for (QMenu* menu : {h.main.mnuPorts, h.main.mnuCustom1}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        grid->clear();
        grid->Add("Name", qel::tbText, "old");
        grid->Paint();
        // What the grid holds when the plug-in is asked to list the ports again.
        QString atPortsListing = "not asked";
        h.plugIn->during = [&](int32_t index) {
            if (index == -50)
                atPortsListing = grid->Value("Name");
        };
        // The user types a value and then goes to the menu bar with the mouse.
        grid->keyFocusBox()->setFocus();
        QTest::keyClick(grid->keyFocusBox(), Qt::Key_Home);
        for (const char c : {'n', 'e', 'w'})
            QTest::keyClick(QApplication::focusWidget(), c);
        ASSERT_EQ(grid->Value("Name"), "old") << "the edit is still pending";
        if (menu == h.main.mnuPorts) {
            choose(h.main, h.main.mnuTools, menu->menuAction());
            EXPECT_EQ(grid->Value("Name"), "new") << "committed as the menu opens";
            h.main.Timer2.fire();
            EXPECT_EQ(atPortsListing, "new");
        } else {
            QApplication::processEvents();
            const QRect title = h.main.menuBar()->actionGeometry(menu->menuAction());
            QTest::mouseClick(h.main.menuBar(), Qt::LeftButton, {}, title.center());
        }
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(grid->Value("Name"), "new");
        screenshot(*menu, "frmMain_menu_" + menu->objectName().toStdString() + ".png");
        for (QMenu* open : {menu, h.main.mnuTools})
            open->hide();
        h.plugIn->during = nullptr;
    }
}

// ---- the Ports menu's rows ---------------------------------------------------------------------

// A row of the Ports menu chooses the port it shows, by its name. The menu open on ttyS0 and
// ttyS1, the button goes down on ttyS1; opening the menu had the plug-in list the ports anew, and
// ttyS0 has gone meanwhile: the rows move up, ttyS2 comes to stand under the pointer. Let go
// there, the click is refused with the notice; clicked then, ttyS2 is taken by its own index. A
// row whose port the plug-in no longer lists, as a list read anew says, chooses nothing and keeps
// no tick.
TEST(PortRows, ARowChoosesThePortItShowsOrNothing) {
    const std::string folder =
        "<PortsMenuFolder Type=\"PortsMenuFolder\" Name=\"Ports\" Description=\"No port\"/>";
    const auto ports = [&](const std::vector<std::string>& names, const std::string& ticked) {
        std::string xml = "<Options>" + folder;
        for (size_t i = 0; i < names.size(); ++i)
            xml += "<P Type=\"PortsMenu\" Name=\"/dev/" + names[i] + "\"><ActionIndex>" +
                   std::to_string(100 + i) + "</ActionIndex><Checked>" +
                   (names[i] == ticked ? "True" : "False") + "</Checked></P>";
        return hosttest::parseXml(xml + "</Options>");
    };
    ShownHost h;
    hosttest::RefusalWatch refusals(h.main);
    h.main.Timer2.setManual(true);
    h.main.OptionsDoc = ports({"ttyS0", "ttyS1"}, "ttyS0");
    h.main.BuildPortsMenu();
    QMenu* menu = h.main.mnuPorts;
    const auto rowOf = [&](const QString& name) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->isVisible() && a->text() == name)
                return a;
        return nullptr;
    };
    const auto ticked = [&] {
        QStringList names;
        for (QAction* a : menu->actions())
            if (a->isVisible() && a->isChecked())
                names << a->text();
        return names.join(' ').toStdString();
    };
    h.plugIn->during = [&](int32_t index) {
        if (index == -50)
            h.main.OptionsDoc = ports({"ttyS1", "ttyS2"}, "ttyS0");
    };
    choose(h.main, h.main.mnuTools, menu->menuAction());
    ASSERT_TRUE(menu->isVisible());
    const QPoint second = menu->actionGeometry(rowOf("/dev/ttyS1")).center();
    QTest::mousePress(menu, Qt::LeftButton, {}, second);
    h.main.Timer2.fire();
    ASSERT_EQ(menu->actionAt(second), rowOf("/dev/ttyS2")) << "the rows moved up";
    h.plugIn->take();
    const int beeps = refusals.beeps();
    QTest::mouseRelease(menu, Qt::LeftButton, {}, second);
    EXPECT_THAT(h.plugIn->take(), ::testing::IsEmpty()) << "no port taken";
    EXPECT_EQ(refusals.beeps(), beeps + 1);
    EXPECT_TRUE(refusals.noticeShown());
    EXPECT_TRUE(menu->isVisible()) << "the menu stays open on the rows as they are now";
    EXPECT_EQ(ticked(), "");
    screenshot(*menu, "frmMain_ports_click_refused.png");

    QTest::mouseClick(menu, Qt::LeftButton, {}, second);
    EXPECT_THAT(h.plugIn->take(), ::testing::Contains("101")) << "ttyS2 by its own index";

    // Listed anew without ttyS1 (the plug-in's list as it stands): its row chooses nothing.
    h.main.OptionsDoc = ports({"ttyS2"}, "ttyS2");
    choose(h.main, h.main.mnuTools, menu->menuAction());
    ASSERT_TRUE(menu->isVisible());
    QAction* gone = rowOf("/dev/ttyS1");
    ASSERT_NE(gone, nullptr);
    const bool tickedBefore = gone->isChecked();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(gone).center());
    EXPECT_THAT(h.plugIn->take(), ::testing::IsEmpty());
    EXPECT_EQ(refusals.beeps(), beeps + 2);
    EXPECT_EQ(gone->isChecked(), tickedBefore) << "no tick for a port not taken";
    h.plugIn->during = nullptr;
}

TEST(ServiceButtons, CarryTheirDesignedToolTips) {
    ScriptedHost h;
    const std::map<std::string, std::string> tips = {
        {"Poll", "Poll"},
        {"StopPoll", "StopPoll"},
        {"FirmwareDownload", "Firmware Download"},
        {"FirmwareDownToKIV", "Download Firmware to KIV"},
        {"Reset", "Reset"},
        {"ProductionTest", "Production Test"},
        {"Info", "Info"},
        {"KIVInfo", "Info on KIV"}};
    for (const auto& [key, tip] : tips) {
        QAction* button = h.main.tbToolBar->findChild<QAction*>(QString::fromStdString(key));
        ASSERT_NE(button, nullptr) << key;
        EXPECT_EQ(button->toolTip().toStdString(), tip) << key;
    }
}

// ---- with the real plug-in -------------------------------------------------------------------

namespace {

// The main window started with the real plug-in of the build and its new configuration.
class RealHost : public hosttest::RealMainWindow {
protected:
    // Save As through the File menu with name typed into the file dialog; the plug-in's name
    // window, when it shows, is confirmed with its proposal.
    void saveAs(const fs::path& name) {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::SaveFile, "", qel::PromptAnswer{qel::mb::OK, name.string(), true});
        const hosttest::NameWindowConfirmer nameWindow;
        choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
    }
    // Clicks the tree node of number nth (from 0) among those whose element has this type.
    void clickNode(const std::string& type, int nth = 0) {
        QTreeWidgetItem* node = nodeOfType(type, nth);
        ASSERT_NE(node, nullptr) << type;
        mouseClick(node);
        ASSERT_EQ(main->tvTreeView->currentItem(), node);
    }
    // Clicks the item of the selected element's menu with this text, as the user does.
    void chooseFromElementMenu(const QString& text) {
        QAction* item = hosttest::visibleItem(main->mnuCustom1, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        choose(*main, main->mnuCustom1, item);
    }
    size_t nodes() const { return main->ConfigDoc->select_nodes("//*[@Type='Node']").size(); }
    // Ends the program, its settings written, and starts it again on a new configuration; the
    // file dialogs know only what a new process knows.
    void restart() {
        endProgram();
        qel::setFileDialogFolder("");
        SetUp();
    }
    void endProgram() {
        main->WarningOnUnsaved = false;
        main->PushHostSettings(false);
        hosttest::expectNoModal([&] { EXPECT_TRUE(main->close()); });
        main.reset();
    }
    std::string band() const { return main->Label1->text().toStdString(); }
    std::string caption() const { return main->windowTitle().toStdString(); }

    qel::test::TempDir dir;
};

qel::PromptAnswer chosenFile(const fs::path& path) {
    return qel::PromptAnswer{qel::mb::OK, path.string(), true};
}

qel::PromptAnswer cancelledDialog() {
    return qel::PromptAnswer{qel::mb::OK, std::nullopt, true};
}

// Installed over a scripted answerer: file dialogs are answered from the script, message boxes
// come up for real as the user sees them (to be read and closed by the test).
class RealMessageBoxes {
public:
    RealMessageBoxes() : scripted_(qel::promptHandler()) { install(); }
    ~RealMessageBoxes() { qel::setPromptHandler(scripted_); }
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

private:
    void install() {
        qel::setPromptHandler([this](const qel::Prompt& p) {
            if (p.kind != PK::Message)
                return scripted_(p);
            qel::setPromptHandler({});
            qel::PromptAnswer answer;
            answer.button = qel::msgBox(p.text, p.style, p.title);
            install();
            return answer;
        });
    }
    qel::PromptHandler scripted_;
};

} // namespace

TEST_F(RealHost, CaptionAndBandNameTheFileLastWritten) {
    saveAs(dir.path() / "plant1");
    const fs::path first = dir.path() / "plant1.cfg";
    EXPECT_TRUE(fs::exists(first));
    EXPECT_FALSE(fs::exists(dir.path() / "plant1"));
    EXPECT_THAT(caption(), ::testing::EndsWith(first.string()));
    EXPECT_THAT(band(), ::testing::EndsWith(" - plant1"));

    hosttest::expectNoModal([&] { saveAs(dir.path() / "plant2.cfg"); });
    const fs::path second = dir.path() / "plant2.cfg";
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(main->FilePath, second.string());
    EXPECT_THAT(caption(), ::testing::EndsWith(second.string()));
    EXPECT_THAT(band(), ::testing::EndsWith(" - plant2"));
    screenshot(*main, "frmMain_saved_as_plant2.png");

    // Opened again, the first file is named again.
    {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, first.string(), true});
        hosttest::expectNoModal([&] { choose(*main, main->mnuFile, main->mnuFileOpen); });
    }
    EXPECT_THAT(caption(), ::testing::EndsWith(first.string()));
    EXPECT_THAT(band(), ::testing::EndsWith(" - plant1"));
}

// Two nodes on one slave address: the plug-in asks before it saves; No keeps the window, the
// changes and the file as they were, whichever command asked for the save.
TEST_F(RealHost, ASaveRefusedAtTheSlaveAddressQuestionStopsExitOpenAndSaveAs) {
    const fs::path file = dir.path() / "plant.cfg";
    saveAs(file);
    ASSERT_EQ(main->FilePath, file.string());
    const std::string bytes = readFile(file);
    const std::string captionBefore = caption();

    // A second node from the sub-network's menu, given the first node's slave address.
    clickNode("Sub-network");
    QAction* addNode = nullptr;
    for (QAction* a : main->mnuCustom1->actions())
        if (a->isVisible() && a->text() == "Add Node")
            addNode = a;
    ASSERT_NE(addNode, nullptr);
    hosttest::expectNoModal([&] { choose(*main, main->mnuCustom1, addNode); });
    clickNode("Node", 0);
    const std::string address = main->tbTabulon->Value("Slave address").toStdString();
    ASSERT_FALSE(address.empty());
    clickNode("Node", 1);
    hosttest::expectNoModal([&] { typeIntoRow("Slave address", address); });
    // The question about unsaved changes is on, whatever an earlier run left in the settings.
    main->WarningOnUnsaved = true;
    main->PushHostSettings(false);
    const std::string changed = "has been changed";
    // The question names the two nodes; only their place tells them apart.
    const std::string sameAddress = "same slave address:\n\nNode (node 1, slave address " +
                                    address + ")\nNode (node 2, slave address " + address + ")\n";
    {
        SCOPED_TRACE("Exit");
        qel::ExpectPrompts prompts;
        prompts.expectMessage(changed, qel::mb::Yes).expectMessage(sameAddress, qel::mb::No);
        choose(*main, main->mnuFile, main->mnuFilemnuExit);
    }
    EXPECT_TRUE(main->isVisible());
    {
        SCOPED_TRACE("Open");
        qel::ExpectPrompts prompts;
        prompts.expectMessage(changed, qel::mb::Yes).expectMessage(sameAddress, qel::mb::No);
        choose(*main, main->mnuFile, main->mnuFileOpen);
    }
    {
        SCOPED_TRACE("Save As");
        qel::ExpectPrompts prompts;
        prompts
            .expect(PK::SaveFile, "",
                    qel::PromptAnswer{qel::mb::OK, (dir.path() / "plant3.cfg").string(), true})
            .expectMessage(sameAddress, qel::mb::No);
        choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "plant3.cfg"));
    EXPECT_EQ(main->FilePath, file.string());
    EXPECT_EQ(caption(), captionBefore);
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_THAT(band(), ::testing::EndsWith(" - plant"));
    screenshot(*main, "frmMain_save_refused.png");
}

// A file that holds no configuration, whatever is wrong with it: one message naming the file and
// saying what to do (no list of values read, no error box), and the window keeps the
// configuration and the file it had.
TEST_F(RealHost, AFileThatIsNoConfigurationIsReportedOnce) {
    const fs::path saved = dir.path() / "plant.cfg";
    saveAs(saved);
    ASSERT_EQ(main->FilePath, saved.string());
    const std::string whole = readFile(saved);
    const std::string tree = hosttest::treeText(main->tvTreeView);
    const fs::path path = dir.path() / "other.cfg";
    // The high byte of the transaction count.
    std::string damaged = whole;
    damaged[0x1000] = '\xFF';
    const std::string named = "The configuration file " + path.string() + " is damaged";
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"a text file", "Pump 1 runs from 6 to 18\n", named},
        {"an empty file", "", named},
        {"a truncated configuration", whole.substr(0, whole.size() / 2), named},
        {"a damaged configuration", damaged, named},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.bytes);
        qel::ExpectPrompts prompts;
        prompts.expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, path.string(), true})
            .expectMessage(c.message);
        hosttest::expectNoModal(
            [&] {
                qel::ModalPrompts modal;
                choose(*main, main->mnuFile, main->mnuFileOpen);
            },
            "scriptedPrompt");
        int boxes = 0;
        for (const qel::Prompt& p : prompts.seen())
            boxes += p.kind == PK::Message ? 1 : 0;
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(main->FilePath, saved.string());
        EXPECT_EQ(hosttest::treeText(main->tvTreeView), tree);
    }
}

// Started with a file that holds no configuration, whatever is wrong with it: one message naming
// the file, then the main window with a new configuration.
TEST_F(RealHost, AFileThatIsNoConfigurationAtTheStartIsNamedOnceThenANewConfigurationShows) {
    const fs::path sound = dir.path() / "sound.cfg";
    saveAs(sound);
    const std::string whole = readFile(sound);
    ASSERT_EQ(whole.size(), 16368u);
    endProgram();
    std::string damaged = whole;
    damaged[0x1000] = '\xFF'; // the high byte of the transaction count
    const fs::path path = dir.path() / "plant.cfg";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a text file", "Pump 1 runs from 6 to 18\n"},
        {"an empty file", ""},
        {"a truncated configuration", whole.substr(0, whole.size() / 2)},
        {"a damaged configuration", damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.bytes);
        host::frmMain main({path.string()}, qel::test::binDir());
        {
            qel::ExpectPrompts prompts;
            prompts.expectMessage("The configuration file " + path.string() +
                                  " is damaged and cannot be opened");
            hosttest::expectNoModal(
                [&] {
                    qel::ModalPrompts modal;
                    main.Load();
                    main.unloadSplash();
                },
                "scriptedPrompt");
            EXPECT_EQ(prompts.seen().size(), 1u);
        }
        ASSERT_FALSE(main.StartAborted);
        EXPECT_TRUE(main.isVisible());
        ASSERT_TRUE(main.ConfigDoc);
        EXPECT_EQ(main.FilePath, "");
        EXPECT_THAT(main.windowTitle().toStdString(), ::testing::EndsWith(" - Untitled"));
        main.WarningOnUnsaved = false;
        main.PushHostSettings(false);
        hosttest::expectNoModal([&] { EXPECT_TRUE(main.close()); });
    }
}

// ---- node files ------------------------------------------------------------------------------

// Node > Save Node to File with a name typed without extension: the file gets ".xml", so the load
// dialogs, which list "*.xml", offer it, and it loads.
TEST_F(RealHost, ANodeSavedUnderANameWithoutExtensionIsOfferedByTheLoadDialogs) {
    clickNode("Node");
    {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::SaveFile, "Save Node", chosenFile(dir.path() / "node14"));
        hosttest::expectNoModal([&] { chooseFromElementMenu("Save Node to File..."); });
    }
    EXPECT_TRUE(fs::exists(dir.path() / "node14.xml"));
    EXPECT_FALSE(fs::exists(dir.path() / "node14"));

    clickNode("Node");
    std::string filter;
    {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::OpenFile, "Load Node", chosenFile(dir.path() / "node14.xml"));
        hosttest::expectNoModal([&] { chooseFromElementMenu("Insert Node from File..."); });
        ASSERT_EQ(prompts.seen().size(), 1u);
        filter = prompts.seen().front().filter;
    }
    const size_t open = filter.find('('), close = filter.find(')');
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << filter;
    const QStringList listed =
        QDir(QString::fromStdString(dir.path().string()))
            .entryList(
                QStringList(QString::fromStdString(filter.substr(open + 1, close - open - 1))),
                QDir::Files);
    EXPECT_EQ(listed, QStringList("node14.xml")) << filter;
    EXPECT_EQ(nodes(), 2u);
}

// A node file whose node has lost its slave address (the line deleted by hand; its telegrams
// still carry 11): Insert Node from File refuses it with one message naming the file and what is
// missing, and inserts nothing.
TEST_F(RealHost, ANodeFileWithoutTheNodesSlaveAddressIsRefused) {
    clickNode("Node");
    hosttest::expectNoModal([&] { chooseFromElementMenu("Add Transactions Folder"); });
    // The folder's name editor is left as it came.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    clickNode("Node");
    hosttest::expectNoModal([&] { typeIntoRow("Slave address", "11"); });
    const fs::path nodeFile = dir.path() / "node11.xml";
    {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::SaveFile, "Save Node", chosenFile(nodeFile));
        hosttest::expectNoModal([&] { chooseFromElementMenu("Save Node to File..."); });
    }
    {
        pugi::xml_document file;
        ASSERT_TRUE(file.load_file(nodeFile.c_str()));
        pugi::xml_node node = file.document_element().select_node("*[@Type='Node']").node();
        const pugi::xml_node address =
            node.find_child_by_attribute("Property", "Name", "[SlaveAddress]");
        ASSERT_STREQ(address.attribute("Value").value(), "11");
        ASSERT_TRUE(node.remove_child(address));
        ASSERT_TRUE(node.select_node(".//Property[@Name='[SlaveAddress]'][@Value='11']"))
            << "the telegrams keep the node's address";
        ASSERT_TRUE(file.save_file(nodeFile.c_str(), "\t"));
    }

    const std::string tree = hosttest::treeText(main->tvTreeView);
    const std::string before = [&] {
        std::ostringstream out;
        main->ConfigDoc->save(out);
        return out.str();
    }();
    clickNode("Node");
    std::string shown;
    {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::OpenFile, "Load Node", chosenFile(nodeFile));
        qel::test::driveModal(
            "frmError",
            [&](QWidget* w) {
                shown = w->findChild<QPlainTextEdit*>("Text1")->toPlainText().toStdString();
                screenshot(*w, "frmError_node_file_without_slave_address.png");
                w->findChild<QPushButton*>("Command1")->click();
            },
            [&] { chooseFromElementMenu("Insert Node from File..."); });
    }
    EXPECT_THAT(shown, ::testing::HasSubstr(nodeFile.string()));
    EXPECT_THAT(shown, ::testing::HasSubstr("Slave address"));
    EXPECT_THAT(shown, ::testing::HasSubstr("missing"));
    EXPECT_EQ(nodes(), 1u);
    EXPECT_EQ(hosttest::treeText(main->tvTreeView), tree);
    std::ostringstream after;
    main->ConfigDoc->save(after);
    EXPECT_EQ(after.str(), before);
}

// A node file whose first folder keeps only its query, as such files were accepted before: a
// configuration read back would pair that query with the next folder's response, so Insert Node
// from File refuses the file with one message naming it and the folder, and inserts nothing.
TEST_F(RealHost, ANodeFileWhoseFolderWouldReadBackRegroupedIsRefused) {
    clickNode("Node");
    hosttest::expectNoModal([&] { chooseFromElementMenu("Add Transactions Folder"); });
    // The folder's name editor is left as it came.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    const fs::path nodeFile = dir.path() / "pair.xml";
    clickNode("Node");
    {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::SaveFile, "Save Node", chosenFile(nodeFile));
        hosttest::expectNoModal([&] { chooseFromElementMenu("Save Node to File..."); });
    }
    // A copy of the folder put first without its response (first in this protocol's folders).
    {
        pugi::xml_document file;
        ASSERT_TRUE(file.load_file(nodeFile.c_str()));
        pugi::xml_node node = file.select_node("/NodeFile/*[4]").node();
        pugi::xml_node first =
            node.prepend_copy(node.select_node("*[@Type='Transactions']").node());
        first.attribute("Name").set_value("Read");
        const pugi::xml_node response = first.select_node("*[@Type='Transaction'][1]").node();
        ASSERT_STREQ(response.attribute("Name").value(), "Response");
        ASSERT_TRUE(first.remove_child(response));
        ASSERT_TRUE(file.save_file(nodeFile.c_str(), "\t"));
    }

    const std::string tree = hosttest::treeText(main->tvTreeView);
    clickNode("Node");
    std::string shown;
    {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::OpenFile, "Load Node", chosenFile(nodeFile));
        qel::test::driveModal(
            "frmError",
            [&](QWidget* w) {
                shown = w->findChild<QPlainTextEdit*>("Text1")->toPlainText().toStdString();
                screenshot(*w, "frmError_node_file_folder_regrouped.png");
                w->findChild<QPushButton*>("Command1")->click();
            },
            [&] { chooseFromElementMenu("Insert Node from File..."); });
    }
    EXPECT_THAT(shown, ::testing::HasSubstr(nodeFile.string()));
    EXPECT_THAT(shown, ::testing::HasSubstr("Number of transactions in Read of Node: 1."));
    EXPECT_EQ(nodes(), 1u);
    EXPECT_EQ(hosttest::treeText(main->tvTreeView), tree);
}

// ---- recent files ----------------------------------------------------------------------------

// A recent file deleted since: clicking it names it in a message, and it leaves the menu and,
// once the program has ended, the settings, so that the next start does not offer it again.
TEST_F(RealHost, ARecentFileThatIsGoneIsNamedAndLeavesTheList) {
    const fs::path one = dir.path() / "plant1.cfg", two = dir.path() / "plant2.cfg",
                   three = dir.path() / "plant3.cfg";
    for (const fs::path& p : {one, two, three})
        saveAs(p);
    // The list as a later start of the program reads it.
    restart();
    ASSERT_EQ(main->recentFiles(),
              (std::vector<std::string>{three.string(), two.string(), one.string()}));
    fs::remove(two);
    const std::string captionBefore = caption();
    std::string shown;
    qel::test::driveModal(
        "",
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            shown = box->text().toStdString();
            screenshot(*box, "recent_file_missing.png");
            box->button(QMessageBox::Ok)->click();
        },
        [&] { choose(*main, main->mnuFile, main->mnuFileMRU[1]); });
    EXPECT_THAT(shown, ::testing::HasSubstr(two.string()));
    EXPECT_EQ(main->recentFiles(), (std::vector<std::string>{three.string(), one.string()}));
    EXPECT_FALSE(main->mnuFileMRU[2]->isVisible());
    EXPECT_EQ(main->FilePath, "");
    EXPECT_EQ(caption(), captionBefore);

    const std::string key = main->Settings.keyPath("MRUFiles");
    endProgram();
    EXPECT_EQ(qel::Settings::get(qel::Hive::CurrentUser, key, "0"), three.string());
    EXPECT_EQ(qel::Settings::get(qel::Hive::CurrentUser, key, "1"), one.string());
    EXPECT_EQ(qel::Settings::get(qel::Hive::CurrentUser, key, "2"), std::nullopt);
}

// ---- a save that fails -----------------------------------------------------------------------

// A file that cannot be written, by Save As and by Save: one box, naming the file and the
// system's reason; the window keeps its file, caption and recent list.
TEST_F(RealHost, AFailedSaveIsToldOnceNamingTheFileAndTheReason) {
    const fs::path saved = dir.path() / "plant.cfg";
    saveAs(saved);
    const std::string bytes = readFile(saved);
    const std::string captionBefore = caption();
    fs::create_directory(dir.path() / "locked");
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* what;
        bool saveAs;
        fs::path target;
        int reason;
        std::optional<rlim_t> sizeLimit;
    };
    std::vector<Case> cases = {
        {"Save As into a folder that is gone", true, dir.path() / "gone" / "plant.cfg", ENOENT, {}},
        {"Save onto a full disk", false, saved, EFBIG, 1000},
    };
    // The super-user writes into any folder.
    if (::geteuid() != 0)
        cases.push_back({"Save As into a folder that cannot be written",
                         true,
                         dir.path() / "locked" / "plant.cfg",
                         EACCES,
                         {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qel::ExpectPrompts prompts;
        if (c.saveAs)
            prompts.expect(PK::SaveFile, "", chosenFile(c.target));
        std::vector<std::string> shown;
        QPixmap picture;
        {
            const RealMessageBoxes boxes;
            std::optional<qel::test::FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(*c.sizeLimit);
            qel::test::driveModal(
                "",
                [&](QWidget* w) {
                    auto* box = qobject_cast<QMessageBox*>(w);
                    ASSERT_NE(box, nullptr) << w->objectName().toStdString();
                    shown.push_back(box->text().toStdString());
                    // Saved once the disk has room again.
                    picture = box->grab();
                    box->button(QMessageBox::Ok)->click();
                },
                [&] {
                    choose(*main, main->mnuFile,
                           c.saveAs ? main->mnuFilemnuSaveas : main->mnuFilemnuSave);
                });
        }
        picture.save(QString::fromStdString(
            (qel::test::artifactDir() / ("save_failed_" + std::to_string(c.reason) + ".png"))
                .string()));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0], ::testing::HasSubstr(c.target.string()));
        EXPECT_THAT(shown[0], ::testing::HasSubstr(std::strerror(c.reason)));
        EXPECT_EQ(main->FilePath, saved.string());
        EXPECT_EQ(caption(), captionBefore);
        EXPECT_EQ(main->recentFiles(), std::vector<std::string>{saved.string()});
        EXPECT_EQ(readFile(saved), bytes);
    }
    fs::permissions(dir.path() / "locked", fs::perms::owner_all);
}

// ---- where the file dialogs open -------------------------------------------------------------

// Started as an installed program is, from its own folder: the Open, Save As and node file
// dialogs open in the home folder until the user has chosen a file, then in that file's folder,
// also after the program has been started again; never in the program's folder.
TEST_F(RealHost, TheFileDialogsOpenWhereTheUserLastChoseAFile) {
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(qel::test::binDir().string())));
    qel::setFileDialogFolder(""); // as at a first start
    const fs::path home = QDir::homePath().toStdString();
    const fs::path plant = dir.path() / "plant.cfg", nodes = dir.path() / "nodes";
    fs::create_directory(nodes);
    {
        qel::ExpectPrompts prompts;
        prompts.expectAt(PK::OpenFile, "", home.string(), cancelledDialog())
            .expectAt(PK::SaveFile, "", (home / "Untitled.cfg").string(), chosenFile(plant));
        choose(*main, main->mnuFile, main->mnuFileOpen);
        const hosttest::NameWindowConfirmer nameWindow;
        choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
    }
    ASSERT_EQ(main->FilePath, plant.string());
    clickNode("Node");
    const std::string node = selectedElement().attribute("Name").value();
    {
        qel::ExpectPrompts prompts;
        prompts
            .expectAt(PK::SaveFile, "Save Node", (dir.path() / (node + ".xml")).string(),
                      chosenFile(nodes / "pump.xml"))
            .expectAt(PK::OpenFile, "Load Node", nodes.string(), cancelledDialog())
            .expectAt(PK::OpenFile, "", nodes.string(), cancelledDialog())
            // Save As proposes the configuration's own file.
            .expectAt(PK::SaveFile, "", plant.string(), cancelledDialog());
        chooseFromElementMenu("Save Node to File...");
        clickNode("Node");
        chooseFromElementMenu("Insert Node from File...");
        choose(*main, main->mnuFile, main->mnuFileOpen);
        choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
    }

    restart();
    {
        qel::ExpectPrompts prompts;
        prompts.expectAt(PK::OpenFile, "", nodes.string(), cancelledDialog());
        choose(*main, main->mnuFile, main->mnuFileOpen);
    }
    qel::setFileDialogFolder("");
    QDir::setCurrent(startedIn);
}
