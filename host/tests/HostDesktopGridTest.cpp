// The real program's property grid and tree on a desktop with a window manager: a value or a name
// half typed while the window manager or the menu bar takes the keyboard, with real keys and
// clicks from the X server. What is typed stays as typed, cursor and all, until the person leaves
// the cell in its window.
#include "DesktopProgram.h"

#include <QThread>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

using namespace hosttest;
using qel::test::Place;

namespace {

std::optional<Place> mainWindow(const std::vector<Place>& ps) {
    return qel::test::findPlace(ps, "window", "frmMain:", true);
}

// The grid's value editor shows `text` with the cursor after `cursor` characters, and holds the
// keyboard in the active window.
bool editorShows(const std::vector<Place>& ps, const std::string& text, int cursor) {
    const auto shown = qel::test::shownText(ps, "frmMain/Text1");
    return shown && shown->text == text && shown->cursor == cursor && shown->focused;
}

// A message box of the program is up.
bool messageBoxUp(const std::vector<Place>& ps) {
    return qel::test::findPlace(ps, "modal", "QMessageBox").has_value();
}

// Typed at a person's pace into the grid's editor, which then shows it with the cursor after it.
void typeIntoEditor(const DesktopProgram& program, const std::string& text) {
    program.desktop().type(QString::fromStdString(text), kKeyPauseMs);
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        return editorShows(ps, text, static_cast<int>(text.size()));
    })) << program.placesText();
}

unsigned long mainWindowId(const DesktopProgram& program) {
    const std::vector<unsigned long> windows =
        program.desktop().windows("^GWY Generic Configurator");
    return windows.empty() ? 0 : windows.front();
}

// Starts the program on the gateway with the driver's `steps` (choosing the port, connecting and
// coming to the row are not under test), and waits until they are done online.
void startOnline(DesktopProgram& program, const Gwysim& gwysim, const std::string& steps) {
    ASSERT_NO_FATAL_FAILURE(
        program.start({}, gwysim.device(), {},
                      "menu=mnuPorts/" + gwysim.device() + ";button=tbToolBar/Connect;" + steps));
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        const auto goOffline = qel::test::findPlace(ps, "button", "tbToolBar/Go Offline");
        return goOffline && goOffline->has('e') &&
               std::ranges::count(program.driverLog(), std::string("done -")) == 1;
    })) << program.placesText();
}

// The rest of the value typed at the person's pace, which makes the editor show `whole`, and
// entered; closing then asks to save it, and the row holds the whole of what was typed.
void finishTyping(DesktopProgram& program, const QString& rest, const std::string& whole,
                  const std::string& row) {
    program.desktop().type(rest, kKeyPauseMs);
    QThread::msleep(kKeyPauseMs);
    EXPECT_TRUE(editorShows(program.places(), whole, static_cast<int>(whole.size())))
        << program.placesText();
    program.desktop().key("Return");
    QThread::msleep(kKeyPauseMs);
    program.shot("entered");
    std::ofstream(program.closeFile()) << "close";
    ASSERT_TRUE(program.waitFor(messageBoxUp))
        << "closing asks to save the value; " << program.placesText();
    program.desktop().key("n");
    EXPECT_EQ(program.waitForExit(30000), 0);
    EXPECT_THAT(program.finalView(),
                ::testing::Contains(::testing::MatchesRegex("grid MSFlexGrid1 [0-9]+: .*" + row)));
}

// A change the window manager makes to the main window, and how to tell it has been made.
struct WindowChange {
    std::function<void(const DesktopProgram&)> make;
    std::function<bool(const Place& before, const Place& now)> made;
};

// Online, the node's Slave address clicked (by the driver), "4" typed; then the window changed by
// the window manager; then "2" and Enter: the row holds 42, the whole of what was typed, and
// closing asks to save it.
void typeAcross(const WindowChange& change) {
    const Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(
        startOnline(program, gwysim, "tree=tvTreeView/Node;cell=tbTabulon/Slave address"));
    const auto before = mainWindow(program.places());
    ASSERT_TRUE(before);

    ASSERT_NO_FATAL_FAILURE(typeIntoEditor(program, "4"));
    QThread::msleep(kKeyPauseMs);
    ASSERT_NO_FATAL_FAILURE(change.make(program));
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        const auto now = mainWindow(ps);
        return now && change.made(*before, *now);
    })) << program.placesText();
    // The window is laid out anew while the person looks for the next key.
    QThread::msleep(1000);
    program.shot("changed");
    EXPECT_TRUE(editorShows(program.places(), "4", 1))
        << "the text and the cursor as typed, with the keyboard; " << program.placesText();
    finishTyping(program, "2", "42", "Slave address \\| 42");
}

} // namespace

