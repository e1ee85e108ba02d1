// The main window with the real plug-in on a simulated gateway that does not answer: what the user
// clicks while Connect waits for it under its wait box, which does not keep the main window from
// taking clicks and keys.
#include "FileMenu.h"
#include "MainWindowDriving.h"
#include "MenuChoice.h"
#include "NoModal.h"
#include "RecordingPlugIn.h"
#include "StepsWhileWaiting.h"

#include "GatewaySimulator.h"
#include "common/XMLFunctions.h"
#include "host/frmMain.h"
#include "platform/Prompts.h"
#include "testing/PseudoTerminal.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using host::frmMain;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr int kConnect = 58;
constexpr int kCut = -16;
constexpr int kDelete = -17;

// Prompts answered as the user answers them, each noted: Retry to the question whether to try the
// gateway again until the clicks meant for the wait are made (a watchdog gives up after many
// tries), then Cancel; Yes to a question, OK to a message.
class Answers {
public:
    explicit Answers(const bool& clicksMade) {
        qel::setPromptHandler([this, &clicksMade](const qel::Prompt& p) {
            qel::PromptAnswer a = qel::defaultAnswer(p);
            if (p.kind == qel::Prompt::Kind::SaveFile && !saveAs.empty())
                a.text = saveAs;
            if (p.kind != qel::Prompt::Kind::Message)
                return a;
            const int buttons = p.style & 0xF;
            if (buttons == qel::mb::RetryCancel) {
                a.button = clicksMade || ++retries > 30 ? qel::mb::Cancel : qel::mb::Retry;
                return a;
            }
            seen.push_back(p.text);
            if (buttons == qel::mb::YesNo || buttons == qel::mb::YesNoCancel) {
                // A question stays open while it is read; its box lets the window's timers run.
                if (thinkMs > 0)
                    QTest::qWait(thinkMs);
                a.button = qel::mb::Yes;
            }
            return a;
        });
    }
    ~Answers() { qel::setPromptHandler({}); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;
    // Every prompt but the retry question, in order.
    std::vector<std::string> seen;
    // How long a question stays open before it is answered.
    int thinkMs = 0;
    // The file the save dialog is answered with; none cancels it.
    std::string saveAs;

private:
    int retries = 0;
};

// Two nodes "Pump" and "Valve" named by typing, the gateway's port chosen while offline (which
// only remembers it), a gateway that stays silent.
class WhileConnecting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.errorText();
        ports.emplace("QELCONFIG_EXTRA_PORTS", sim.devicePath());
        qel::sim::FaultRule silent;
        silent.silent = true;
        sim.addFault(silent);
        main = std::make_unique<frmMain>(std::vector<std::string>{}, qel::test::binDir());
        hosttest::expectNoModal([&] {
            main->Load();
            main->unloadSplash();
        });
        ASSERT_FALSE(main->StartAborted);
        // The poll is an action too: only Connect waits here.
        for (host::HostTimer* t : {&main->Timer1, &main->PollTimer, &main->Timer2})
            t->setManual(true);
        main->WarningOnDelete = true;
        main->resize(900, 600);
        activate();
        main->mnuPorts_Click();
        main->Timer2.fire();
        QAction* port = nullptr;
        for (QAction* a : main->mnuPortsChild)
            if (a->isVisible() && a->text().toStdString() == sim.devicePath())
                port = a;
        ASSERT_NE(port, nullptr) << "the simulator's port is in the Ports menu";
        hosttest::expectNoModal([&] { port->trigger(); });
        ASSERT_NO_FATAL_FAILURE(nameNode(nodeOfType("Node"), "Pump"));
        ASSERT_NO_FATAL_FAILURE(addNode("Valve"));
    }
    void TearDown() override {
        if (!main || !main->isVisible())
            return;
        main->WarningOnUnsaved = false;
        main->PushHostSettings(false);
        hosttest::expectNoModal([&] { main->close(); });
    }

    // The main window active, as a click into it makes it with a window manager.
    void activate() {
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    QTreeWidgetItem* nodeOfType(const char* type) const {
        for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it)
            if (std::string_view(type) == main->ConfigDoc->document_element()
                                              .find_node([&](pugi::xml_node n) {
                                                  return frmMain::keyOf(*it) ==
                                                         n.attribute("NodeKey").value();
                                              })
                                              .attribute("Type")
                                              .value())
                return *it;
        return nullptr;
    }
    QTreeWidgetItem* nodeNamed(const char* name) const {
        for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }
    // Whether the configuration holds an element of that name.
    bool holds(const char* name) const {
        return qel::FindByAttribute("Name", name, main->ConfigDoc->document_element());
    }
    void click(QTreeWidgetItem* node, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(node, nullptr);
        main->tvTreeView->scrollToItem(node);
        QTest::mouseClick(main->tvTreeView->viewport(), button, {},
                          main->tvTreeView->visualItemRect(node).center());
    }
    void clickButton(int action) {
        QAction* button = main->optionButton(action);
        ASSERT_NE(button, nullptr) << action;
        ASSERT_TRUE(button->isEnabled()) << action;
        QTest::mouseClick(main->tbToolBar->widgetForAction(button), Qt::LeftButton);
    }
    // A designed toolbar button ("Save", ...) clicked.
    void clickToolbar(const char* key) {
        QAction* button = nullptr;
        for (QAction* a : main->tbToolBar->actions())
            if (a->objectName() == key && a->isVisible())
                button = a;
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(button->isEnabled()) << key;
        QTest::mouseClick(main->tbToolBar->widgetForAction(button), Qt::LeftButton);
    }
    // The Ports menu's item of that port once the menu has listed the ports again; null when the
    // port is not listed.
    QAction* portItem(const std::string& path) {
        main->Timer2.fire();
        for (QAction* a : main->mnuPortsChild)
            if (a->isVisible() && a->text().toStdString() == path)
                return a;
        return nullptr;
    }
    // Tools > Ports > the port, with the mouse; its action index noted in action.
    void choosePort(const std::string& path, int32_t* action = nullptr) {
        hosttest::choose(*main, main->mnuTools, main->mnuPorts->menuAction());
        QAction* port = portItem(path);
        ASSERT_NE(port, nullptr) << path;
        if (action != nullptr)
            *action = port->data().toInt();
        QTest::mouseClick(main->mnuPorts, Qt::LeftButton, {},
                          main->mnuPorts->actionGeometry(port).center());
    }
    void chooseFromNodeMenu(const char* text) {
        QAction* item = hosttest::visibleItem(main->mnuCustom1, text);
        ASSERT_NE(item, nullptr) << text;
        hosttest::choose(*main, main->mnuCustom1, item);
    }
    // A right click on the node, then its menu's item of that text.
    void chooseFromRightClickMenu(QTreeWidgetItem* node, const char* text) {
        ASSERT_NO_FATAL_FAILURE(click(node, Qt::RightButton));
        ASSERT_TRUE(main->mnuCustomRC->isVisible());
        QAction* item = hosttest::visibleItem(main->mnuCustomRC, text);
        ASSERT_NE(item, nullptr) << text;
        QTest::mouseClick(main->mnuCustomRC, Qt::LeftButton, {},
                          main->mnuCustomRC->actionGeometry(item).center());
    }
    void pressDel() { QTest::keyClick(main->tvTreeView, Qt::Key_Delete); }
    // The tree's open name editor; null when none.
    QLineEdit* labelEditor() const {
        for (QLineEdit* e : main->tvTreeView->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Types the name into the tree's editor that has just opened (or that F2 opens), then Enter.
    void typeName(const char* name) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() != nullptr; }, 10000))
            << "the name editor opens";
        // A closed menu leaves the activation with it; a window manager hands it back.
        activate();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_EQ(editor, labelEditor()) << "the name editor has the keyboard";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return nodeNamed(name) != nullptr; }, 10000)) << name;
    }
    void nameNode(QTreeWidgetItem* node, const char* name) {
        ASSERT_NO_FATAL_FAILURE(click(node));
        hosttest::expectNoModal([&] {
            QTest::keyClick(main->tvTreeView, Qt::Key_F2);
            typeName(name);
        });
    }
    void addNode(const char* name) {
        ASSERT_NO_FATAL_FAILURE(click(nodeOfType("Sub-network")));
        hosttest::expectNoModal([&] {
            chooseFromNodeMenu("Add Node");
            typeName(name);
        });
    }
    // Clicks Connect on the toolbar; once the plug-in waits for the gateway with its wait box
    // up, clicks runs, all at once, the main window active as the user's first click makes it.
    // Back when Connect has ended, Cancelled.
    void clickConnectWhile(const std::function<void()>& clicks) { clickConnectWhile({clicks}, 0); }
    // The same with the clicks made one step after the other, paceMs apart, as a person makes
    // them: the plug-in's wait goes on in between.
    void clickConnectWhile(const std::vector<std::function<void()>>& steps, int paceMs) {
        hosttest::stepsWhileWaiting(*main, steps, paceMs, clicksMade,
                                    [&] { ASSERT_NO_FATAL_FAILURE(clickButton(kConnect)); });
        ASSERT_TRUE(clicksMade) << "Connect ended before the clicks were made";
        EXPECT_FALSE(main->Online);
    }
    // The poll on its own timers, as the program runs it.
    void pollOnItsOwnTimers() {
        for (host::HostTimer* t : {&main->Timer1, &main->PollTimer, &main->Timer2})
            t->setManual(false);
    }
    // A new Transactions folder under the selected node, its offered name left as it is with
    // Escape.
    void addFolder() {
        hosttest::expectNoModal([&] {
            chooseFromNodeMenu("Add Transactions Folder");
            ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() != nullptr; }, 10000))
                << "the name editor opens";
            activate();
            QTest::keyClick(labelEditor(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() == nullptr; }, 10000));
        });
    }
    // The Transactions folders in the configuration, in document order.
    std::vector<pugi::xml_node> folders() const {
        std::vector<pugi::xml_node> out;
        for (const pugi::xpath_node& n : main->ConfigDoc->select_nodes("//*[@Type='Transactions']"))
            out.push_back(n.node());
        return out;
    }
    static pugi::xml_node firstTransaction(pugi::xml_node folder) {
        return folder.find_child([](pugi::xml_node n) {
            return std::string_view(n.attribute("Type").value()) == "Transaction";
        });
    }
    // The user's part of a name, without what the program adds after it.
    static std::string ownName(pugi::xml_node element) {
        const std::string name = element.attribute("Name").value();
        return name.substr(0, name.find("####"));
    }
    // Names a folder's first transaction as the user does, with F2 on it: what tells the folder
    // apart whatever the folder itself is called.
    void markFolder(pugi::xml_node folder, const char* name) {
        const pugi::xml_node first = firstTransaction(folder);
        ASSERT_TRUE(first);
        ASSERT_NO_FATAL_FAILURE(click(main->nodeByKey(first.attribute("NodeKey").value())));
        hosttest::expectNoModal([&] {
            QTest::keyClick(main->tvTreeView, Qt::Key_F2);
            ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() != nullptr; }, 10000));
            QTest::keyClick(labelEditor(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(labelEditor(), name);
            QTest::keyClick(labelEditor(), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return ownName(first) == name; }, 10000));
        });
    }
    // The names the user gave the folders' first transactions, in document order.
    std::vector<std::string> folderMarks() const {
        std::vector<std::string> out;
        for (pugi::xml_node folder : folders())
            out.push_back(ownName(firstTransaction(folder)));
        return out;
    }

    qel::sim::GatewaySimulator sim;
    std::optional<qel::test::ScopedEnv> ports;
    std::unique_ptr<frmMain> main;
    bool clicksMade = false;
};

} // namespace

