// The main window with the real plug-in on a simulated gateway that does not answer: what the user
// clicks, types and chooses while Connect waits for it under its wait box. The main window takes
// none of it: each press and key is met with the warning sound and the notice in the status bar,
// nothing changes, and once Connect has ended the same choice runs.
#include "FileMenu.h"
#include "MainWindowDriving.h"
#include "MenuChoice.h"
#include "NoModal.h"
#include "RecordingPlugIn.h"
#include "StepsWhileWaiting.h"

#include "GatewaySimulator.h"
#include "common/FlexGrid.h"
#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/Prompts.h"
#include "testing/PseudoTerminal.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using host::frmMain;
using ::testing::ElementsAre;

namespace {

constexpr int kConnect = 58;
constexpr int kCut = -16;
// A person's pace between two clicks or keys.
constexpr int kPace = 800;

// One input of a choice: a click, or a key with the modifier keys held down for it.
struct Input {
    std::function<void()> make;
};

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
            if (buttons == qel::mb::YesNo || buttons == qel::mb::YesNoCancel)
                a.button = qel::mb::Yes;
            return a;
        });
    }
    ~Answers() { qel::setPromptHandler({}); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;
    // Every prompt but the retry question, in order.
    std::vector<std::string> seen;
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
    // The configuration's whole text.
    std::string configurationText() const {
        std::ostringstream text;
        main->ConfigDoc->save(text, "", pugi::format_raw);
        return text.str();
    }
    // What the grid's rows show, top to bottom.
    std::vector<std::string> gridValues() const {
        std::vector<std::string> out;
        for (int n = 1; n <= main->tbTabulon->RowCount(); ++n)
            out.push_back(
                (main->tbTabulon->row(n).Name + "=" + main->tbTabulon->row(n).Value).toStdString());
        return out;
    }
    // The slave address Pump holds.
    std::string pumpAddress() const {
        const pugi::xml_node pump =
            qel::FindByAttribute("Name", "Pump", main->ConfigDoc->document_element());
        return pump.select_node("Property[@Name='[SlaveAddress]']")
            .node()
            .attribute("Value")
            .value();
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
    // A click on the value of the grid's row of that name.
    void clickValue(const QString& name) {
        qel::FlexGrid* cells = main->tbTabulon->grid();
        for (int r = 0; r < cells->Rows(); ++r)
            if (cells->text(r, 1) == name) {
                QTest::mouseClick(cells, Qt::LeftButton, {},
                                  QPoint(cells->colPos(2) + cells->colWidth(2) / 2,
                                         cells->rowPos(r) + cells->rowHeight() / 2));
                return;
            }
        FAIL() << "no row " << name.toStdString();
    }
    // A key to whatever has the keyboard.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr) << "no widget has the keyboard";
        QTest::keyClick(to, k, modifiers);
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
    // Tools > Ports > the port, with the mouse, as far as the menus open.
    void choosePort(const std::string& path) {
        if (!hosttest::chooseIfItOpens(*main, main->mnuTools, main->mnuPorts->menuAction()))
            return;
        QAction* port = portItem(path);
        ASSERT_NE(port, nullptr) << path;
        QTest::mouseClick(main->mnuPorts, Qt::LeftButton, {},
                          main->mnuPorts->actionGeometry(port).center());
    }
    // The node menu on the menu bar, then its item of that text; whether the menu opened.
    bool chooseFromNodeMenu(const char* text) {
        QAction* item = hosttest::visibleItem(main->mnuCustom1, text);
        EXPECT_NE(item, nullptr) << text;
        return item != nullptr && hosttest::chooseIfItOpens(*main, main->mnuCustom1, item);
    }
    // A right click on the node, then its menu's item of that text, as far as the menu opens.
    void chooseFromRightClickMenu(QTreeWidgetItem* node, const char* text) {
        ASSERT_NO_FATAL_FAILURE(click(node, Qt::RightButton));
        if (!main->mnuCustomRC->isVisible())
            return;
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
            ASSERT_TRUE(chooseFromNodeMenu("Add Node"));
            typeName(name);
        });
    }
    // Leaves the name editor that a command opened with its offered name, by Escape.
    void leaveNameEditor() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() != nullptr; }, 10000))
            << "the name editor opens";
        activate();
        QTest::keyClick(labelEditor(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() == nullptr; }, 10000));
    }
    // Clicks Connect on the toolbar; once the plug-in waits for the gateway with its wait box
    // up, takes the steps one after the other, paceMs apart, as a person takes them: the
    // plug-in's wait goes on in between. Back when Connect has ended, Cancelled.
    void clickConnectWhile(const std::vector<std::function<void()>>& steps, int paceMs = kPace) {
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
    // A new Transactions folder under the selected node, its offered name left as it is.
    void addFolder() {
        hosttest::expectNoModal([&] {
            ASSERT_TRUE(chooseFromNodeMenu("Add Transactions Folder"));
            leaveNameEditor();
        });
    }
    // The Transactions folders in the configuration, in document order.
    std::vector<pugi::xml_node> folders() const {
        std::vector<pugi::xml_node> out;
        for (const pugi::xpath_node& n : main->ConfigDoc->select_nodes("//*[@Type='Transactions']"))
            out.push_back(n.node());
        return out;
    }

    qel::sim::GatewaySimulator sim;
    std::optional<qel::test::ScopedEnv> ports;
    std::unique_ptr<frmMain> main;
    bool clicksMade = false;
};

} // namespace

