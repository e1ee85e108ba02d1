// The real program on a desktop with a window manager while Connect waits for a gateway that does
// not answer (its simulator stopped): what a person clicks and types meanwhile, with real clicks
// and keys from the X server at a person's pace. The window takes none of it and says so; once the
// wait is over, the same choices are taken.
#include "ConfigurationFile.h"
#include "DesktopProgram.h"
#include "DesktopWaits.h"
#include "NoModal.h"

#include "common/XMLFunctions.h"
#include "testing/PluginDriver.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

using namespace hosttest;
using qel::test::Place;

namespace {

// The pointer moved there, as a hand moves it, without a click.
void moveTo(const DesktopProgram& program, const Place& p) {
    const QPoint c = p.centre();
    program.desktop().xdotool({"mousemove", QString::number(c.x()), QString::number(c.y())});
}

// Where the Tools menu, its Ports item and the ports' items are, seen once with the menu open
// before the wait: during the wait the window opens no menu, and the person's hand goes where the
// items were.
struct PortsMenu {
    Place tools, ports;
    std::vector<Place> items;

    static std::optional<PortsMenu> look(const DesktopProgram& program,
                                         const std::vector<std::string>& portNames) {
        PortsMenu m;
        if (!program.waitForActiveMainWindow())
            return std::nullopt;
        const auto tools = program.waitForPlace("item", "QMenuBar/Tools");
        if (!tools)
            return std::nullopt;
        m.tools = *tools;
        program.click(m.tools);
        const auto ports = program.waitForPlace("item", "mnuTools/Ports");
        if (!ports)
            return std::nullopt;
        m.ports = *ports;
        moveTo(program, m.ports);
        for (const std::string& name : portNames) {
            const auto item = program.waitForPlace("item", "mnuPorts/" + name);
            if (!item)
                return std::nullopt;
            m.items.push_back(*item);
        }
        program.desktop().key("Escape");
        program.desktop().key("Escape");
        return m;
    }
};

// Tools > Ports > the port, as the tester chose it: Tools clicked, the pointer on Ports about
// 0.2 s until its menu opens, then on the port about 0.5 s, then a click. When the window takes
// choices, the hand waits for each menu to open, as a person's eye does.
void choosePort(const DesktopProgram& program, const PortsMenu& menu, size_t port,
                bool menusOpen = false) {
    program.click(menu.tools);
    pause(150);
    if (menusOpen) {
        ASSERT_TRUE(program.waitForPlace("item", "mnuTools/Ports")) << program.placesText();
    }
    moveTo(program, menu.ports);
    pause(200);
    if (menusOpen) {
        ASSERT_TRUE(program.waitFor([&](const auto& ps) {
            return qel::test::findPlace(ps, "window", "mnuPorts:", true).has_value();
        })) << program.placesText();
    }
    moveTo(program, menu.items[port]);
    pause(500);
    program.desktop().xdotool({"click", "1"});
    pause(100);
}

// Whether the Ports menu, opened now, comes to show the port of that name checked: it lists the
// ports again a moment after it opened, and the marks follow.
bool portChecked(const DesktopProgram& program, const PortsMenu& menu, const std::string& name) {
    // What the menus showed when last open is no answer.
    program.waitFor([](const auto& ps) {
        return !qel::test::findPlace(ps, "window", "mnuTools:", true).has_value();
    });
    program.click(menu.tools);
    if (!program.waitForPlace("item", "mnuTools/Ports"))
        return false;
    moveTo(program, menu.ports);
    const bool checked = program.waitFor(
        [&](const auto& ps) {
            const auto item = qel::test::findPlace(ps, "item", "mnuPorts/" + name);
            return item && item->has('c');
        },
        std::chrono::seconds(5));
    program.desktop().key("Escape");
    program.desktop().key("Escape");
    return checked;
}

// ---- a configuration of four nodes --------------------------------------------------------------

std::string nodePath(int n) {
    return "(//*[@Type='Node'])[" + std::to_string(n) + "]";
}

// A property of the element at the XPath given a value, as the grid gives it, and told to the
// plug-in.
void setProperty(qel::test::PluginDriver& plugin, const std::string& xpath, const char* name,
                 const std::string& value) {
    const std::string key = plugin.keyAt(xpath);
    setPropertyText(qel::FindByAttribute("NodeKey", key, plugin.config->document_element()), name,
                    value);
    plugin.nodeAction(-12, key);
}

// Four nodes "N1" to "N4", each with a Transactions folder (a node without transactions does not
// come back from a file), slave addresses 1 to 4, fieldbus type EtherNet/IP, saved as file.
void writeFourNodes(const fs::path& file) {
    qel::test::PluginDriver plugin(qel::test::binDir() / "KIVVRNConfig.so");
    plugin.startNewConfiguration();
    for (int i = 0; i < 3; ++i)
        plugin.nodeAction(2, plugin.keyAt("//*[@Type='Sub-network']"));
    for (int n = 1; n <= 4; ++n)
        plugin.nodeAction(15, plugin.keyAt(nodePath(n)));
    for (int n = 1; n <= 4; ++n) {
        const std::string key = plugin.keyAt(nodePath(n));
        qel::FindByAttribute("NodeKey", key, plugin.config->document_element())
            .attribute("Name")
            .set_value(("N" + std::to_string(n)).c_str());
        plugin.nodeAction(-32, key);
        setProperty(plugin, nodePath(n), "[SlaveAddress]", std::to_string(n));
    }
    setProperty(plugin, "//*[@Type='Fieldbus']", "[FieldbusType]", "6");
    const NameWindowConfirmer nameWindow;
    int16_t device = qel::DevDisk;
    std::string path = file.string(), language;
    plugin->Config(device, plugin.options, path, language, plugin.config);
}

// What a saved configuration holds of the four nodes: the fieldbus type, each node's slave
// address, and how many values below each node are 77.
struct FourNodes {
    std::string fieldbusType;
    std::vector<std::string> addresses;
    std::vector<int> sevenySevens;
};

FourNodes readFourNodes(const fs::path& file) {
    qel::test::PluginDriver plugin(qel::test::binDir() / "KIVVRNConfig.so");
    plugin.start();
    std::string startOptions;
    plugin.action(-11, startOptions);
    int16_t device = qel::DevDisk;
    std::string path = file.string(), language;
    plugin.config = plugin->Config(device, plugin.options, path, language);
    FourNodes out;
    if (!plugin.config)
        return out;
    const pugi::xml_node root = plugin.config->document_element();
    const auto valueOf = [](pugi::xml_node element, const char* name) {
        return std::string(qel::FindByAttribute("Name", name, element).attribute("Value").value());
    };
    out.fieldbusType = valueOf(root.select_node("//*[@Type='Fieldbus']").node(), "[FieldbusType]");
    for (const pugi::xpath_node& n : root.select_nodes("//*[@Type='Node']")) {
        out.addresses.push_back(valueOf(n.node(), "[SlaveAddress]"));
        int count = 0;
        for (const pugi::xpath_node& v : n.node().select_nodes(".//Property[@Value='77']"))
            count += v ? 1 : 0;
        out.sevenySevens.push_back(count);
    }
    return out;
}

// File > Save with the mouse, once the window takes it; the file is written when its caption
// names it without the mark of changes.
void saveWithTheMenu(const DesktopProgram& program) {
    const auto file = program.waitForPlace("item", "QMenuBar/File");
    ASSERT_TRUE(file);
    program.click(*file);
    const auto save = program.waitForPlace("item", "mnuFile/Save");
    ASSERT_TRUE(save) << program.placesText();
    program.click(*save);
    pause(1500);
}

} // namespace