// Pump clicked, a command chosen for it, then Valve clicked, all while Connect waits: once Connect
// has been cancelled the command runs on Pump, chosen on the toolbar, in the node menu, in the
// right-click menu or with the Del key; Delete asks about Pump.
TEST_F(WhileConnecting, ACommandChosenForANodeRunsOnItAfterTheWait) {
    const struct {
        const char* how;
        std::function<void()> choose;
        std::vector<std::string> prompts;
    } cases[] = {
        {"Cut on the toolbar", [&] { clickButton(kCut); }, {}},
        {"Delete in the node menu",
         [&] { chooseFromNodeMenu("Delete"); },
         {"Do you really want to delete Pump?"}},
        {"Delete in the right-click menu",
         [&] { chooseFromRightClickMenu(nodeNamed("Pump"), "Delete"); },
         {"Do you really want to delete Pump?"}},
        {"the Del key", [&] { pressDel(); }, {"Do you really want to delete Pump?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (!holds("Pump")) {
            ASSERT_NO_FATAL_FAILURE(addNode("Pump"));
        }
        ASSERT_TRUE(holds("Valve"));
        Answers answers(clicksMade);
        ASSERT_NO_FATAL_FAILURE(clickConnectWhile([&] {
            click(nodeNamed("Pump"));
            c.choose();
            click(nodeNamed("Valve"));
            EXPECT_EQ(main->tvTreeView->currentItem(), nodeNamed("Valve"));
            EXPECT_TRUE(holds("Pump")) << "nothing runs while Connect waits";
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !holds("Pump"); }, 20000)) << "Pump is gone";
        EXPECT_TRUE(holds("Valve"));
        EXPECT_EQ(answers.seen, c.prompts);
    }
}

// Three commands chosen while Connect waits: Delete for Pump on the toolbar, Cut for Pump in its
// right-click menu, Del on Valve. Delete takes Pump away; the configuration the other two were
// chosen in is gone with it: each is dropped with a message naming it and its node, and the
// selection stays where the deletion left it.
TEST_F(WhileConnecting, AKeptCommandIsDroppedOnceTheConfigurationHasChanged) {
    Answers answers(clicksMade);
    ASSERT_NO_FATAL_FAILURE(clickConnectWhile([&] {
        click(nodeNamed("Pump"));
        clickButton(kDelete);
        chooseFromRightClickMenu(nodeNamed("Pump"), "Cut");
        click(nodeNamed("Valve"));
        pressDel();
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.seen.size() >= 3; }, 20000));
    EXPECT_THAT(answers.seen,
                ElementsAre("Do you really want to delete Pump?",
                            "Cut was chosen for Pump while another command ran. The configuration "
                            "changed while it waited, so it was not carried out.",
                            "Delete was chosen for Valve while another command ran. The "
                            "configuration changed while it waited, so it was not carried out."));
    EXPECT_FALSE(holds("Pump"));
    EXPECT_TRUE(holds("Valve"));
    EXPECT_EQ(main->tvTreeView->currentItem(), nodeNamed("Valve"));
}

// Delete clicked for Pump and then for Valve while Connect waits, the question about Pump read for
// a while before Yes: the second Delete waits until the first has ended, and is then dropped (the
// configuration it was chosen in is gone), instead of asking about Valve while the first question
// is still open.
TEST_F(WhileConnecting, AKeptCommandWaitsWhileTheOneBeforeItAsksItsQuestion) {
    Answers answers(clicksMade);
    answers.thinkMs = 600;
    ASSERT_NO_FATAL_FAILURE(clickConnectWhile([&] {
        click(nodeNamed("Pump"));
        clickButton(kDelete);
        click(nodeNamed("Valve"));
        clickButton(kDelete);
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.seen.size() >= 2; }, 20000));
    QTest::qWait(1000);
    EXPECT_THAT(answers.seen,
                ElementsAre("Do you really want to delete Pump?",
                            "Delete was chosen for Valve while another command ran. The "
                            "configuration changed while it waited, so it was not carried out."));
    EXPECT_FALSE(holds("Pump"));
    EXPECT_TRUE(holds("Valve"));
}

// The window closed while Connect waits, then Del on Pump: the closing runs once Connect has been
// cancelled, and the command chosen after it goes with the window.
TEST_F(WhileConnecting, ACommandChosenAfterTheClosingGoesWithTheWindow) {
    main->WarningOnUnsaved = false;
    main->PushHostSettings(false);
    Answers answers(clicksMade);
    ASSERT_NO_FATAL_FAILURE(clickConnectWhile([&] {
        main->close();
        EXPECT_TRUE(main->isVisible()) << "the closing waits for Connect";
        click(nodeNamed("Pump"));
        pressDel();
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 20000));
    // A Delete that still ran would ask about Pump a moment after the closing.
    EXPECT_FALSE(QTest::qWaitFor([&] { return !answers.seen.empty(); }, 3000))
        << answers.seen.front();
    EXPECT_TRUE(holds("Pump"));
}

// Pump's three folders "Transactions 1" to "Transactions 3", told apart by their first
// transactions; the poll on its own timers. While Connect waits, at a person's pace: a click on
// "Transactions 1", Del, a click on "Transactions 2", Del. Once Connect has been cancelled the
// first Del asks about "Transactions 1" and deletes it; the folders after it are renamed by
// place, so the second Del would now name another folder: it is dropped with a message, and the
// folders that were "Transactions 2" and "Transactions 3" stay.
TEST_F(WhileConnecting, AKeptCommandRunsOnlyOnTheConfigurationItWasChosenIn) {
    ASSERT_NO_FATAL_FAILURE(click(nodeNamed("Pump")));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(click(nodeNamed("Pump")));
        ASSERT_NO_FATAL_FAILURE(addFolder());
    }
    ASSERT_EQ(folders().size(), 3u);
    const char* marks[] = {"First", "Second", "Third"};
    for (size_t i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(markFolder(folders()[i], marks[i]));
    ASSERT_THAT(folderMarks(), ElementsAre("First", "Second", "Third"));
    for (const char* name : {"Transactions 1", "Transactions 2", "Transactions 3"})
        ASSERT_NE(nodeNamed(name), nullptr) << name;
    pollOnItsOwnTimers();
    Answers answers(clicksMade);
    ASSERT_NO_FATAL_FAILURE(
        clickConnectWhile({[&] { click(nodeNamed("Transactions 1")); }, [&] { pressDel(); },
                           [&] { click(nodeNamed("Transactions 2")); }, [&] { pressDel(); }},
                          1200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.seen.size() >= 2; }, 20000));
    // Whatever else would still come.
    QTest::qWait(1500);
    EXPECT_THAT(answers.seen,
                ElementsAre("Do you really want to delete Transactions 1?",
                            "Delete was chosen for Transactions 2 while another command ran. The "
                            "configuration changed while it waited, so it was not carried out."));
    EXPECT_THAT(folderMarks(), ElementsAre("Second", "Third"));
    main->grab().save(QString::fromStdString(
        (qel::test::artifactDir() / "frmMain_kept_delete_dropped.png").string()));
}

// Del pressed twice for Pump while Connect waits, by the key or on the toolbar: the command is
// kept once, and once Connect has been cancelled asks about Pump once.
TEST_F(WhileConnecting, TheSameCommandChosenTwiceForANodeIsKeptOnce) {
    const struct {
        const char* how;
        std::function<void()> first;
        std::function<void()> second;
    } cases[] = {
        {"the Del key twice", [&] { pressDel(); }, [&] { pressDel(); }},
        {"the Del key, then Delete on the toolbar", [&] { pressDel(); },
         [&] { clickButton(kDelete); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (!holds("Pump")) {
            ASSERT_NO_FATAL_FAILURE(addNode("Pump"));
        }
        Answers answers(clicksMade);
        ASSERT_NO_FATAL_FAILURE(clickConnectWhile([&] {
            click(nodeNamed("Pump"));
            c.first();
            c.second();
            click(nodeNamed("Valve"));
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !holds("Pump"); }, 20000)) << "Pump is gone";
        QTest::qWait(1500);
        EXPECT_THAT(answers.seen, ElementsAre("Do you really want to delete Pump?"));
        EXPECT_TRUE(holds("Valve"));
    }
}

// Del on Pump, then the gateway's port chosen in Tools > Ports, while Connect waits: once Connect
// has been cancelled Pump is deleted and the port is chosen, whatever became of Pump.
TEST_F(WhileConnecting, APortChosenWhileANodeCommandIsKeptIsCarriedOut) {
    auto* recorder = hosttest::recordCalls(main->DeviceConfig);
    int32_t portAction = 0;
    Answers answers(clicksMade);
    ASSERT_NO_FATAL_FAILURE(clickConnectWhile([&] {
        click(nodeNamed("Pump"));
        pressDel();
        hosttest::choose(*main, main->mnuTools, main->mnuPorts->menuAction());
        main->Timer2.fire();
        QAction* port = nullptr;
        for (QAction* a : main->mnuPortsChild)
            if (a->isVisible() && a->text().toStdString() == sim.devicePath())
                port = a;
        ASSERT_NE(port, nullptr);
        portAction = port->data().toInt();
        QTest::mouseClick(main->mnuPorts, Qt::LeftButton, {},
                          main->mnuPorts->actionGeometry(port).center());
    }));
    ASSERT_GE(portAction, 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !holds("Pump"); }, 20000)) << "Pump is gone";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::ranges::count(recorder->actions, portAction) > 0; }, 20000))
        << "the port was chosen";
    QTest::qWait(1000);
    EXPECT_THAT(answers.seen, ElementsAre("Do you really want to delete Pump?"));
}