// Pump selected; while Connect waits, at a person's pace: a choice for Pump, then a click on
// Valve. Each press and key of them is refused with the warning sound and the notice: nothing
// runs, and the configuration, the selection and the grid stay as they were. The notice stays
// while the wait lasts and goes with it. Then the same choice, made again, runs on Pump.
TEST_F(WhileConnecting, AChoiceMadeDuringTheWaitIsRefusedAndRunsWhenMadeAgain) {
    // Closing asks nothing: the last case closes the window.
    main->WarningOnUnsaved = false;
    main->PushHostSettings(false);
    const std::vector<std::string> deletePump = {"Do you really want to delete Pump?"};
    size_t foldersBefore = 0;
    const struct {
        const char* how;
        std::vector<Input> choice;
        // Whether the choice has run.
        std::function<bool()> ran;
        std::vector<std::string> prompts;
        // The poll on its own timers from this case on.
        bool poll;
    } cases[] = {
        {"Cut on the toolbar",
         {{[&] { clickButton(kCut); }}},
         [&] { return !holds("Pump"); },
         {},
         false},
        {"Ctrl+X",
         {{[&] { key(Qt::Key_X, Qt::ControlModifier); }}},
         [&] { return !holds("Pump"); },
         {},
         false},
        {"Delete in the node menu",
         {{[&] { chooseFromNodeMenu("Delete"); }}},
         [&] { return !holds("Pump"); },
         deletePump,
         false},
        {"Delete in the right-click menu",
         {{[&] { chooseFromRightClickMenu(nodeNamed("Pump"), "Delete"); }}},
         [&] { return !holds("Pump"); },
         deletePump,
         false},
        {"the Del key", {{[&] { pressDel(); }}}, [&] { return !holds("Pump"); }, deletePump, false},
        {"a value typed into Pump's slave address",
         {{[&] { clickValue("Slave address"); }},
          {[&] { key(Qt::Key_A, Qt::ControlModifier); }},
          {[&] { key(Qt::Key_7); }},
          {[&] { key(Qt::Key_Return); }}},
         [&] { return pumpAddress() == "7"; },
         {},
         false},
        {"Add Transactions Folder in the node menu",
         {{[&] { chooseFromNodeMenu("Add Transactions Folder"); }}},
         [&] { return folders().size() > foldersBefore && labelEditor() != nullptr; },
         {},
         false},
        {"Add Transactions Folder in the node menu, the poll on its own timers",
         {{[&] { chooseFromNodeMenu("Add Transactions Folder"); }}},
         [&] { return folders().size() > foldersBefore && labelEditor() != nullptr; },
         {},
         true},
        {"closing the window",
         {{[&] { main->close(); }}},
         [&] { return !main->isVisible(); },
         {},
         true},
    };
    hosttest::RefusalWatch refusals(*main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (!holds("Pump")) {
            ASSERT_NO_FATAL_FAILURE(addNode("Pump"));
        }
        if (c.poll)
            pollOnItsOwnTimers();
        activate();
        ASSERT_NO_FATAL_FAILURE(click(nodeNamed("Pump")));
        foldersBefore = folders().size();
        const std::string before = configurationText();
        const std::vector<std::string> grid = gridValues();
        Answers answers(clicksMade);
        std::vector<std::function<void()>> steps;
        for (const Input& input : c.choice)
            steps.push_back([&] { refusals.expectRefused(c.how, input.make); });
        steps.push_back([&] {
            refusals.expectRefused("a click on Valve", [&] { click(nodeNamed("Valve")); });
        });
        // A pause without a click: the notice stays while the wait lasts.
        steps.push_back([&] { EXPECT_TRUE(refusals.noticeShown()) << "gone during the wait"; });
        ASSERT_NO_FATAL_FAILURE(clickConnectWhile(steps));
        EXPECT_TRUE(refusals.noticeGoesAway());
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->tvTreeView->currentItem(), nodeNamed("Pump"));
        EXPECT_TRUE(configurationText() == before) << "the configuration changed during the wait";
        EXPECT_EQ(gridValues(), grid);
        EXPECT_EQ(labelEditor(), nullptr);
        EXPECT_TRUE(answers.seen.empty()) << answers.seen.front();

        // The person chooses again.
        const int beeps = refusals.beeps();
        activate();
        for (const Input& input : c.choice) {
            QTest::qWait(kPace);
            input.make();
        }
        EXPECT_TRUE(QTest::qWaitFor(c.ran, 10000)) << "the choice made again ran";
        EXPECT_EQ(answers.seen, c.prompts);
        EXPECT_EQ(refusals.beeps(), beeps) << "refused once Connect had ended";
        if (labelEditor() != nullptr) {
            ASSERT_NO_FATAL_FAILURE(leaveNameEditor());
            EXPECT_STREQ(folders().back().parent().attribute("Name").value(), "Pump");
        }
    }
}