// Maximised with a click on the title bar's maximise button, the second from the right.
TEST(GridOnTheDesktop, ATypedValueGoesOnAcrossMaximising) {
    typeAcross({[](const DesktopProgram& program) {
                    const auto frame = mainWindow(program.places());
                    ASSERT_TRUE(frame);
                    program.desktop().clickAt(frame->x + frame->w - 28, frame->y + 9);
                },
                [](const Place&, const Place& now) { return now.has('x'); }});
}

// Shrunk to 300x200 through the window manager.
TEST(GridOnTheDesktop, ATypedValueGoesOnAcrossShrinking) {
    typeAcross({[](const DesktopProgram& program) {
                    const unsigned long main = mainWindowId(program);
                    ASSERT_NE(main, 0u);
                    program.desktop().xdotool({"windowsize", QString::number(main), "300", "200"});
                },
                [](const Place& before, const Place& now) { return now.w < before.w / 2; }});
}

// The frame's lower right corner pressed and dragged up and left by hand: the window manager gets
// the press and resizes the window at this first drag.
TEST(GridOnTheDesktop, ATypedValueGoesOnAcrossACornerDragOfTheFrame) {
    typeAcross({[](const DesktopProgram& program) {
                    const unsigned long main = mainWindowId(program);
                    ASSERT_NE(main, 0u);
                    ASSERT_TRUE(program.desktop().dragCorner(main, -120, -80));
                },
                [](const Place& before, const Place& now) {
                    return now.w <= before.w - 100 && now.h <= before.h - 60;
                }});
}

// The title bar pressed and dragged by hand: the window manager moves the window.
TEST(GridOnTheDesktop, ATypedValueGoesOnAcrossADragOfTheTitleBar) {
    typeAcross({[](const DesktopProgram& program) {
                    const unsigned long main = mainWindowId(program);
                    ASSERT_NE(main, 0u);
                    ASSERT_TRUE(program.desktop().dragTitleBar(main, 90, 60));
                },
                [](const Place& before, const Place& now) {
                    return now.x >= before.x + 80 && now.y >= before.y + 50;
                }});
}

// Minimised through the window manager, and brought back after a pause.
TEST(GridOnTheDesktop, ATypedValueGoesOnAcrossMinimisingAndRestoring) {
    typeAcross({[](const DesktopProgram& program) {
                    const unsigned long main = mainWindowId(program);
                    ASSERT_NE(main, 0u);
                    program.desktop().minimise(main);
                    ASSERT_TRUE(program.waitFor([](const auto& ps) {
                        const auto w = mainWindow(ps);
                        return w && w->has('m');
                    })) << program.placesText();
                    QThread::msleep(2000);
                    program.desktop().restore(main);
                },
                [](const Place&, const Place& now) { return now.has('a') && !now.has('m'); }});
}

// Online, Update time of the node's Query clicked (by the driver), "45" typed; then the gateway
// stops answering. The poll finds the link lost, and the program's box says so over the row and
// goes offline. The box answered and the gateway back, the typing goes on: "00" and Enter, and the
// row holds 4500, the whole of what was typed. No reconnection asks whether to retry meanwhile:
// the poll's answers wait for the typing, and a link the program has reported lost stays offline.
TEST(GridOnTheDesktop, ATypedValueGoesOnAcrossTheBoxThatTellsTheLinkIsLost) {
    Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(
        startOnline(program, gwysim,
                    "tree=tvTreeView/Node;button=tbToolBar/Add Transactions Folder;key=Return;"
                    "tree=tvTreeView/Query;cell=tbTabulon/Update time"));

    ASSERT_NO_FATAL_FAILURE(typeIntoEditor(program, "45"));
    gwysim.pause();
    ASSERT_TRUE(program.waitFor(messageBoxUp)) << program.placesText();
    program.shot("lost");
    const auto typed = qel::test::shownText(program.places(), "frmMain/Text1");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->text, "45");
    EXPECT_TRUE(typed->keyboard) << "the keyboard comes back to the editor with its window";
    gwysim.resume();
    QThread::msleep(2000);
    program.desktop().key("Return");
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        const auto main = mainWindow(ps);
        return main && main->has('a') && !qel::test::findPlace(ps, "modal", "", true);
    })) << program.placesText();
    // Time for anything else to come up over the row.
    QThread::msleep(3000);
    program.shot("told");
    EXPECT_FALSE(qel::test::findPlace(program.places(), "modal", "", true)) << program.placesText();
    EXPECT_TRUE(editorShows(program.places(), "45", 2))
        << "the text and the cursor as typed, with the keyboard; " << program.placesText();

    finishTyping(program, "00", "4500", "Update time \\| 4500");
}

