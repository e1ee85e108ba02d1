// The program with the real plug-in against a simulated gateway on a pseudo-terminal: the Ports
// menu, connecting, the poll cycle and the connection panel, Scan and Apply, a lost link, naming
// a node while the poll runs.
#include "ConfigurationFile.h"
#include "MainWindowDriving.h"
#include "MenuChoice.h"
#include "NoModal.h"
#include "RecordingPlugIn.h"
#include "StepsWhileWaiting.h"
#include "TreeText.h"

#include "BootLoaderMode.h"
#include "GatewaySimulator.h"
#include "common/FlexGrid.h"
#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "link/tests/firmware/SRecordText.h"
#include "platform/Prompts.h"
#include "testing/ModalDriver.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

using host::frmMain;
namespace fs = std::filesystem;

namespace {

constexpr uint8_t kPoll = 0x00;
constexpr uint8_t kDownload = 0x21;
constexpr int kConnect = 58;

// Answers every prompt that offers to retry with Cancel and every other one with its default
// button; keeps what was asked.
class AnswerAll {
public:
    AnswerAll() {
        qel::setPromptHandler([this](const qel::Prompt& p) {
            seen.push_back(p.text);
            qel::PromptAnswer a = qel::defaultAnswer(p);
            if (p.kind == qel::Prompt::Kind::Message && (p.style & 0xF) == qel::mb::RetryCancel) {
                ++retriesOffered;
                a.button = qel::mb::Cancel;
            }
            return a;
        });
    }
    ~AnswerAll() { qel::setPromptHandler({}); }
    std::vector<std::string> seen;
    int retriesOffered = 0;
};

// Answers every prompt as AnswerAll does, after the person has read it for a while, the window's
// timers running meanwhile; keeps the connection light the window showed under each box.
class ReadEachBox {
public:
    explicit ReadEachBox(const std::function<QString()>& light) {
        qel::setPromptHandler([this, light](const qel::Prompt& p) {
            seen.push_back(p.text);
            QTest::qWait(800);
            lightUnderBox.push_back(light());
            qel::PromptAnswer a = qel::defaultAnswer(p);
            if (p.kind == qel::Prompt::Kind::Message && (p.style & 0xF) == qel::mb::RetryCancel)
                a.button = qel::mb::Cancel;
            return a;
        });
    }
    ~ReadEachBox() { qel::setPromptHandler({}); }
    ReadEachBox(const ReadEachBox&) = delete;
    ReadEachBox& operator=(const ReadEachBox&) = delete;
    std::vector<std::string> seen;
    std::vector<QString> lightUnderBox;
};

class GatewayHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.errorText();
        ports = std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS", sim.devicePath());
        main = std::make_unique<frmMain>(std::vector<std::string>{}, qel::test::binDir());
        main->Load();
        main->unloadSplash();
        ASSERT_FALSE(main->StartAborted);
        for (host::HostTimer* t : {&main->Timer1, &main->PollTimer, &main->Timer2})
            t->setManual(true);
        main->resize(900, 600);
        recorder = hosttest::recordCalls(main->DeviceConfig);
    }
    // The actions sent since the last look, among those of the poll cycle.
    std::vector<int32_t> pollActions() {
        std::vector<int32_t> out;
        for (int32_t a : recorder->actions)
            if (a == -36 || a == -39 || a == -43 || a == -44)
                out.push_back(a);
        recorder->actions.clear();
        return out;
    }
    void TearDown() override {
        if (!main)
            return;
        main->WarningOnUnsaved = false;
        main->PushHostSettings(false);
        AnswerAll anything;
        main->close();
        main.reset();
    }

    // Opens the Ports menu as the user does; the menu follows 10 ms later.
    std::vector<QAction*> openPortsMenu() {
        main->mnuPorts_Click();
        EXPECT_TRUE(main->Timer2.running());
        main->Timer2.fire();
        std::vector<QAction*> items(main->mnuPortsChild.begin() + 1, main->mnuPortsChild.end());
        return items;
    }
    QAction* portItem() {
        for (QAction* a : openPortsMenu())
            if (a->text().toStdString() == sim.devicePath())
                return a;
        return nullptr;
    }
    void connect() {
        QAction* button = main->optionButton(kConnect);
        ASSERT_NE(button, nullptr) << "the options document offers Connect";
        hosttest::expectNoModal([&] { main->tbToolBar_ButtonClick(button); });
    }
    // One poll cycle with the timers fired by hand, fetching the result until it is there.
    void pollOnce() {
        main->Timer1.fire();
        QElapsedTimer clock;
        clock.start();
        while (main->PollTimer.interval() > 0 && clock.elapsed() < 10000) {
            QThread::msleep(static_cast<unsigned long>(main->PollTimer.interval()) / 10);
            QApplication::processEvents();
            main->PollTimer.fire();
        }
        EXPECT_EQ(main->PollTimer.interval(), 0) << "the poll result came";
    }
    // Runs a command as the user does, answering its prompts; the text of an error box that
    // showed (and was closed), empty when none did.
    std::string runCommand(const std::function<void()>& command, bool answerPrompts = true) {
        std::string shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (w == nullptr || w->objectName() != "frmError")
                return;
            shown = w->findChild<QPlainTextEdit*>("Text1")->toPlainText().toStdString();
            w->findChild<QPushButton*>("Command1")->click();
        });
        watch.start(10);
        std::optional<AnswerAll> prompts;
        if (answerPrompts)
            prompts.emplace();
        command();
        return shown;
    }
    // Connects and polls every 300 ms on the real timers for a while.
    void pollOnRealTimers() {
        portItem()->trigger();
        connect();
        for (host::HostTimer* t : {&main->Timer1, &main->PollTimer})
            t->setManual(false);
        main->PollTime = 300;
        main->StartPolling();
        waitMs(1500);
        EXPECT_GE(sim.frameCount(kPoll), 3u);
        EXPECT_EQ(panelPicture(), "On");
    }
    static void waitMs(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Apply of a configuration that has no name yet: the plug-in asks for one first.
    std::string applyNamed(const char* name) {
        return qel::test::driveModal(
            "frmInputCfgName",
            [name](QWidget* w) {
                w->findChild<QLineEdit*>("Text1")->setText(name);
                w->findChild<QPushButton*>("cmdOK")->click();
            },
            [&] { return runCommand([&] { main->mnuFileApply_Click(); }); }, 60000);
    }
    std::string treeText() const { return hosttest::treeText(main->tvTreeView); }
    // A left click on the first node whose element has this type.
    void clickNode(const std::string& type) {
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr && !found; ++it)
            if (type == qel::FindByAttribute("NodeKey", frmMain::keyOf(*it),
                                             main->ConfigDoc->document_element())
                            .attribute("Type")
                            .value())
                found = *it;
        ASSERT_NE(found, nullptr) << type;
        main->tvTreeView->scrollToItem(found);
        QTest::mouseClick(main->tvTreeView->viewport(), Qt::LeftButton, {},
                          main->tvTreeView->visualItemRect(found).center());
        ASSERT_EQ(main->tvTreeView->currentItem(), found);
    }
    // The tree's open name editor; null when none.
    QLineEdit* labelEditor() const {
        for (QLineEdit* e : main->tvTreeView->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Types keys into the focused name editor as a person does, a key every 700 ms on the real
    // timers; meanwhile runs before each key with its position.
    void typeSlowlyIntoTheEditor(const std::string& keys,
                                 const std::function<void(size_t)>& meanwhile = {}) {
        for (size_t i = 0; i < keys.size(); ++i) {
            QTest::qWait(700);
            if (meanwhile)
                meanwhile(i);
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr)
                << "the keyboard left the editor before key " << i << ", for "
                << (editor != nullptr ? editor->metaObject()->className() : "nothing");
            QTest::keyClick(editor, keys[i]);
        }
    }
    static void waitForName(pugi::xml_node element, const std::string& name) {
        static_cast<void>(
            QTest::qWaitFor([&] { return element.attribute("Name").value() == name; }, 3000));
        EXPECT_EQ(element.attribute("Name").value(), name);
    }
    QString panelPicture() const {
        return main->findChild<QLabel*>("ConnectionPicture")->property("picture").toString();
    }
    // The first element of the configuration whose type defines the property.
    pugi::xml_node elementWith(const char* property) const {
        pugi::xpath_variable_set vars;
        vars.set("p", property);
        const pugi::xml_node definition =
            main->OptionsDoc->select_node("//*[@Type = 'Property' and @Name = $p]", &vars).node();
        vars.set("t", definition.parent().attribute("Type").value());
        return main->ConfigDoc->select_node("//*[@Type = $t]", &vars).node();
    }
    static void setAddress(pugi::xml_node element, const char* value) {
        pugi::xml_node p = element.find_child_by_attribute("Property", "Name", "[FieldbusAddress]");
        if (!p) {
            p = element.append_child("Property");
            p.append_attribute("Name") = "[FieldbusAddress]";
        }
        if (!p.attribute("Value"))
            p.append_attribute("Value");
        p.attribute("Value") = value;
    }
    static std::string valueOf(pugi::xml_node element, const char* property) {
        return element.find_child_by_attribute("Property", "Name", property)
            .attribute("Value")
            .value();
    }

    qel::sim::GatewaySimulator sim;
    std::unique_ptr<qel::test::ScopedEnv> ports;
    std::unique_ptr<frmMain> main;
    hosttest::RecordingPlugIn* recorder = nullptr;
};

} // namespace