// While Connect waits, at a person's pace: Tools > Ports > the gateway's port A, then another port
// B, then A again. The click on Tools is refused each time: no menu opens, no port reaches the
// plug-in, and A, the port chosen before Connect, stays the one checked. Once Connect has been
// cancelled B and then A are chosen; the next Connect, the gateway answering now, goes to A.
TEST_F(WhileConnecting, PortsChosenDuringTheWaitAreRefusedAndThePortChosenBeforeStays) {
    qel::test::PseudoTerminal other;
    ASSERT_FALSE(other.path().empty());
    const std::string a = sim.devicePath();
    const std::string b = other.path();
    ports.reset();
    ports.emplace("QELCONFIG_EXTRA_PORTS", a + ":" + b);
    auto* recorder = hosttest::recordCalls(main->DeviceConfig);
    hosttest::RefusalWatch refusals(*main);
    Answers answers(clicksMade);
    std::vector<std::function<void()>> steps;
    for (const std::string* port : {&a, &b, &a})
        steps.push_back([&, port] {
            refusals.expectRefused("Tools > Ports > " + *port, [&] { choosePort(*port); });
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        });
    ASSERT_NO_FATAL_FAILURE(clickConnectWhile(steps));
    EXPECT_TRUE(refusals.noticeGoesAway());
    main->mnuPorts_Click();
    QAction* itemA = portItem(a);
    QAction* itemB = portItem(b);
    ASSERT_NE(itemA, nullptr);
    ASSERT_NE(itemB, nullptr);
    const int32_t actionA = itemA->data().toInt();
    const int32_t actionB = itemB->data().toInt();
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
    EXPECT_THAT(portChoices(), ::testing::IsEmpty());
    EXPECT_TRUE(itemA->isChecked());
    EXPECT_FALSE(itemB->isChecked());

    activate();
    const int beeps = refusals.beeps();
    for (const std::string& port : {b, a}) {
        QTest::qWait(kPace);
        ASSERT_NO_FATAL_FAILURE(choosePort(port));
        EXPECT_TRUE(portItem(port)->isChecked()) << port;
    }
    EXPECT_THAT(portChoices(), ElementsAre(actionB, actionA));
    EXPECT_FALSE(portItem(b)->isChecked());
    EXPECT_EQ(refusals.beeps(), beeps);
    EXPECT_TRUE(answers.seen.empty()) << answers.seen.front();

    sim.clearFaults();
    hosttest::expectNoModal([&] { clickButton(kConnect); });
    EXPECT_TRUE(main->Online) << "Connect went to the answering gateway on A";
}

// Pump and Valve each with a folder of transactions, saved; while Connect waits, at a person's
// pace: Save on the toolbar, a click on Valve, Del, Save again. Each is refused: the file is not
// touched and Valve stays. Once Connect has been cancelled the same four run: Delete asks about
// Valve and deletes it, and the second Save writes the configuration without Valve.
TEST_F(WhileConnecting, SaveAndDeleteDuringTheWaitLeaveTheFileAsItWasAndRunWhenChosenAgain) {
    for (const char* node : {"Pump", "Valve"}) {
        ASSERT_NO_FATAL_FAILURE(click(nodeNamed(node)));
        ASSERT_NO_FATAL_FAILURE(addFolder());
    }
    ASSERT_NO_FATAL_FAILURE(click(nodeNamed("Valve")));
    hosttest::goToRow(main->tbTabulon, "Slave address");
    hosttest::typeKeys("2\r");
    ASSERT_NO_FATAL_FAILURE(click(nodeNamed("Pump")));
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
    const auto savedAt = std::filesystem::last_write_time(file);
    answers.seen.clear();
    hosttest::RefusalWatch refusals(*main);
    const std::vector<std::pair<const char*, std::function<void()>>> choices = {
        {"Save", [&] { clickToolbar("Save"); }},
        {"a click on Valve", [&] { click(nodeNamed("Valve")); }},
        {"Del", [&] { pressDel(); }},
        {"Save", [&] { clickToolbar("Save"); }},
    };
    std::vector<std::function<void()>> steps;
    for (const auto& [what, input] : choices)
        steps.push_back([&] { refusals.expectRefused(what, input); });
    ASSERT_NO_FATAL_FAILURE(clickConnectWhile(steps));
    EXPECT_TRUE(refusals.noticeGoesAway());
    EXPECT_TRUE(hosttest::readFile(file) == withValve) << "the file was written during the wait";
    EXPECT_EQ(std::filesystem::last_write_time(file), savedAt);
    EXPECT_TRUE(holds("Valve"));
    EXPECT_EQ(main->tvTreeView->currentItem(), nodeNamed("Pump"));
    EXPECT_TRUE(answers.seen.empty()) << answers.seen.front();

    activate();
    for (const auto& [what, input] : choices) {
        QTest::qWait(kPace);
        input();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !holds("Valve"); }, 10000)) << "Valve is gone";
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