// The menu bar takes the keyboard for a while: Alt pressed alone, or a menu opened with a click or
// its Alt key and closed with Escape, leave it with the bar until the next Escape. Online, "4"
// typed into the node's Slave address; then the bar takes the keyboard and Escape gives it back:
// the editor has it again, with the text and the cursor as typed and nothing stored. Escape once
// more cancels the edit, so that closing asks nothing and the row holds its value as before.
namespace {

struct MenuBarTurn {
    const char* name;
    std::function<void(const DesktopProgram&)> take;
};

void PrintTo(const MenuBarTurn& turn, std::ostream* out) {
    *out << turn.name;
}

class TypingAcrossTheMenuBar : public ::testing::TestWithParam<MenuBarTurn> {};

// The menu just asked for opens, is looked at, and is closed with Escape, nothing chosen.
void closeTheMenuOpened(const DesktopProgram& program) {
    ASSERT_TRUE(program.waitFor(DesktopProgram::menuOpen)) << program.placesText();
    QThread::msleep(kKeyPauseMs);
    program.desktop().key("Escape");
    ASSERT_TRUE(program.waitFor([](const auto& ps) { return !DesktopProgram::menuOpen(ps); }))
        << program.placesText();
}

} // namespace

TEST_P(TypingAcrossTheMenuBar, WhatIsTypedIsNeitherStoredNorLost) {
    const Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(
        startOnline(program, gwysim, "tree=tvTreeView/Node;cell=tbTabulon/Slave address"));
    std::string before;
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        const auto shown = qel::test::shownText(ps, "frmMain/Text1");
        if (shown)
            before = shown->text;
        return shown.has_value();
    })) << program.placesText();
    ASSERT_NO_FATAL_FAILURE(typeIntoEditor(program, "4"));
    QThread::msleep(kKeyPauseMs);
    ASSERT_NO_FATAL_FAILURE(GetParam().take(program));
    QThread::msleep(kKeyPauseMs);
    program.shot("bar");
    program.desktop().key("Escape");
    ASSERT_TRUE(program.waitFor([](const auto& ps) { return editorShows(ps, "4", 1); }))
        << "the keyboard is back in the editor with the text as typed; " << program.placesText();
    program.desktop().key("Escape");
    QThread::msleep(kKeyPauseMs);
    std::ofstream(program.closeFile()) << "close";
    EXPECT_EQ(program.waitForExit(30000), 0) << "closing asks nothing: nothing was stored";
    EXPECT_THAT(program.finalView(),
                ::testing::Contains(::testing::MatchesRegex(
                    "grid MSFlexGrid1 [0-9]+: .*Slave address \\| " + before)));
}