TEST_F(GatewayHost, APortChosenOfflineIsRememberedThenConnectAndPollShowOn) {
    QAction* item = portItem();
    ASSERT_NE(item, nullptr) << "the Ports menu lists the simulator's terminal";
    sim.clearFrames();
    hosttest::expectNoModal([&] { item->trigger(); });
    EXPECT_EQ(sim.frameCount(), 0u) << "offline, choosing a port only remembers it";
    EXPECT_FALSE(main->Online);
    EXPECT_TRUE(portItem()->isChecked());

    connect();
    EXPECT_TRUE(main->Online);
    pollOnce();
    EXPECT_GE(sim.frameCount(kPoll), 1u);
    EXPECT_EQ(panelPicture(), "On");
    EXPECT_NE(main->LastPollReply.find("Success"), std::string::npos) << main->LastPollReply;
    main->grab().save(
        QString::fromStdString((qel::test::artifactDir() / "frmMain_online.png").string()));
}

// The edit goes to the gateway; a new configuration, then the gateway's one read back shows the
// tree that went down, with the edit.
TEST_F(GatewayHost, ApplyAfterAnEditThenScanShowsTheEdit) {
    portItem()->trigger();
    connect();
    pollOnce();
    pugi::xml_node fieldbus = elementWith("[FieldbusAddress]");
    ASSERT_TRUE(fieldbus);
    setAddress(fieldbus, "77");
    ASSERT_EQ(applyNamed("Plant"), "");
    EXPECT_GE(sim.frameCount(kDownload), 1u);
    EXPECT_TRUE(main->Timer1.running()) << "polling restarts after the transfer";
    // The error handler comes back without transactions too: no menu could add it again.
    main->LoadTree();
    const std::string applied = treeText();
    ASSERT_NE(applied.find("  Error Handler\n"), std::string::npos) << applied;

    main->NoWizardInNewMenu = true;
    runCommand([&] { main->mnuFileNew_Click(); });
    EXPECT_NE(valueOf(elementWith("[FieldbusAddress]"), "[FieldbusAddress]"), "77");
    sim.clearFrames();
    ASSERT_EQ(runCommand([&] { main->mnuFileScan_Click(); }), "");
    EXPECT_GE(sim.frameCount(0x20), 1u) << "the configuration came from the gateway";
    EXPECT_EQ(valueOf(elementWith("[FieldbusAddress]"), "[FieldbusAddress]"), "77");
    EXPECT_EQ(treeText(), applied);
    EXPECT_EQ(main->FilePath, "");
    EXPECT_TRUE(main->Timer1.running()) << "polling restarts after the transfer";
}

TEST_F(GatewayHost, RealTimersPollAndTheDownloadIsNeverInterrupted) {
    pollOnRealTimers();

    sim.clearFrames();
    ASSERT_EQ(applyNamed("Plant"), "");
    const auto frames = sim.frames();
    size_t first = frames.size(), last = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].command() == kDownload) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, frames.size()) << "the configuration went down";
    for (size_t i = first; i <= last; ++i)
        EXPECT_NE(frames[i].command(), kPoll) << "a poll frame between download packets at " << i;
    waitMs(800);
    EXPECT_GE(sim.frameCount(kPoll), 1u) << "polling goes on after the download";
}