// A value typed into Pump's grid while Connect waits, then Del on Valve: the value is held until
// Connect has ended and goes in before the Delete runs. It is the user's own change, which the
// plug-in takes as it is, also when it writes Pump's new slave address into the transactions of
// Pump's folders: the Delete still runs in the configuration it was chosen in.
TEST_F(WhileConnecting, AValueTypedMeanwhileDoesNotDropAKeptCommand) {
    const struct {
        const char* how;
        int folders;
        const char* address;
    } cases[] = {{"Pump without folders", 0, "7"}, {"Pump with two folders", 2, "9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (!holds("Valve")) {
            ASSERT_NO_FATAL_FAILURE(addNode("Valve"));
        }
        for (int i = 0; i < c.folders; ++i) {
            ASSERT_NO_FATAL_FAILURE(click(nodeNamed("Pump")));
            ASSERT_NO_FATAL_FAILURE(addFolder());
        }
        ASSERT_EQ(folders().size(), static_cast<size_t>(c.folders));
        Answers answers(clicksMade);
        ASSERT_NO_FATAL_FAILURE(
            clickConnectWhile({[&] { click(nodeNamed("Pump")); },
                               [&] {
                                   hosttest::goToRow(main->tbTabulon, "Slave address");
                                   hosttest::typeKeys(std::string(c.address) + "\r");
                               },
                               [&] { click(nodeNamed("Valve")); }, [&] { pressDel(); }},
                              1000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !holds("Valve"); }, 20000)) << "Valve is gone";
        QTest::qWait(1000);
        EXPECT_THAT(answers.seen, ElementsAre("Do you really want to delete Valve?"));
        const pugi::xml_node pump =
            qel::FindByAttribute("Name", "Pump", main->ConfigDoc->document_element());
        ASSERT_TRUE(pump);
        // The node's own address and, as the plug-in hands it on, its transactions'.
        for (const pugi::xpath_node& p : pump.select_nodes(".//Property[@Name='[SlaveAddress]']"))
            EXPECT_STREQ(p.node().attribute("Value").value(), c.address);
        EXPECT_EQ(pump.select_nodes(".//Property[@Name='[SlaveAddress]']").size(),
                  static_cast<size_t>(1 + 2 * c.folders));
    }
    main->grab().save(QString::fromStdString(
        (qel::test::artifactDir() / "frmMain_kept_delete_after_held_value.png").string()));
}

