// The file commands as the user meets them in the main window, chosen with the mouse from its
// menus: a save that does not happen stops the command that asked for it, Save As gives a name
// typed without extension the configuration files' one, Open lists every file, caption and band
// name the file the configuration was last written to, opening the Ports or the node menu
// commits a pending grid edit first, and a file that holds no configuration is reported once.
#include "ConfigurationFile.h"
#include "MainWindowDriving.h"
#include "ScriptedPlugIn.h"
#include "TreeText.h"

#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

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
    std::string band() const { return main->Label1->text().toStdString(); }
    std::string caption() const { return main->windowTitle().toStdString(); }

    qel::test::TempDir dir;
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

// A file that holds no configuration, or one damaged inside: the link's reading, or the plug-in
// naming the damaged file, tells the user once (no list of values read, no error box), and the
// window keeps the configuration and the file it had.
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
        {"a text file", "Pump 1 runs from 6 to 18\n", "Configuration file corrupt"},
        {"an empty file", "", "Configuration file corrupt"},
        {"a truncated configuration", whole.substr(0, whole.size() / 2),
         "Configuration file corrupt"},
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