// Gateway A stopped, Connect clicked, and then, at a quick hand's pace, Tools > Ports chosen A, B,
// A, ten times over, the retry question answered with Retry whenever it comes: Connect goes on
// waiting across several waits. B is a port on which nothing answers. The window opens no menu
// and takes no choice while the program waits, and says so in its status bar; the program lives
// on, and once the questions are over (Cancel) the port in use is still A, the one chosen before
// Connect. Chosen after the wait, B is taken, then A again, and with the gateway answering again
// Connect goes online on A.
TEST(WaitOnTheDesktop, PortsChosenQuicklyWhileConnectWaitsAreRefusedAndTheProgramGoesOn) {
    const Gwysim a;
    const Gwysim b;
    ASSERT_FALSE(a.device().empty());
    ASSERT_FALSE(b.device().empty());
    b.pause();
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(
        program.start({}, a.device() + ":" + b.device(), {}, "menu=mnuPorts/" + a.device()));
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        return std::ranges::count(program.driverLog(), std::string("done -")) == 1 && offline(ps);
    })) << program.placesText();
    const std::optional<PortsMenu> menu = PortsMenu::look(program, {a.device(), b.device()});
    ASSERT_TRUE(menu) << program.placesText();
    ASSERT_TRUE(portChecked(program, *menu, a.device()));

    a.pause();
    const auto connect = program.waitForPlace("button", "tbToolBar/Connect");
    ASSERT_TRUE(connect);
    ASSERT_TRUE(program.clickUntilTaken(*connect, connectTaken)) << program.placesText();
    int waits = 1;
    bool noticeSeen = false;
    bool menuOpened = false;
    for (int round = 0; round < 10; ++round) {
        for (const size_t port : {0U, 1U, 0U}) {
            ASSERT_NO_FATAL_FAILURE(choosePort(program, *menu, port));
            const std::vector<Place> ps = program.places();
            noticeSeen = noticeSeen || busyNoticeShown(ps);
            menuOpened = menuOpened || qel::test::findPlace(ps, "window", "mnuPorts:", true);
            if (retryQuestionUp(ps)) {
                program.shot("retry-question-" + std::to_string(waits));
                ASSERT_TRUE(answerRetryQuestion(program, "Return")) << program.placesText();
                ++waits;
            }
            ASSERT_TRUE(program.running()) << "round " << round;
        }
        if (round == 0)
            program.shot("first-round");
    }
    EXPECT_GE(waits, 2) << "the choices went on across several waits";
    EXPECT_TRUE(noticeSeen) << "the window said why it took no choice";
    EXPECT_FALSE(menuOpened) << "no menu opened during the wait";

    ASSERT_TRUE(program.waitFor(retryQuestionUp)) << program.placesText();
    ASSERT_TRUE(answerRetryQuestion(program, "Escape")) << program.placesText();
    ASSERT_TRUE(program.waitFor([](const auto& ps) { return offline(ps) && !busyNoticeShown(ps); }))
        << "the wait is over and the window says so; " << program.placesText();
    ASSERT_TRUE(program.running());
    program.shot("after-the-wait");
    EXPECT_TRUE(portChecked(program, *menu, a.device())) << "A is still the port in use";
    EXPECT_FALSE(portChecked(program, *menu, b.device()));

    // After the wait, the same choices are taken.
    ASSERT_NO_FATAL_FAILURE(choosePort(program, *menu, 1, true));
    EXPECT_TRUE(portChecked(program, *menu, b.device()));
    ASSERT_NO_FATAL_FAILURE(choosePort(program, *menu, 0, true));
    EXPECT_TRUE(portChecked(program, *menu, a.device()));
    a.resume();
    ASSERT_TRUE(program.clickUntilTaken(*connect, connectTaken)) << program.placesText();
    EXPECT_TRUE(program.waitFor(online)) << "Connect goes online on A; " << program.placesText();
    program.shot("online-on-a");
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
}

