// A new configuration made in the program with the real plug-in, online on a simulated gateway:
// whatever was open or read before (a site's file, the gateway's configuration, one applied), the
// file it is saved to holds the same bytes as the one a fresh start makes, and the site's file
// itself still saves back as it was, with the bytes the program does not write.
#include "ConfigurationFile.h"
#include "OnlineMainWindow.h"
#include "TreeText.h"

#include "platform/Prompts.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using hosttest::choose;
using hosttest::readFile;
using PK = qel::Prompt::Kind;
namespace fs = std::filesystem;

constexpr int kSimulatorFieldbusType = 5;
constexpr int32_t kNewNode = 2;
constexpr int32_t kAddTransactionsFolder = 15;
constexpr int32_t kRenamed = -32;
constexpr int32_t kPropertyChanged = -12;
constexpr size_t kNodeNames = 1044; // name slot k at kNodeNames + 20 * k

// A site's configuration as the program saves it: three named nodes at their own slave
// addresses, each with a Transactions folder, for the fieldbus the simulator reports. Another
// version of the program left bytes of its own where this one writes nothing.
std::string writeSiteFile(const fs::path& file) {
    qel::setPromptHandler([](const qel::Prompt& p) { return qel::defaultAnswer(p); });
    {
        qel::test::PluginDriver plugin(qel::test::binDir() / "KIVVRNConfig.so");
        plugin.startNewConfiguration();
        hosttest::setPropertyText(plugin.config->select_node("//*[@Type='Fieldbus']").node(),
                                  "[FieldbusType]", std::to_string(kSimulatorFieldbusType));
        plugin.nodeAction(kPropertyChanged, plugin.keyAt("//*[@Type='Fieldbus']"));
        while (plugin.config->select_nodes("//*[@Type='Node']").size() < 3)
            plugin.nodeAction(kNewNode, plugin.keyAt("//*[@Type='Sub-network']"));
        const char* const names[] = {"Pump house", "Valve pit", "Mixer"};
        for (int i = 0; i < 3; ++i) {
            const std::string node = "(//*[@Type='Node'])[" + std::to_string(i + 1) + "]";
            pugi::xml_node element = plugin.config->select_node(node.c_str()).node();
            element.attribute("Name") = names[i];
            plugin.nodeAction(kRenamed, plugin.keyAt(node));
            hosttest::setPropertyText(element, "[SlaveAddress]", std::to_string(11 + i));
            plugin.nodeAction(kAddTransactionsFolder, plugin.keyAt(node));
        }
        const hosttest::NameWindowConfirmer nameWindow;
        int16_t device = qel::DevDisk;
        std::string path = file.string(), language;
        plugin->Config(device, plugin.options, path, language, plugin.config);
    }
    qel::setPromptHandler({});
    std::string bytes = readFile(file);
    if (bytes.size() != 16368)
        return {};
    for (size_t i = 900; i < 1020; ++i)
        bytes[i] = static_cast<char>(0xA0 + i % 31);
    for (size_t i = 0x2E00; i < 0x3000; ++i)
        bytes[i] = static_cast<char>(i % 251);
    hosttest::writeFile(file, bytes);
    return bytes;
}

// The text in a node-name slot of an image, its bytes as they lie there.
std::string slotBytes(const std::string& image, size_t slot) {
    return image.substr(kNodeNames + 20 * slot, 20);
}

// Where two images differ, for the failure message: the count and the first few offsets.
std::string differences(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::string where;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && ++count <= 8)
            where += " " + std::to_string(i);
    return std::to_string(count) + " bytes differ, at" + where;
}

class NewConfigurationBytes : public hosttest::OnlineMainWindow {
protected:
    void SetUp() override {
        startGateway();
        site = dir.path() / "site.cfg";
        siteBytes = writeSiteFile(site);
        ASSERT_FALSE(siteBytes.empty()) << "the site's file was written";
        ASSERT_NE(slotBytes(siteBytes, 2).find("iM"), std::string::npos)
            << "the third node's name lies in its slot";
        answerPrompts();
        startProgram();
    }
    void TearDown() override {
        OnlineMainWindow::TearDown();
        qel::setPromptHandler({});
    }