// The same value typed into Pump's grid while Connect waits, then Del on Valve, with a plug-in that
// does not take the value as typed: it keeps another address, or renames Valve in its answer. The
// configuration is no longer the one the Delete was chosen in: it is dropped with its message.
TEST_F(WhileConnecting, AValueThePlugInDoesNotTakeAsTypedDropsAKeptCommand) {
    auto* recorder = hosttest::recordCalls(main->DeviceConfig);
    const struct {
        const char* how;
        const char* name;
        const char* value;
    } cases[] = {{"another address kept", "Pump", "8"}, {"Valve renamed", "Valve", "Gate"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        recorder->afterwards = [&](int32_t action, qel::XmlDocument& config) {
            if (action != -12)
                return;
            const pugi::xml_node node =
                qel::FindByAttribute("Name", c.name, config->document_element());
            if (std::string_view(c.name) == "Pump")
                qel::FindByAttribute("Name", "[SlaveAddress]", node)
                    .attribute("Value")
                    .set_value(c.value);
            else
                node.attribute("Name").set_value(c.value);
        };
        Answers answers(clicksMade);
        ASSERT_NO_FATAL_FAILURE(
            clickConnectWhile({[&] { click(nodeNamed("Pump")); },
                               [&] {
                                   hosttest::goToRow(main->tbTabulon, "Slave address");
                                   hosttest::typeKeys("7\r");
                               },
                               [&] { click(nodeNamed("Valve")); }, [&] { pressDel(); }},
                              1000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.seen.empty(); }, 20000));
        QTest::qWait(1000);
        recorder->afterwards = {};
        EXPECT_THAT(answers.seen,
                    ElementsAre("Delete was chosen for Valve while another command ran. The "
                                "configuration changed while it waited, so it was not carried "
                                "out."));
        EXPECT_TRUE(holds(std::string_view(c.name) == "Valve" ? c.value : "Valve"));
    }
}