namespace {

const MenuBarTurn kMenuBarTurns[] = {
    {"AltAlone", [](const DesktopProgram& program) { program.desktop().key("Alt_L"); }},
    {"ViewMenuByItsKeyClosedWithEscape",
     [](const DesktopProgram& program) {
         program.desktop().key("alt+v");
         closeTheMenuOpened(program);
     }},
    {"FileMenuClosedWithEscape",
     [](const DesktopProgram& program) {
         const auto file = program.waitForPlace("item", "QMenuBar/File");
         ASSERT_TRUE(file);
         program.click(*file);
         closeTheMenuOpened(program);
     }},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Turns, TypingAcrossTheMenuBar, ::testing::ValuesIn(kMenuBarTurns),
                         [](const auto& info) { return std::string(info.param.name); });

// The tree's name editor follows the same rule as the grid's. F2 on the node Node, and "Pump7"
// typed; then the bar takes the keyboard and Escape gives it back: the name editor has it again,
// with the name and the cursor as typed, and the node still has its old name. Enter stores the
// name, and closing asks to save it. The control case types the name and enters it at once.
namespace {

class NamingAcrossTheMenuBar : public ::testing::TestWithParam<MenuBarTurn> {};

// The tree's name editor shows `text` with the cursor after `cursor` characters, and holds the
// keyboard in the active window.
bool nameEditorShows(const std::vector<Place>& ps, const std::string& text, int cursor) {
    const auto shown = qel::test::shownText(ps, "frmMain/txtNodeName");
    return shown && shown->text == text && shown->cursor == cursor && shown->focused;
}

} // namespace

TEST_P(NamingAcrossTheMenuBar, TheNameGoesInAtEnterAndNotBefore) {
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start({}, {}, {}, "tree=tvTreeView/Node"));
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        const auto node = qel::test::findPlace(ps, "tree", "tvTreeView/Node");
        const auto main = mainWindow(ps);
        return node && node->has('s') && main && main->has('a') &&
               std::ranges::count(program.driverLog(), std::string("done -")) == 1;
    })) << program.placesText();
    program.desktop().key("F2");
    ASSERT_TRUE(program.waitFor([](const auto& ps) { return nameEditorShows(ps, "Node", 4); }))
        << program.placesText();
    QThread::msleep(kKeyPauseMs);
    // F2 selects the whole name: what is typed replaces it.
    program.desktop().type("Pump7", kKeyPauseMs);
    ASSERT_TRUE(program.waitFor([](const auto& ps) { return nameEditorShows(ps, "Pump7", 5); }))
        << program.placesText();
    QThread::msleep(kKeyPauseMs);
    if (GetParam().take) {
        ASSERT_NO_FATAL_FAILURE(GetParam().take(program));
        QThread::msleep(kKeyPauseMs);
        program.shot("bar");
        program.desktop().key("Escape");
        ASSERT_TRUE(program.waitFor([](const auto& ps) { return nameEditorShows(ps, "Pump7", 5); }))
            << "the keyboard is back in the name editor with the name as typed; "
            << program.placesText();
        program.shot("back");
        const std::vector<Place> ps = program.places();
        EXPECT_TRUE(qel::test::findPlace(ps, "tree", "tvTreeView/Node")) << program.placesText();
        EXPECT_FALSE(qel::test::findPlace(ps, "tree", "tvTreeView/Pump7"))
            << "the name went in before Enter; " << program.placesText();
        QThread::msleep(kKeyPauseMs);
    }
    program.desktop().key("Return");
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        return qel::test::findPlace(ps, "tree", "tvTreeView/Pump7") &&
               !qel::test::shownText(ps, "frmMain/txtNodeName");
    })) << program.placesText();
    program.shot("entered");
    std::ofstream(program.closeFile()) << "close";
    ASSERT_TRUE(program.waitFor(messageBoxUp))
        << "closing asks to save the name; " << program.placesText();
    program.desktop().key("n");
    EXPECT_EQ(program.waitForExit(30000), 0);
    EXPECT_THAT(program.finalView(),
                ::testing::Contains(::testing::MatchesRegex("tree tvTreeView +Pump7")));
}

INSTANTIATE_TEST_SUITE_P(Turns, NamingAcrossTheMenuBar, ::testing::ValuesIn(kMenuBarTurns),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Control, NamingAcrossTheMenuBar,
                         ::testing::Values(MenuBarTurn{"EnterAtOnce", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Online, "300" typed into the node's Slave address, and another node of the tree clicked with the
// mouse: the value is refused with the message, which the person reads for a few seconds while
// the poll runs, and answers. The window then stands on one node as a whole: the node the tree
// highlights is the one the status bar and the menu bar name, whose rows the grid shows.
TEST(GridOnTheDesktop, AfterAValueRefusedOnAClickInTheTreeTheWindowStandsOnOneNode) {
    const Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    DesktopProgram program;
    // The node has transactions, which take its slave address.
    ASSERT_NO_FATAL_FAILURE(
        startOnline(program, gwysim,
                    "tree=tvTreeView/Node;button=tbToolBar/Add Transactions Folder;key=Return;"
                    "tree=tvTreeView/GWY;tree=tvTreeView/Node;cell=tbTabulon/Slave address"));
    ASSERT_NO_FATAL_FAILURE(typeIntoEditor(program, "300"));
    const auto gwy = program.waitForPlace("tree", "tvTreeView/GWY");
    ASSERT_TRUE(gwy);
    program.click(*gwy);
    ASSERT_TRUE(program.waitFor(messageBoxUp)) << program.placesText();
    QThread::msleep(6000);
    program.shot("refused");
    program.desktop().key("Return");
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        return !qel::test::findPlace(ps, "modal", "", true).has_value();
    })) << program.placesText();
    QThread::msleep(1000);
    program.shot("answered");
    const std::vector<Place> ps = program.places();
    const auto highlighted =
        std::ranges::find_if(ps, [](const Place& p) { return p.kind == "tree" && p.has('s'); });
    ASSERT_NE(highlighted, ps.end()) << program.placesText();
    const std::string node = highlighted->name.substr(highlighted->name.find('/') + 1);
    EXPECT_TRUE(qel::test::findPlace(ps, "label", "frmMain/StatusText: " + node).has_value())
        << program.placesText();
    EXPECT_TRUE(qel::test::findPlace(ps, "item", "QMenuBar/" + node).has_value())
        << program.placesText();
    EXPECT_EQ(qel::test::findPlace(ps, "cell", "MSFlexGrid1/Slave address").has_value(),
              node == "Node")
        << program.placesText();
}