    // The program started as a user starts it from the command line, offline, on the
    // configuration its start makes.
    void startOffline(const std::vector<std::string>& arguments) {
        RealMainWindow::TearDown();
        main.reset();
        main = std::make_unique<host::frmMain>(arguments, qel::test::binDir());
        main->Load();
        main->unloadSplash();
        ASSERT_FALSE(main->StartAborted);
        for (host::HostTimer* t : {&main->Timer1, &main->PollTimer, &main->Timer2})
            t->setManual(true);
        main->resize(900, 600);
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    // The questions answered as the user does: a new configuration may replace the open one, and
    // its changes are not saved; a file dialog takes the file the step names.
    void answerPrompts() {
        qel::setPromptHandler([this](const qel::Prompt& p) {
            qel::PromptAnswer a = qel::defaultAnswer(p);
            if (p.kind == PK::SaveFile || p.kind == PK::OpenFile) {
                a.text = chosenFile.string();
            } else if (p.kind == PK::Message) {
                asked.push_back(p.text);
                if (p.text.find("replaces the whole configuration") != std::string::npos)
                    a.button = qel::mb::OK;
                else if (p.text.find("has been changed") != std::string::npos)
                    a.button = qel::mb::No;
            }
            return a;
        });
    }

    void fileNew() { choose(*main, main->mnuFile, main->mnuFileNew); }
    void open(const fs::path& file) {
        chosenFile = file;
        choose(*main, main->mnuFile, main->mnuFileOpen);
        ASSERT_EQ(main->FilePath, file.string());
    }
    void scan() {
        {
            auto g = sim.lock();
            g->image.assign(siteBytes.begin(), siteBytes.end());
        }
        choose(*main, main->mnuTools, main->mnuFileScan);
        ASSERT_NE(hosttest::treeText(main->tvTreeView).find("Valve pit"), std::string::npos)
            << "the gateway's configuration is open";
    }
    void apply() {
        sim.clearFrames();
        choose(*main, main->mnuTools, main->mnuFileApply);
        ASSERT_GE(sim.frameCount(0x21), 65u) << "the configuration went down";
    }
    // Another entry of a list row of the gateway, the one below, as the user takes it: the
    // configuration is replaced by a new one.
    void chooseEntryBelow(const QString& row) {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTreeWidgetItem* gateway = nodeOfType("GWY");
        ASSERT_NE(gateway, nullptr);
        mouseClick(gateway);
        clickRow(row);
        ASSERT_EQ(main->tbTabulon->SelectedName(), row);
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "no widget has the keyboard";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(main->FilePath, "") << "a new configuration replaced the open one";
    }
    // File > Save As into the folder under the name every step uses, so that the name the
    // configuration gets from it is the same; the file's bytes.
    std::string saveAs(const std::string& folder) {
        fs::create_directories(dir.path() / folder);
        chosenFile = dir.path() / folder / "new.cfg";
        const hosttest::NameWindowConfirmer nameWindow;
        choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
        EXPECT_EQ(main->FilePath, chosenFile.string());
        QApplication::setActiveWindow(main.get());
        return readFile(chosenFile);
    }

    qel::test::TempDir dir;
    fs::path site;
    std::string siteBytes;
    fs::path chosenFile;
    std::vector<std::string> asked;
};

// The ways a new default configuration is made, each after every earlier source of bytes.
TEST_F(NewConfigurationBytes, ANewConfigurationHoldsNothingOfWhatWasOpenBefore) {
    struct Way {
        const char* name;
        std::function<void()> make;
    };
    const Way ways[] = {
        {"File New", [this] { fileNew(); }},
        {"another sub-network protocol", [this] { chooseEntryBelow("Sub-network protocol"); }},
        {"another physical interface", [this] { chooseEntryBelow("Physical interface"); }},
    };
    struct Source {
        const char* name;
        std::function<void()> bring;
    };
    const Source sources[] = {
        {"a site's file opened", [this] { open(site); }},
        {"the gateway's configuration scanned", [this] { scan(); }},
        {"a site's file opened and applied",
         [this] {
             open(site);
             apply();
         }},
    };
    int folder = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        restartProgram();
        way.make();
        const std::string fresh = saveAs("fresh" + std::to_string(folder++));
        ASSERT_EQ(fresh.size(), 16368u);
        for (const Source& source : sources) {
            SCOPED_TRACE(source.name);
            restartProgram();
            source.bring();
            way.make();
            const std::string made = saveAs("after" + std::to_string(folder++));
            EXPECT_EQ(made.find(slotBytes(siteBytes, 1)), std::string::npos)
                << "the site's second node name is in the new configuration's file";
            EXPECT_TRUE(made == fresh) << differences(made, fresh);
        }
    }
}