// While Connect waits, at a person's pace: Tools > Ports > the gateway's port A, then another port
// B, then A again. Once Connect has been cancelled the three choices run in their order, A is the
// one checked, and the next Connect, the gateway answering now, goes to A.
TEST_F(WhileConnecting, APortChosenBackAfterAnotherIsTheOneTaken) {
    qel::test::PseudoTerminal other;
    ASSERT_FALSE(other.path().empty());
    const std::string a = sim.devicePath();
    const std::string b = other.path();
    ports.reset();
    ports.emplace("QELCONFIG_EXTRA_PORTS", a + ":" + b);
    auto* recorder = hosttest::recordCalls(main->DeviceConfig);
    int32_t actionA = 0;
    int32_t actionB = 0;
    Answers answers(clicksMade);
    ASSERT_NO_FATAL_FAILURE(
        clickConnectWhile({[&] { choosePort(a, &actionA); }, [&] { choosePort(b, &actionB); },
                           [&] { choosePort(a); }},
                          800));
    ASSERT_GE(actionA, 100);
    ASSERT_GE(actionB, 100);
    ASSERT_NE(actionA, actionB);
    const auto portChoices = [&] {
        std::vector<int32_t> sent;
        for (int32_t action : recorder->actions)
            if (action == actionA || action == actionB)
                sent.push_back(action);
        return sent;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return portChoices().size() >= 3; }, 20000));
    QTest::qWait(1000);
    EXPECT_THAT(portChoices(), ElementsAre(actionA, actionB, actionA));
    main->mnuPorts_Click();
    QAction* itemA = portItem(a);
    QAction* itemB = portItem(b);
    ASSERT_NE(itemA, nullptr);
    ASSERT_NE(itemB, nullptr);
    EXPECT_TRUE(itemA->isChecked());
    EXPECT_FALSE(itemB->isChecked());
    EXPECT_TRUE(answers.seen.empty()) << answers.seen.front();

    sim.clearFaults();
    hosttest::expectNoModal([&] { clickButton(kConnect); });
    EXPECT_TRUE(main->Online) << "Connect went to the answering gateway on A";
}