// The gateway's firmware goes down in boot-loader telegrams while the poll timers run: no poll
// frame lands among them (it would break the telegram stream), and polling goes on afterwards.
TEST_F(GatewayHost, RealTimersPollAndTheFirmwareDownloadIsNeverInterrupted) {
    auto boot = qel::sim::BootLoaderMode::install(sim);
    const qel::test::TempDir dir;
    const fs::path firmware = dir.path() / "gw.s28";
    std::ofstream(firmware, std::ios::binary) << fwtest::firmwareText(
        {{0x10400, fwtest::pattern(300, 1)}, {0x10B0A, fwtest::pattern(20, 2)}}, '2', '8', 0x10400);
    pollOnRealTimers();

    sim.clearFrames();
    qel::setPromptHandler([&](const qel::Prompt& p) {
        qel::PromptAnswer a = qel::defaultAnswer(p);
        if (p.kind == qel::Prompt::Kind::OpenFile)
            a.text = firmware.string();
        return a;
    });
    const std::string error = runCommand([&] { main->RunNodeAction(-21); }, false);
    qel::setPromptHandler({});
    ASSERT_EQ(error, "");
    EXPECT_TRUE(boot->done());
    EXPECT_TRUE(boot->errors().empty()) << boot->errors().front();
    const auto frames = sim.frames();
    size_t enter = frames.size(), last = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].command() == 0x12 && enter == frames.size())
            enter = i;
        if (frames[i].bytes.size() == qel::sim::BootLoaderMode::TelegramSize)
            last = i;
    }
    ASSERT_LT(enter, last) << "the boot loader was entered and telegrams came";
    for (size_t i = enter + 1; i <= last; ++i) {
        EXPECT_EQ(frames[i].bytes.size(), qel::sim::BootLoaderMode::TelegramSize) << i;
        EXPECT_TRUE(frames[i].crcOk) << "a broken telegram at " << i;
    }
    sim.clearFrames();
    waitMs(2000);
    EXPECT_GE(sim.frameCount(kPoll), 1u) << "polling goes on after the download";
}