// The site's file opened and saved again keeps every byte, also those the program does not
// write: after a new configuration was made before, and after a file that is no configuration
// was refused while it was open (a text file, and another site's file that is damaged).
TEST_F(NewConfigurationBytes, AnOpenedFileSavesBackWithTheBytesTheProgramDoesNotWrite) {
    const fs::path text = dir.path() / "notes.cfg";
    hosttest::writeFile(text, "Pump 1 runs from 6 to 18\n");
    const fs::path damaged = dir.path() / "other-site.cfg";
    std::string other = siteBytes;
    other[0x1000] = '\xFF'; // the high byte of the transaction count
    for (size_t i = 900; i < 1020; ++i)
        other[i] = '\x55';
    hosttest::writeFile(damaged, other);
    const auto refuse = [this](const fs::path& file) {
        return [this, file] {
            asked.clear();
            chosenFile = file;
            choose(*main, main->mnuFile, main->mnuFileOpen);
            EXPECT_EQ(asked.size(), 1u) << "one message names the file refused";
        };
    };
    const struct {
        const char* name;
        bool siteOpenBefore;
        std::function<void()> meanwhile;
    } cases[] = {
        {"opened after the start", false, [] {}},
        {"opened after File New", false, [this] { fileNew(); }},
        {"a text file refused while it was open", true, refuse(text)},
        {"another site's damaged file refused while it was open", true, refuse(damaged)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restartProgram();
        if (c.siteOpenBefore)
            open(site);
        c.meanwhile();
        if (!c.siteOpenBefore)
            open(site);
        ASSERT_EQ(main->FilePath, site.string());
        chosenFile = site;
        choose(*main, main->mnuFile, main->mnuFilemnuSave);
        const std::string saved = readFile(site);
        EXPECT_TRUE(saved == siteBytes) << differences(saved, siteBytes);
        hosttest::writeFile(site, siteBytes);
    }
}

// Started with another site's file that turns out damaged, the program names it and makes a new
// configuration: the same as a start without a file.
TEST_F(NewConfigurationBytes, AStartWithARefusedFileMakesTheNewConfigurationOfAStartWithout) {
    const fs::path damaged = dir.path() / "other-site.cfg";
    std::string other = siteBytes;
    other[0x1000] = '\xFF'; // the high byte of the transaction count
    hosttest::writeFile(damaged, other);
    startOffline({});
    const std::string fresh = saveAs("fresh");
    ASSERT_EQ(fresh.size(), 16368u);
    asked.clear();
    startOffline({damaged.string()});
    ASSERT_EQ(asked.size(), 1u) << "one message names the damaged file";
    ASSERT_EQ(main->FilePath, "");
    const std::string made = saveAs("after");
    EXPECT_EQ(made.find(slotBytes(siteBytes, 1)), std::string::npos)
        << "the other site's second node name is in the new configuration's file";
    EXPECT_TRUE(made == fresh) << differences(made, fresh);
}

} // namespace