// Pump and Valve each with a folder of transactions, saved; while Connect waits, at a person's
// pace: Save on the toolbar, a click on Valve, Del, Save again. Once Connect has been cancelled
// the first Save runs, Delete asks about Valve and deletes it, and the second Save writes the
// configuration without Valve: the file holds what a Save of it writes now, no longer what it
// held with Valve.
TEST_F(WhileConnecting, ASaveChosenAgainAfterADeleteWritesTheDeletion) {
    for (const char* node : {"Pump", "Valve"}) {
        ASSERT_NO_FATAL_FAILURE(click(nodeNamed(node)));
        ASSERT_NO_FATAL_FAILURE(addFolder());
    }
    ASSERT_NO_FATAL_FAILURE(click(nodeNamed("Valve")));
    hosttest::goToRow(main->tbTabulon, "Slave address");
    hosttest::typeKeys("2\r");
    qel::test::TempDir dir;
    const std::filesystem::path file = dir.path() / "plant.cfg";
    // The name window of a configuration without a name takes its proposal.
    const hosttest::NameWindowConfirmer nameWindow;
    Answers answers(clicksMade);
    answers.saveAs = file.string();
    hosttest::choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
    ASSERT_EQ(main->FilePath, file.string());
    const std::string withValve = hosttest::readFile(file);
    ASSERT_FALSE(withValve.empty());
    answers.seen.clear();
    ASSERT_NO_FATAL_FAILURE(
        clickConnectWhile({[&] { clickToolbar("Save"); }, [&] { click(nodeNamed("Valve")); },
                           [&] { pressDel(); }, [&] { clickToolbar("Save"); }},
                          800));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !holds("Valve"); }, 20000)) << "Valve is gone";
    QTest::qWait(1500);
    const std::string saved = hosttest::readFile(file);
    const std::filesystem::path now = dir.path() / "now.cfg";
    answers.saveAs = now.string();
    hosttest::choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
    ASSERT_EQ(main->FilePath, now.string());
    EXPECT_TRUE(saved != withValve) << "the file still holds Valve";
    EXPECT_TRUE(saved == hosttest::readFile(now)) << "the file holds the configuration as it is";
    EXPECT_TRUE(holds("Pump"));
    EXPECT_THAT(answers.seen, ElementsAre("Do you really want to delete Valve?"));
}