namespace {

// The answer a person gives to "The gateway does not answer" once the gateway is back.
struct ConnectAnswer {
    const char* name;
    const char* key;
    bool online; // where the answer leaves the program
};

void PrintTo(const ConnectAnswer& a, std::ostream* out) {
    *out << a.name;
}

class GridWhileConnectWaits : public ::testing::TestWithParam<ConnectAnswer> {};

} // namespace

// The gateway does not answer and Connect is clicked; while it waits, the person clicks Update
// time of the node's Query and types "4": the window takes neither and says it is busy, and the
// row still shows 1000. "The gateway does not answer" comes up; the gateway is let go and the
// question answered, Retry (a second wait, then online) or Cancel (offline). Nothing comes up over
// the row, and the value typed then, "4500" and Enter, is stored at Enter and not before.
TEST_P(GridWhileConnectWaits, WhatIsTypedDuringTheWaitIsRefusedAndTypingAfterTheQuestionIsTaken) {
    const ConnectAnswer& answer = GetParam();
    Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    DesktopProgram program;
    // The port, a Transactions folder and the row: not under test, the driver does them.
    ASSERT_NO_FATAL_FAILURE(program.start(
        {}, gwysim.device(), {},
        "menu=mnuPorts/" + gwysim.device() +
            ";tree=tvTreeView/Node;button=tbToolBar/Add Transactions Folder;key=Return;"
            "tree=tvTreeView/Query;cell=tbTabulon/Update time"));
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        return qel::test::shownText(ps, "frmMain/Text1").has_value() &&
               std::ranges::count(program.driverLog(), std::string("done -")) == 1;
    })) << program.placesText();
    ASSERT_EQ(qel::test::shownText(program.places(), "frmMain/Text1")->text, "1000");

    gwysim.pause();
    const auto connect = program.waitForPlace("button", "tbToolBar/Connect");
    ASSERT_TRUE(connect);
    ASSERT_TRUE(program.clickUntilTaken(*connect, [](const auto& ps) {
        return qel::test::findPlace(ps, "window", "frmMessage:", true).has_value();
    })) << program.placesText();
    const auto editor = program.waitForPlace("control", "frmMain/Text1");
    ASSERT_TRUE(editor);
    program.click(*editor);
    QThread::msleep(kKeyPauseMs);
    program.desktop().type("4", kKeyPauseMs);
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        return qel::test::findPlace(ps, "label", "frmMain/BusyNotice:", true).has_value();
    })) << "the window says it takes nothing while Connect waits; "
        << program.placesText();
    EXPECT_EQ(qel::test::shownText(program.places(), "frmMain/Text1")->text, "1000")
        << "typed while Connect waits";
    ASSERT_TRUE(program.waitFor(messageBoxUp)) << program.placesText();
    program.shot("question");

    gwysim.resume();
    QThread::msleep(2000);
    program.desktop().key(answer.key);
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        const auto goOffline = qel::test::findPlace(ps, "button", "tbToolBar/Go Offline");
        const auto main = mainWindow(ps);
        return goOffline && goOffline->has('e') == answer.online && main && main->has('a') &&
               !qel::test::findPlace(ps, "modal", "", true) &&
               !qel::test::findPlace(ps, "label", "frmMain/BusyNotice:", true);
    })) << program.placesText();
    // Time to see whether anything comes up over the row.
    QThread::msleep(2000);
    program.shot("answered");
    EXPECT_FALSE(qel::test::findPlace(program.places(), "modal", "", true)) << program.placesText();

    // A click on the row's value selects it whole: what is typed replaces it.
    program.click(*program.waitForPlace("control", "frmMain/Text1"));
    QThread::msleep(kKeyPauseMs);
    finishTyping(program, "4500", "4500", "Update time \\| 4500");
}

INSTANTIATE_TEST_SUITE_P(Answers, GridWhileConnectWaits,
                         ::testing::Values(ConnectAnswer{"Retry", "Return", true},
                                           ConnectAnswer{"Cancel", "Escape", false}),
                         [](const auto& info) { return std::string(info.param.name); });