// Four nodes with their transactions, slave addresses 1 to 4, EtherNet/IP. While Connect waits on a
// stopped gateway, at a person's pace: the Fieldbus type set to Modbus TCP in the grid (a click on
// its cell, F4, the arrow up, Enter), the fourth node clicked and 77 typed into its Slave address
// without Enter; then the gateway answers. The window took none of it and said so: saved, every
// node keeps its address, 77 is nowhere, the type stays. Done again after the wait, the type
// changes (six mailbox messages come with it and the tree is built again) and 77 goes into the
// fourth node alone, also in the file.
TEST(WaitOnTheDesktop, AValueTypedWhileConnectWaitsLandsOnNoNode) {
    const qel::test::TempDir dir;
    const fs::path file = dir.path() / "four.cfg";
    hosttest::expectNoModal([&] { writeFourNodes(file); }, "frmInputCfgName");
    FourNodes saved = readFourNodes(file);
    ASSERT_EQ(saved.addresses, (std::vector<std::string>{"1", "2", "3", "4"}));
    ASSERT_EQ(saved.fieldbusType, "6");

    const Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(
        program.start({file.string()}, gwysim.device(), {}, "menu=mnuPorts/" + gwysim.device()));
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        return std::ranges::count(program.driverLog(), std::string("done -")) == 1 && offline(ps);
    })) << program.placesText();
    ASSERT_TRUE(program.waitForActiveMainWindow()) << program.placesText();
    const auto subNetwork = program.waitForPlace("tree", "tvTreeView/Sub-network interface");
    ASSERT_TRUE(subNetwork);
    program.click(*subNetwork);
    program.desktop().key("Right");
    // Where the person's hand goes: the fourth node's Slave address, seen before the wait.
    const auto n4 = program.waitForPlace("tree", "tvTreeView/N4");
    ASSERT_TRUE(n4);
    program.click(*n4);
    const auto address = program.waitForPlace("cell", "MSFlexGrid1/Slave address");
    ASSERT_TRUE(address) << program.placesText();
    const auto fieldbus = program.waitForPlace("tree", "tvTreeView/Fieldbus interface");
    ASSERT_TRUE(fieldbus);
    program.click(*fieldbus);
    const auto type = program.waitForPlace("cell", "MSFlexGrid1/Fieldbus type");
    ASSERT_TRUE(type) << program.placesText();

    // The steps, each a moment after the one before; the retry question, whenever it comes, is
    // answered with Retry first, so that no key of the steps reaches it.
    const std::vector<std::function<void()>> steps = {
        [&] { program.click(*fieldbus); },        [&] { program.click(*type); },
        [&] { program.desktop().key("F4"); },     [&] { program.desktop().key("Up"); },
        [&] { program.desktop().key("Return"); }, [&] { program.click(*n4); },
        [&] { program.click(*address); },         [&] { program.desktop().type("7", 0); },
        [&] { program.desktop().type("7", 0); }};
    gwysim.pause();
    const auto connect = program.waitForPlace("button", "tbToolBar/Connect");
    ASSERT_TRUE(connect);
    ASSERT_TRUE(program.clickUntilTaken(*connect, connectTaken)) << program.placesText();
    bool noticeSeen = false;
    for (const auto& step : steps) {
        pause(700);
        if (retryQuestionUp(program.places())) {
            ASSERT_TRUE(answerRetryQuestion(program, "Return")) << program.placesText();
        }
        step();
        noticeSeen = noticeSeen || busyNoticeShown(program.places());
    }
    program.shot("typed-during-the-wait");
    gwysim.resume();
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        if (retryQuestionUp(ps))
            answerRetryQuestion(program, "Return");
        return online(ps) && !busyNoticeShown(ps);
    })) << program.placesText();
    EXPECT_TRUE(noticeSeen) << "the window said why it took nothing";
    EXPECT_FALSE(hasPlace(program.places(), "tree", "tvTreeView/Modbus TCP settings"))
        << "the type stays";
    ASSERT_NO_FATAL_FAILURE(saveWithTheMenu(program));
    saved = readFourNodes(file);
    EXPECT_EQ(saved.fieldbusType, "6");
    EXPECT_EQ(saved.addresses, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(saved.sevenySevens, (std::vector<int>{0, 0, 0, 0}));

    // The same after the wait: the places are looked up again, as the rebuilt tree moves them.
    for (const auto& step : std::vector<std::function<void()>>{
             [&] { program.click(*fieldbus); },
             [&] { program.click(*program.waitForPlace("cell", "MSFlexGrid1/Fieldbus type")); },
             [&] { program.desktop().key("F4"); }, [&] { program.desktop().key("Up"); },
             [&] { program.desktop().key("Return"); }}) {
        pause(700);
        step();
    }
    ASSERT_TRUE(program.waitForPlace("tree", "tvTreeView/N4")) << program.placesText();
    pause(700);
    program.click(*program.waitForPlace("tree", "tvTreeView/N4"));
    pause(700);
    const auto addressNow = program.waitForPlace("cell", "MSFlexGrid1/Slave address");
    ASSERT_TRUE(addressNow) << program.placesText();
    program.click(*addressNow);
    program.desktop().type("77", 800);
    pause(800);
    program.shot("typed-after-the-wait");
    ASSERT_NO_FATAL_FAILURE(saveWithTheMenu(program));
    saved = readFourNodes(file);
    EXPECT_EQ(saved.fieldbusType, "5");
    EXPECT_EQ(saved.addresses, (std::vector<std::string>{"1", "2", "3", "77"}));
    ASSERT_EQ(saved.sevenySevens.size(), 4U);
    EXPECT_EQ(saved.sevenySevens[0], 0) << "nothing of the fourth node's 77 in the first";
    EXPECT_GE(saved.sevenySevens[3], 1);
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
}