// Pump clicked and Add Transactions Folder chosen for it in the node menu of the menu bar, then
// Valve clicked, while Connect waits; Connect ends with the gateway not answering and Cancel. The
// folder is then added under Pump, its name editor open; also with the poll on its own timers, as
// the program runs it.
TEST_F(WhileConnecting, ANodeCommandFromTheMenuBarRunsAfterTheGatewayFailed) {
    const struct {
        const char* how;
        bool poll;
    } cases[] = {{"the poll held", false}, {"the poll on its own timers", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.poll)
            pollOnItsOwnTimers();
        const size_t before = folders().size();
        Answers answers(clicksMade);
        ASSERT_NO_FATAL_FAILURE(
            clickConnectWhile({[&] { click(nodeNamed("Pump")); },
                               [&] { chooseFromNodeMenu("Add Transactions Folder"); },
                               [&] { click(nodeNamed("Valve")); }},
                              800));
        EXPECT_TRUE(QTest::qWaitFor([&] { return folders().size() > before; }, 20000))
            << "the folder was added";
        ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() != nullptr; }, 10000))
            << "the name editor opens";
        activate();
        QTest::keyClick(labelEditor(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return labelEditor() == nullptr; }, 10000));
        ASSERT_EQ(folders().size(), before + 1);
        EXPECT_STREQ(folders().back().parent().attribute("Name").value(), "Pump");
        EXPECT_TRUE(answers.seen.empty()) << answers.seen.front();
    }
}