// A node named in place as a person types, a key every 700 ms, while the poll runs on its own
// timers: offline, where every answer is a timeout, and online. The command that opened the
// editor makes the next poll answer count as a change; applying it must neither end the naming
// nor take the keyboard from it.
TEST_F(GatewayHost, NamingInPlaceOutlastsThePollOnRealTimers) {
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    for (host::HostTimer* t : {&main->Timer1, &main->PollTimer})
        t->setManual(false);
    const struct {
        const char* name;
        bool online;
        const char* nodeType;
        const char* command;
        const char* typed;
    } cases[] = {
        {"offline, Add Node", false, "Sub-network", "Add Node", "PumpHouse1"},
        {"offline, Rename", false, "Node", "Rename", "BoilerRoom"},
        {"online, Add Node", true, "Sub-network", "Add Node", "PumpHouse2"},
        {"online, Rename", true, "Node", "Rename", "Condensate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.online && !main->Online) {
            portItem()->trigger();
            connect();
            ASSERT_TRUE(main->Online);
        }
        clickNode(c.nodeType);
        QAction* item = hosttest::visibleItem(main->mnuCustom1, c.command);
        ASSERT_NE(item, nullptr) << c.command;
        recorder->actions.clear();
        hosttest::expectNoModal([&] {
            hosttest::choose(*main, main->mnuCustom1, item);
            static_cast<void>(QTest::qWaitFor([&] { return labelEditor() != nullptr; }, 10000));
            // The offscreen platform leaves the activation with the closed menu; a window manager
            // hands it back to the main window.
            QApplication::setActiveWindow(main.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
            ASSERT_NE(labelEditor(), nullptr) << "the editor opened";
            ASSERT_EQ(QApplication::focusWidget(), labelEditor());
            const pugi::xml_node named = main->selectedElement();
            ASSERT_TRUE(named);
            typeSlowlyIntoTheEditor(c.typed);
            main->grab().save(QString::fromStdString(
                (qel::test::artifactDir() / "frmMain_naming_while_polling.png").string()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            waitForName(named, c.typed);
        });
        EXPECT_THAT(treeText(), ::testing::HasSubstr(std::string(c.typed) + "\n"));
        EXPECT_THAT(recorder->actions, ::testing::Contains(-19)) << "the poll went on";
        // The link state reaches the plug-in once the name is in: storing the name empties the
        // last answer (and drops the one held back), so the next poll, 5 s at most, tells it.
        const int32_t told = c.online ? -39 : -36;
        static_cast<void>(
            QTest::qWaitFor([&] { return std::ranges::count(recorder->actions, told) > 0; }, 7000));
        EXPECT_THAT(recorder->actions, ::testing::Contains(told));
        EXPECT_EQ(main->Online, c.online);
        EXPECT_EQ(panelPicture(), c.online ? "On" : "Off");
    }
}

// F2 opens the editor without a command: the poll's answers stay the same until the line goes
// away in the middle of the name. The lost link shows in the panel at once, the plug-in hears of
// it once the name is in.
TEST_F(GatewayHost, NamingWithF2OutlastsALinkLostMeanwhile) {
    portItem()->trigger();
    connect();
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    for (host::HostTimer* t : {&main->Timer1, &main->PollTimer})
        t->setManual(false);
    // The answer after the connect has been applied: later ones equal it.
    waitMs(main->PollTime + 1000);
    ASSERT_EQ(panelPicture(), "On");
    clickNode("Node");
    const pugi::xml_node named = main->selectedElement();
    recorder->actions.clear();
    AnswerAll linkMessages;
    QTest::keyClick(main->tvTreeView, Qt::Key_F2);
    ASSERT_NE(labelEditor(), nullptr) << "the editor opened";
    ASSERT_EQ(QApplication::focusWidget(), labelEditor());
    QTest::keyClick(labelEditor(), Qt::Key_A, Qt::ControlModifier);
    typeSlowlyIntoTheEditor("Feed Pumps", [&](size_t i) {
        if (i == 2)
            sim.closeLine();
    });
    EXPECT_EQ(panelPicture(), "Off") << "the panel follows the link while the name is typed";
    EXPECT_THAT(pollActions(), ::testing::IsEmpty()) << "nothing is told while the name is typed";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    waitForName(named, "Feed Pumps");
    static_cast<void>(
        QTest::qWaitFor([&] { return std::ranges::count(recorder->actions, -36) > 0; }, 3000));
    EXPECT_THAT(recorder->actions, ::testing::Contains(-36));
    EXPECT_FALSE(main->Online);
    EXPECT_THAT(treeText(), ::testing::HasSubstr("Feed Pumps\n"));
}

// A command can take the link down long before it ends. While its box is up, the connection light
// under it already says what the box says.
TEST_F(GatewayHost, TheLightIsOffUnderTheBoxThatTellsOfALostLink) {
    portItem()->trigger();
    connect();
    pollOnce();
    ASSERT_EQ(panelPicture(), "On");
    sim.closeLine();
    ReadEachBox boxes([&] { return panelPicture(); });
    runCommand([&] { pollOnce(); }, false);
    ASSERT_THAT(boxes.seen, ::testing::ElementsAre(::testing::HasSubstr("lost")));
    EXPECT_THAT(boxes.lightUnderBox, ::testing::ElementsAre("Off"));
    EXPECT_EQ(panelPicture(), "Off");
}

// The port chosen again while online, its gateway silent: the window asks whether to retry, and
// the light says offline meanwhile, as under Connect's question.
TEST_F(GatewayHost, TheLightIsOffWhileAPortChosenAnewWaitsForItsGateway) {
    portItem()->trigger();
    connect();
    pollOnce();
    ASSERT_EQ(panelPicture(), "On");
    qel::sim::FaultRule silence;
    silence.silent = true;
    sim.addFault(silence);
    ReadEachBox boxes([&] { return panelPicture(); });
    runCommand([&] { portItem()->trigger(); }, false);
    ASSERT_THAT(boxes.seen, ::testing::ElementsAre(::testing::HasSubstr("does not answer")));
    EXPECT_THAT(boxes.lightUnderBox, ::testing::ElementsAre("Off"));
    EXPECT_EQ(panelPicture(), "Off");
}

// The link breaks while the program is online: a gateway that falls silent or whose line goes away
// is reported lost by the link itself, which goes offline with its message. The panel turns
// "Off", the plug-in hears of it (-36) and, being offline already, has no reconnect pending (-44).
struct LinkBreak {
    const char* name;
    std::function<void(qel::sim::GatewaySimulator&)> breakIt;
    std::vector<int32_t> actions;
    friend void PrintTo(const LinkBreak& c, std::ostream* out) { *out << c.name; }
};

class LostLink : public GatewayHost, public ::testing::WithParamInterface<LinkBreak> {};

TEST_P(LostLink, TurnsThePanelOffAndTellsThePlugIn) {
    const LinkBreak& c = GetParam();
    portItem()->trigger();
    connect();
    pollOnce();
    ASSERT_EQ(panelPicture(), "On");
    pollActions();

    c.breakIt(sim);
    AnswerAll answers;
    EXPECT_EQ(runCommand([&] { pollOnce(); }, false), "");
    EXPECT_EQ(panelPicture(), "Off");
    EXPECT_FALSE(main->Online);
    EXPECT_EQ(pollActions(), c.actions);
    EXPECT_EQ(recorder->answers[-44], "False");
    EXPECT_EQ(answers.retriesOffered, 0);
    EXPECT_THAT(answers.seen, ::testing::Contains(::testing::HasSubstr("lost")))
        << "the link's message";

    // The next poll finds the link still down and asks nothing more.
    answers.retriesOffered = 0;
    EXPECT_EQ(runCommand([&] { pollOnce(); }, false), "");
    EXPECT_EQ(panelPicture(), "Off");
    EXPECT_TRUE(pollActions().empty());
    EXPECT_EQ(answers.retriesOffered, 0);
}

INSTANTIATE_TEST_SUITE_P(Breaks, LostLink,
                         ::testing::Values(LinkBreak{"Silent",
                                                     [](qel::sim::GatewaySimulator& sim) {
                                                         qel::sim::FaultRule silence;
                                                         silence.silent = true;
                                                         sim.addFault(silence);
                                                     },
                                                     {-36, -44}},
                                           LinkBreak{"LineGone",
                                                     [](qel::sim::GatewaySimulator& sim) {
                                                         sim.closeLine();
                                                     },
                                                     {-36, -44}}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

constexpr int kGoOffline = 57;

// The main window shown with the keyboard, values typed into its grid as a person types them.
class GatewayHostTyping : public GatewayHost {
protected:
    // Answers the file dialogs with file and the question about unsaved changes (Yes, No,
    // Cancel) with *unsaved, keeping what that question said in questions; every other prompt
    // with its default button. Until the test ends.
    void answerFileDialogsAndQuestions(const fs::path& file, const int* unsaved,
                                       std::vector<std::string>* questions) {
        qel::setPromptHandler([=](const qel::Prompt& p) {
            qel::PromptAnswer a = qel::defaultAnswer(p);
            if (p.kind == qel::Prompt::Kind::SaveFile || p.kind == qel::Prompt::Kind::OpenFile)
                a.text = file.string();
            if (p.kind == qel::Prompt::Kind::Message && (p.style & 0xF) == qel::mb::YesNoCancel) {
                questions->push_back(p.text);
                a.button = *unsaved;
            }
            return a;
        });
    }
    void TearDown() override {
        qel::setPromptHandler({});
        GatewayHost::TearDown();
    }
    void showActive() {
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void pollOnRealTimers() {
        for (host::HostTimer* t : {&main->Timer1, &main->PollTimer})
            t->setManual(false);
    }
    // A left click on the node of the element that holds the property.
    void clickNodeWith(const char* property) {
        const pugi::xml_node element = elementWith(property);
        ASSERT_TRUE(element) << property;
        QTreeWidgetItem* node = main->nodeByKey(element.attribute("NodeKey").value());
        ASSERT_NE(node, nullptr);
        main->tvTreeView->scrollToItem(node);
        QTest::mouseClick(main->tvTreeView->viewport(), Qt::LeftButton, {},
                          main->tvTreeView->visualItemRect(node).center());
        ASSERT_EQ(main->tvTreeView->currentItem(), node);
    }
    // A left click on the value of the grid's row of that name.
    void clickValue(const QString& name) {
        qel::Tabulon* grid = main->tbTabulon;
        qel::FlexGrid* cells = grid->grid();
        for (int r = 0; r < cells->Rows(); ++r)
            if (cells->text(r, 1) == name) {
                QTest::mouseClick(cells, Qt::LeftButton, {},
                                  QPoint(cells->colPos(2) + cells->colWidth(2) / 2,
                                         cells->rowPos(r) + cells->rowHeight() / 2));
                ASSERT_EQ(grid->SelectedName().toStdString(), name.toStdString());
                ASSERT_NE(QApplication::focusWidget(), nullptr)
                    << "active: " << (QApplication::activeWindow() != nullptr);
                return;
            }
        FAIL() << "no row " << name.toStdString();
    }
    // A left click on the toolbar's button of an option command.
    void clickOptionButton(int action) {
        QAction* button = main->optionButton(action);
        ASSERT_NE(button, nullptr) << action;
        QWidget* shown = main->tbToolBar->widgetForAction(button);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->isEnabled()) << action;
        QTest::mouseClick(shown, Qt::LeftButton);
    }
    // Keys typed at once, each to whatever has the keyboard then; '\r' is Enter.
    static void typeKeys(const std::string& keys) {
        for (const char c : keys) {
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            if (c == '\r')
                QTest::keyClick(to, Qt::Key_Return);
            else
                QTest::keyClick(to, c);
        }
    }
    // Keys as a person types them, one every 800 ms, each to whatever has the keyboard then.
    static void typeSlowly(const std::string& keys) {
        for (const char c : keys) {
            QTest::qWait(800);
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            QTest::keyClick(to, c);
        }
    }
    // The first node named in place with F2, the text typed over its name; named is its element.
    void startNaming(const char* name, pugi::xml_node* named = nullptr) {
        clickNode("Node");
        if (named != nullptr)
            *named = main->selectedElement();
        QTest::keyClick(main->tvTreeView, Qt::Key_F2);
        ASSERT_NE(labelEditor(), nullptr) << "the editor opened";
        QTest::keyClick(labelEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(labelEditor(), name);
    }
    // Online, the answer kept back while naming told the plug-in nothing; the next poll tells it
    // the link once.
    void expectTheKeptAnswerDroppedOnline() {
        waitMs(500);
        EXPECT_THAT(pollActionsFrom(0), ::testing::IsEmpty()) << "the answer of before is dropped";
        EXPECT_TRUE(main->Online);
        pollOnce();
        EXPECT_EQ(pollActionsFrom(0), std::vector<int32_t>{-39});
        EXPECT_EQ(panelPicture(), "On");
    }
    // The actions sent since i among the poll cycle's.
    std::vector<int32_t> pollActionsFrom(size_t i) const {
        std::vector<int32_t> out;
        for (; i < recorder->actions.size(); ++i) {
            const int32_t a = recorder->actions[i];
            if (a == -36 || a == -39 || a == -43 || a == -44)
                out.push_back(a);
        }
        return out;
    }
};

} // namespace

// A value typed without Enter, then a click on Connect or Go Offline on the toolbar: the click
// commits the value, whose change rebuilds the option buttons, the clicked one too. The click
// still runs its own command, and the value is kept.
TEST_F(GatewayHostTyping, AToolbarClickAfterATypedValueRunsItsOwnCommand) {
    portItem()->trigger();
    showActive();
    const pugi::xml_node fieldbus = elementWith("[FieldbusAddress]");
    ASSERT_TRUE(fieldbus);
    const struct {
        int button;
        const char* typed;
        bool online;
    } clicks[] = {{kConnect, "7", true}, {kGoOffline, "9", false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.button);
        // The connect's progress window had the keyboard; the window manager hands it back.
        showActive();
        clickNodeWith("[FieldbusAddress]");
        clickValue("Fieldbus address");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeKeys(c.typed);
        recorder->actions.clear();
        AnswerAll prompts;
        clickOptionButton(c.button);
        EXPECT_EQ(valueOf(fieldbus, "[FieldbusAddress]"), c.typed);
        const auto change = std::ranges::find(recorder->actions, -12);
        ASSERT_NE(change, recorder->actions.end()) << "the typed value reached the plug-in";
        EXPECT_NE(std::find(change, recorder->actions.end(), c.button), recorder->actions.end())
            << "the clicked command ran after the commit";
        for (int32_t a : recorder->actions)
            EXPECT_TRUE(a <= 0 || a == c.button) << "another command ran: " << a;
        EXPECT_EQ(main->Online, c.online);
        EXPECT_THAT(prompts.seen,
                    ::testing::Not(::testing::Contains(::testing::HasSubstr("bad_alloc"))));
    }
}

// Commands clicked while the poll's action runs, Go Offline on the toolbar and Copy in the node's
// menu: neither is taken. Each click is refused with the warning and the notice, the link stays
// up, and nothing runs once the action has ended. Clicked again then, each runs.
TEST_F(GatewayHostTyping, CommandsClickedWhileThePollRunsAreRefusedAndRunWhenClickedAgain) {
    portItem()->trigger();
    showActive();
    connect();
    ASSERT_TRUE(main->Online);
    clickNode("Node");
    ASSERT_TRUE(main->mnuCopy->isVisible() && main->mnuCopy->isEnabled());
    recorder->actions.clear();
    hosttest::RefusalWatch refusals(*main);
    bool clicked = false;
    recorder->during = [&](int32_t index) {
        clicked = true;
        EXPECT_EQ(index, -18) << "the poll's action";
        refusals.expectRefused("Go Offline", [&] { clickOptionButton(kGoOffline); });
        refusals.expectRefused("Copy in the node menu", [&] {
            EXPECT_FALSE(hosttest::chooseIfItOpens(*main, main->mnuCustom1, main->mnuCopy));
        });
    };
    main->Timer1_Timer();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(refusals.noticeGoesAway());
    waitMs(1000);
    const auto ran = [&](int32_t action) { return std::ranges::count(recorder->actions, action); };
    EXPECT_EQ(ran(kGoOffline), 0);
    EXPECT_EQ(ran(-15), 0);
    EXPECT_TRUE(main->Online);

    hosttest::expectNoModal([&] {
        hosttest::choose(*main, main->mnuCustom1, main->mnuCopy);
        clickOptionButton(kGoOffline);
    });
    EXPECT_EQ(ran(-15), 1);
    EXPECT_EQ(ran(kGoOffline), 1);
    EXPECT_FALSE(main->Online);
    EXPECT_EQ(refusals.beeps(), 2);
}

// A value typed into the grid and not entered, then a command chosen while the poll's action runs
// (Save, New, Open, a recent file, Scan, closing the window): the window takes none of them. The
// choice is refused with the warning and the notice; the configuration is neither saved, replaced
// nor closed, and the value stays being typed, the keyboard in its editor. Entered then and saved,
// it is in the file.
TEST_F(GatewayHostTyping, ACommandChosenWhileThePollRunsIsRefusedAndTheTypedValueStaysBeingTyped) {
    portItem()->trigger();
    connect();
    main->NoWizardInNewMenu = true;
    const qel::test::TempDir dir;
    const fs::path file = dir.path() / "plant.cfg";
    // No question about unsaved changes may come; answered, it would keep them.
    const int yes = qel::mb::Yes;
    std::vector<std::string> questions;
    answerFileDialogsAndQuestions(file, &yes, &questions);
    showActive();
    {
        // The configuration has no name yet: its name window takes the proposal.
        const hosttest::NameWindowConfirmer nameWindow;
        ASSERT_EQ(runCommand([&] { main->SaveFileAs(); }, false), "");
    }
    ASSERT_EQ(main->FilePath, file.string());
    const struct {
        const char* name;
        std::function<void()> command;
        const char* typed;
    } commands[] = {
        {"Save",
         [&] {
             EXPECT_FALSE(hosttest::chooseIfItOpens(*main, main->mnuFile, main->mnuFilemnuSave));
         },
         "7"},
        {"New",
         [&] { EXPECT_FALSE(hosttest::chooseIfItOpens(*main, main->mnuFile, main->mnuFileNew)); },
         "8"},
        {"Open",
         [&] { EXPECT_FALSE(hosttest::chooseIfItOpens(*main, main->mnuFile, main->mnuFileOpen)); },
         "9"},
        {"a recent file",
         [&] {
             EXPECT_FALSE(hosttest::chooseIfItOpens(*main, main->mnuFile, main->mnuFileMRU[0]));
         },
         "10"},
        {"Scan",
         [&] { EXPECT_FALSE(hosttest::chooseIfItOpens(*main, main->mnuTools, main->mnuFileScan)); },
         "11"},
        {"closing the window", [&] { EXPECT_FALSE(main->close()); }, "12"},
    };
    hosttest::RefusalWatch refusals(*main);
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        // The person's pause before the next value.
        waitMs(800);
        showActive();
        clickNodeWith("[FieldbusAddress]");
        clickValue("Fieldbus address");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeKeys(c.typed);
        QWidget* editor = QApplication::focusWidget();
        const std::string stored = valueOf(elementWith("[FieldbusAddress]"), "[FieldbusAddress]");
        ASSERT_NE(stored, c.typed);
        const std::string saved = hosttest::readFile(file);
        const auto savedAt = fs::last_write_time(file);
        recorder->actions.clear();
        bool chosen = false;
        recorder->during = [&](int32_t index) {
            if (chosen)
                return;
            chosen = true;
            EXPECT_EQ(index, -18) << "the poll's action";
            refusals.expectRefused(c.name, c.command);
            EXPECT_TRUE(main->isVisible());
        };
        const auto before = main->ConfigDoc;
        main->Timer1_Timer();
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(refusals.noticeGoesAway());
        waitMs(1000);
        recorder->during = nullptr;
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->ConfigDoc, before) << "the configuration was replaced";
        EXPECT_THAT(questions, ::testing::IsEmpty());
        for (int32_t a : recorder->actions)
            EXPECT_TRUE(a == -18 || a == -19 || a == -42) << "the plug-in heard of " << a;
        EXPECT_TRUE(hosttest::readFile(file) == saved);
        EXPECT_EQ(fs::last_write_time(file), savedAt) << "written during the poll";
        // Still being typed, nothing stored yet.
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_TRUE(main->tbTabulon->typedValue().has_value());
        if (const auto* text = qobject_cast<QLineEdit*>(editor)) {
            EXPECT_EQ(text->text().toStdString(), c.typed);
        }
        EXPECT_EQ(valueOf(elementWith("[FieldbusAddress]"), "[FieldbusAddress]"), stored);

        // The person ends the value and saves.
        typeKeys("\r");
        EXPECT_EQ(valueOf(elementWith("[FieldbusAddress]"), "[FieldbusAddress]"), c.typed);
        hosttest::expectNoModal(
            [&] { hosttest::choose(*main, main->mnuFile, main->mnuFilemnuSave); });
        EXPECT_GT(fs::last_write_time(file), savedAt) << "written";
        EXPECT_TRUE(hosttest::readFile(file) != saved);
    }
    // The file holds the last value entered.
    hosttest::expectNoModal([&] { hosttest::choose(*main, main->mnuFile, main->mnuFileOpen); });
    EXPECT_EQ(valueOf(elementWith("[FieldbusAddress]"), "[FieldbusAddress]"), "12");
    EXPECT_THAT(questions, ::testing::IsEmpty());
    qel::setPromptHandler({});
}

// Values typed into the grid at a person's pace after an earlier Enter (so the next poll answer
// counts as a change), with a pause across a poll before the Enter: what is stored is what was
// typed. The panel follows the link meanwhile; the plug-in hears of the link once the edit is in.
TEST_F(GatewayHostTyping, GridValuesTypedAtAPersonsPaceOutlastThePoll) {
    showActive();
    pollOnRealTimers();
    const struct {
        const char* property;
        const char* row;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"[ReceiveCounterLocation]", "Receive counter address", "0x0020", "32"},
        {"[FieldbusAddress]", "Fieldbus address", "10", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        showActive();
        clickNodeWith(c.property);
        const pugi::xml_node element = elementWith(c.property);
        // The earlier Enter: a value committed, the last poll answer forgotten.
        clickValue(c.row);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeKeys(std::string("1\r"));
        ASSERT_EQ(valueOf(element, c.property), "1");
        // Whether the next answer counts as a change: then the plug-in hears of it.
        const bool counts = main->LastPollReply.empty();
        const size_t before = recorder->actions.size();
        hosttest::expectNoModal([&] {
            clickValue(c.row);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            typeSlowly(c.typed);
            // A pause longer than the poll, the editor still open.
            QTest::qWait(main->PollTime + 1500);
            EXPECT_THAT(recorder->actions, ::testing::Contains(-19)) << "the poll went on";
            EXPECT_THAT(pollActionsFrom(before), ::testing::IsEmpty())
                << "nothing is told while the value is typed";
            EXPECT_EQ(panelPicture(), "Off");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(valueOf(element, c.property), c.stored);
        // The commit's own refresh makes the answer kept back stale: the next poll tells the
        // plug-in, once.
        static_cast<void>(QTest::qWaitFor([&] { return !pollActionsFrom(before).empty(); },
                                          counts ? main->PollTime + 2000 : 500));
        EXPECT_EQ(pollActionsFrom(before),
                  counts ? std::vector<int32_t>{-36} : std::vector<int32_t>{});
        EXPECT_EQ(valueOf(element, c.property), c.stored);
    }
}

// A poll answer kept back while a node is named belongs to the connection it was fetched on:
// Connect meanwhile makes it stale (the name goes in before the Connect), and nothing must take
// the new link down again.
TEST_F(GatewayHostTyping, AnAnswerKeptWhileNamingIsDroppedByConnect) {
    portItem()->trigger();
    showActive();
    pugi::xml_node named;
    ASSERT_NO_FATAL_FAILURE(startNaming("Dosing", &named));
    pollOnce();
    EXPECT_EQ(panelPicture(), "Off");
    recorder->actions.clear();
    AnswerAll prompts;
    clickOptionButton(kConnect);
    ASSERT_TRUE(main->Online);
    EXPECT_EQ(labelEditor(), nullptr) << "the name went in first";
    waitForName(named, "Dosing");
    expectTheKeptAnswerDroppedOnline();
}

// A name typed in the tree and not yet entered, then a click on a toolbar button. A button whose
// command may rebuild the tree or the menus (every command the options document brings, the edit
// buttons, Up One Level) takes the name first, as the menus do, and its command acts on the
// renamed node; across the poll buttons, which rebuild nothing, the naming goes on until Enter.
// Either way the node keeps the name and the plug-in hears of it.
TEST_F(GatewayHostTyping, AToolbarClickWhileANameIsTypedKeepsTheName) {
    portItem()->trigger();
    connect();
    ASSERT_TRUE(main->Online);
    // The poll buttons, shown as the start switch "dev" shows them.
    for (QAction* a : main->tbToolBar->actions())
        if (a->objectName() == "Poll" || a->objectName() == "StopPoll")
            a->setVisible(true);
    const auto key = [](int action) { return "ToolbarKey" + std::to_string(action); };
    const struct {
        std::string button;
        int action; // sent by the button; 0: none
        bool entersFirst;
        const char* typed;
    } clicks[] = {
        {key(kGoOffline), kGoOffline, true, "Mixer"},
        {key(kConnect), kConnect, true, "Dosing"},
        {key(-15), -15, true, "Intake"}, // Copy
        {"Up One Level", 0, true, "Sludge"},
        {"Poll", -18, false, "Filters"},
        {"StopPoll", 0, false, "Aeration"},
        // Its own new folder's naming starts afterwards.
        {key(15), 15, true, "Outlet"}, // Add Transactions Folder
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.button);
        showActive();
        pugi::xml_node named;
        ASSERT_NO_FATAL_FAILURE(startNaming(c.typed, &named));
        QAction* button = nullptr;
        for (QAction* a : main->tbToolBar->actions())
            if (a->objectName().toStdString() == c.button)
                button = a;
        ASSERT_NE(button, nullptr);
        QWidget* shown = main->tbToolBar->widgetForAction(button);
        ASSERT_TRUE(shown != nullptr && shown->isVisible() && shown->isEnabled());
        recorder->actions.clear();
        AnswerAll prompts;
        QTest::mouseClick(shown, Qt::LeftButton);
        const auto renamed = std::ranges::find(recorder->actions, -32);
        if (c.entersFirst) {
            ASSERT_NE(renamed, recorder->actions.end()) << "the name went in";
            if (c.action != 0) {
                EXPECT_NE(std::find(renamed, recorder->actions.end(), c.action),
                          recorder->actions.end())
                    << "the command ran after the name went in";
            }
        } else {
            EXPECT_EQ(renamed, recorder->actions.end());
            if (c.action != 0) {
                EXPECT_THAT(recorder->actions, ::testing::Contains(c.action));
            }
            ASSERT_NE(labelEditor(), nullptr) << "the naming goes on";
            QTest::keyClick(labelEditor(), Qt::Key_Return);
        }
        waitForName(named, c.typed);
        EXPECT_THAT(recorder->actions, ::testing::Contains(-32)) << "the plug-in heard of it";
        EXPECT_THAT(treeText(), ::testing::HasSubstr(std::string(c.typed) + "\n"));
        if (c.button == "Up One Level") {
            EXPECT_EQ(main->tvTreeView->currentItem()->text(0), "Sub-network interface")
                << "the selection went up from the renamed node";
        }
        if (c.action == kGoOffline || c.action == kConnect) {
            EXPECT_EQ(main->Online, c.action == kConnect);
        }
    }
}

// A Scan begun from the Tools menu while a node is named ends the polling that fetched the answer
// kept back: the plug-in hears of that answer neither inside the Scan's wait nor after it, and the
// next poll tells it the link once.
TEST_F(GatewayHostTyping, AnAnswerKeptWhileNamingIsDroppedByAScan) {
    portItem()->trigger();
    connect();
    // A gateway that holds a configuration to scan.
    ASSERT_EQ(applyNamed("Plant"), "");
    ASSERT_TRUE(main->Online);
    showActive();
    ASSERT_NO_FATAL_FAILURE(startNaming("Dosing"));
    // The Apply's refresh forgot the last answer: the next one counts as a change, kept back.
    ASSERT_TRUE(main->LastPollReply.empty());
    pollOnce();
    ASSERT_NE(labelEditor(), nullptr) << "the naming goes on";
    recorder->actions.clear();
    const std::string shown =
        runCommand([&] { hosttest::choose(*main, main->mnuTools, main->mnuFileScan); });
    EXPECT_EQ(shown, "");
    ASSERT_THAT(recorder->actions, ::testing::Contains(-5)) << "the Scan ran";
    ASSERT_FALSE(main->Busy) << "the Scan ended";
    expectTheKeptAnswerDroppedOnline();
}

// Enter on a name just as a poll answer falls due: the answer waits until the name is in, so the
// node it names is still there, and the plug-in hears of the name.
TEST_F(GatewayHostTyping, ANameEnteredAsAPollAnswerFallsDueIsKept) {
    portItem()->trigger();
    showActive();
    pugi::xml_node named;
    ASSERT_NO_FATAL_FAILURE(startNaming("Dosing", &named));
    // A poll cycle begins; its answer is fetched on the poll timer's next tick.
    main->Timer1.fire();
    ASSERT_TRUE(main->PollTimer.running());
    waitMs(500);
    recorder->actions.clear();
    QTest::keyClick(labelEditor(), Qt::Key_Return);
    // The tick falls due before the window has handled the Enter.
    main->PollTimer.setManual(false);
    QThread::msleep(static_cast<unsigned long>(main->PollTimer.interval()) + 200);
    waitForName(named, "Dosing");
    EXPECT_THAT(recorder->actions, ::testing::Contains(-19)) << "the answer was fetched";
    EXPECT_THAT(recorder->actions, ::testing::Contains(-32)) << "the plug-in heard of the name";
    EXPECT_THAT(treeText(), ::testing::HasSubstr("Dosing\n"));
}

// Enter on a name just before a command's wait, so that the name waits to go in until the
// command has ended. A node the person selects as soon as it has, before the name is in, stays
// selected with its rows in the grid, and the name goes into the node it was typed for. Entered
// as it stood, the name moves the selection neither.
TEST_F(GatewayHostTyping, ANodeSelectedWhileANameWaitsToGoInStaysSelected) {
    showActive();
    for (const char* round : {"a new name", "the name as it stands"}) {
        SCOPED_TRACE(round);
        pugi::xml_node named;
        ASSERT_NO_FATAL_FAILURE(startNaming("Dosing", &named));
        QTest::keyClick(labelEditor(), Qt::Key_Return);
        // The command begins before the window has taken the name.
        main->Busy = true;
        QTest::qWait(150);
        ASSERT_EQ(labelEditor(), nullptr);
        ASSERT_STRNE(named.attribute("Name").value(), "") << "the element keeps a name";
        main->Busy = false;
        ASSERT_NO_FATAL_FAILURE(clickNode("Fieldbus"));
        waitForName(named, "Dosing");
        QTest::qWait(200);
        EXPECT_STREQ(main->selectedElement().attribute("Type").value(), "Fieldbus");
        std::vector<std::string> rows;
        for (int i = 0; i < main->tbTabulon->RowCount(); ++i)
            rows.push_back(main->tbTabulon->row(i).Name.toStdString());
        EXPECT_THAT(rows, ::testing::Contains("Fieldbus type")) << "the grid shows its rows";
    }
    EXPECT_THAT(treeText(), ::testing::HasSubstr("Dosing\n"));
}

// A name typed in the tree and not yet entered when a command is given goes in before the command
// reads the configuration: Save writes it, Apply sends it down (a Scan brings it back), closing
// the window asks to save it and a node command's rebuild keeps it.
TEST_F(GatewayHostTyping, ANameBeingTypedGoesInBeforeTheCommandGiven) {
    portItem()->trigger();
    connect();
    const qel::test::TempDir dir;
    const fs::path file = dir.path() / "plant.cfg";
    // The file to save to and to open; the answer to a question with Yes, No and Cancel.
    int unsavedAnswer = qel::mb::No;
    std::vector<std::string> questions;
    answerFileDialogsAndQuestions(file, &unsavedAnswer, &questions);
    auto clickToolButton = [&](const char* key) {
        QAction* button = nullptr;
        for (QAction* a : main->tbToolBar->actions())
            if (a->objectName() == key)
                button = a;
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(main->tbToolBar->widgetForAction(button), Qt::LeftButton);
    };
    // A command that asks for the configuration's name first.
    auto naming = [&](const std::function<void()>& command) {
        ASSERT_EQ(qel::test::driveModal(
                      "frmInputCfgName",
                      [](QWidget* w) {
                          w->findChild<QLineEdit*>("Text1")->setText("Plant");
                          w->findChild<QPushButton*>("cmdOK")->click();
                      },
                      [&] { return runCommand(command, false); }, 60000),
                  "");
    };
    // What the gateway or the file holds, read back into a fresh configuration.
    auto readBack = [&](const std::function<void()>& read) {
        main->NoWizardInNewMenu = true;
        runCommand([&] { main->mnuFileNew_Click(); }, false);
        ASSERT_EQ(treeText().find("Filters\n"), std::string::npos) << "a new configuration";
        ASSERT_EQ(runCommand(read, false), "");
    };
    // Each name is typed into the editor of a new folder, or with F2 over the name of the last
    // folder read back.
    const struct {
        const char* name;
        bool f2;
        const char* typed;
        std::function<void()> command;
    } cases[] = {
        {"Save on the toolbar, then Open", false, "Filters",
         [&] {
             naming([&] { clickToolButton("Save"); });
             readBack([&] { main->mnuFileOpen_Click(); });
         }},
        // The configuration is as its file holds it: only the name makes closing ask.
        {"closing the window, the question cancelled", true, "Sludge",
         [&] {
             questions.clear();
             // Earlier tests may have turned the question off.
             main->WarningOnUnsaved = true;
             main->PushHostSettings(false);
             unsavedAnswer = qel::mb::Cancel;
             main->close();
             unsavedAnswer = qel::mb::No;
             EXPECT_EQ(questions.size(), 1u) << "closing asked whether to save the name";
             ASSERT_TRUE(main->isVisible());
         }},
        {"Apply on the toolbar, then Scan", false, "Intake",
         [&] {
             // The configuration opened from the file has its name already.
             ASSERT_EQ(runCommand([&] { clickToolButton("Apply"); }, false), "");
             ASSERT_THAT(sim.frameCount(kDownload), ::testing::Ge(1u)) << "the Apply went down";
             readBack([&] { main->mnuFileScan_Click(); });
         }},
        // The menu opens over the editor; its command rebuilds the tree.
        {"a command from the node's menu", true, "Mixer",
         [&] {
             QAction* insert =
                 hosttest::visibleItem(main->mnuCustom1, "Insert Transactions Folder");
             ASSERT_NE(insert, nullptr);
             hosttest::choose(*main, main->mnuCustom1, insert);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showActive();
        if (c.f2) {
            clickNode("Node");
            QTreeWidgetItem* node = main->tvTreeView->currentItem();
            ASSERT_GT(node->childCount(), 0);
            QTreeWidgetItem* folder = node->child(node->childCount() - 1);
            QTest::mouseClick(main->tvTreeView->viewport(), Qt::LeftButton, {},
                              main->tvTreeView->visualItemRect(folder).center());
            QTest::keyClick(main->tvTreeView, Qt::Key_F2);
        } else {
            clickNode("Node");
            QAction* add = hosttest::visibleItem(main->mnuCustom1, "Add Transactions Folder");
            ASSERT_NE(add, nullptr);
            hosttest::choose(*main, main->mnuCustom1, add);
            static_cast<void>(QTest::qWaitFor([&] { return labelEditor() != nullptr; }, 10000));
            // The offscreen platform leaves the activation with the closed menu.
            showActive();
        }
        ASSERT_NE(labelEditor(), nullptr) << "the editor opened";
        QTest::keyClick(labelEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(labelEditor(), c.typed);
        c.command();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_THAT(treeText(), ::testing::HasSubstr(std::string(c.typed) + "\n"));
    }
    qel::setPromptHandler({});
}