// A folder "Tank" selected, so that the node menu on the menu bar bears its name: Alt+T, typed on
// the tree that has the keyboard, opens Tools, not the folder's menu.
TEST_F(WhileConnecting, AltTOpensToolsWhateverTheSelectedElementIsCalled) {
    ASSERT_NO_FATAL_FAILURE(click(nodeNamed("Pump")));
    ASSERT_NO_FATAL_FAILURE(addFolder());
    ASSERT_EQ(folders().size(), 1u);
    const pugi::xml_node folder = folders()[0];
    ASSERT_NO_FATAL_FAILURE(click(main->nodeByKey(folder.attribute("NodeKey").value())));
    hosttest::expectNoModal([&] {
        QTest::keyClick(main->tvTreeView, Qt::Key_F2);
        typeName("Tank");
    });
    ASSERT_NO_FATAL_FAILURE(click(nodeNamed("Tank")));
    ASSERT_EQ(main->mnuCustom1->title().remove('&'), "Tank");
    activate();
    QWidget* keys = QApplication::focusWidget();
    ASSERT_EQ(keys, main->tvTreeView);
    QTest::keyClick(keys, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    EXPECT_EQ(QApplication::activePopupWidget(), main->mnuTools);
    main->grab().save(
        QString::fromStdString((qel::test::artifactDir() / "frmMain_alt_t_tools.png").string()));
    if (QWidget* open = QApplication::activePopupWidget())
        QTest::keyClick(open, Qt::Key_Escape);
    EXPECT_TRUE(holds("Tank"));
}
