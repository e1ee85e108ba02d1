// The program's modal windows on a desktop with a window manager: minimised through the window
// manager, the main window and every modal window open above it go down together and come back
// together, whichever of them the user brings back, the topmost modal window on top with the
// keyboard and the main window in the state and layout it had.
#include "DesktopProgram.h"

#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>

using namespace hosttest;
using namespace std::chrono_literals;
using qel::test::Place;

namespace {

using Ids = std::vector<unsigned long>;

// Looks until the condition holds; false when the watchdog ran out (a busy machine takes its time
// to start a program or to redraw a window).
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 60s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        QThread::msleep(100);
    }
}

// The one shown window whose title matches; 0 when none came.
unsigned long shownWindow(const qel::test::Desktop& desktop, const QString& titlePattern) {
    unsigned long id = 0;
    eventually([&] {
        const Ids ids = desktop.windows(titlePattern);
        id = ids.size() == 1 ? ids.front() : 0;
        return id != 0;
    });
    return id;
}

bool allDown(const qel::test::Desktop& desktop, const Ids& ids) {
    return std::all_of(ids.begin(), ids.end(),
                       [&](unsigned long id) { return desktop.minimised(id); });
}

// Every window shown and not minimised, `top` the highest of them and the one with the keyboard.
bool backAsOne(const qel::test::Desktop& desktop, const Ids& ids, unsigned long top) {
    for (unsigned long id : ids)
        if (desktop.minimised(id) || desktop.mapState(id) != "IsViewable")
            return false;
    const Ids stack = desktop.stacking();
    auto highest = std::find_first_of(stack.rbegin(), stack.rend(), ids.begin(), ids.end());
    return highest != stack.rend() && *highest == top && desktop.activeWindow() == top;
}

std::string describe(const qel::test::Desktop& desktop, const Ids& ids) {
    std::ostringstream s;
    for (unsigned long id : ids)
        s << id << " \"" << desktop.title(id) << "\" " << desktop.states(id).join(' ').toStdString()
          << ' ' << desktop.mapState(id) << '\n';
    s << "stacking:";
    for (unsigned long id : desktop.stacking())
        s << ' ' << id;
    s << "\nactive: " << desktop.activeWindow() << '\n';
    return s.str();
}

// The program's own view: each window listed shown, none minimised, `top` active and modal.
bool shownByTheProgram(const std::vector<Place>& ps, const std::vector<std::string>& windows,
                       const std::string& top) {
    for (const std::string& name : windows) {
        const auto w = qel::test::findPlace(ps, "window", name + ":", true);
        if (!w || !w->has('v') || w->has('m') || (name == top) != w->has('a'))
            return false;
    }
    return qel::test::findPlace(ps, "modal", top).has_value();
}

std::optional<Place> itemEndingWith(const std::vector<Place>& ps, const std::string& text) {
    for (const Place& p : ps)
        if (p.kind == "item" && p.name.size() >= text.size() &&
            p.name.compare(p.name.size() - text.size(), text.size(), text) == 0)
            return p;
    return std::nullopt;
}

// Waits until the window has the keyboard and stays where the window manager put it: a click
// meant for one of its controls goes where the control is.
bool settledWindow(DesktopProgram& program, const std::string& name) {
    return eventually([&] {
        const auto before = qel::test::findPlace(program.places(), "window", name + ":", true);
        QThread::msleep(300);
        const auto after = qel::test::findPlace(program.places(), "window", name + ":", true);
        return before && after && after->has('a') && before->x == after->x &&
               before->y == after->y && before->w == after->w && before->h == after->h;
    });
}

// The program on a copy of gwysim's configuration (one node with a Transactions folder) in
// `folder`, its main window up with the keyboard; the X id of the main window.
// `ports` and `script` are handed on to DesktopProgram::start.
unsigned long startOnAConfiguration(DesktopProgram& program, const QTemporaryDir& folder,
                                    const std::string& ports = {}, const std::string& script = {}) {
    // A short path: the main window is as wide as its caption, which names the file.
    const fs::path file = fs::path(folder.path().toStdString()) / "plant.cfg";
    fs::copy_file(qel::test::binDir() / "gwysim.cfg", file, fs::copy_options::overwrite_existing);
    program.start({file.string()}, ports, {}, script);
    EXPECT_TRUE(settledWindow(program, "frmMain")) << program.placesText();
    return shownWindow(program.desktop(), "^GWY Generic Configurator");
}

// Clicks a place once the program lists it; false when it never came.
bool clickWhenThere(DesktopProgram& program, const std::string& kind, const std::string& name,
                    bool prefix = false) {
    const auto p = program.waitForPlace(kind, name, prefix);
    if (p)
        program.click(*p);
    return p.has_value();
}

// Opens a menu of the menu bar with a click and returns its enabled item; nullopt when it never
// came.
std::optional<Place> openMenu(DesktopProgram& program, const std::string& menu,
                              const std::string& item) {
    if (!clickWhenThere(program, "item", "QMenuBar/" + menu))
        return std::nullopt;
    std::optional<Place> p;
    program.waitFor([&](const auto& ps) {
        p = itemEndingWith(ps, "/" + item);
        return p && p->has('e');
    });
    return p && p->has('e') ? p : std::nullopt;
}

// Selects a tree item and opens it with the Right key.
bool openTreeItem(DesktopProgram& program, const std::string& name) {
    if (!clickWhenThere(program, "tree", "tvTreeView/" + name))
        return false;
    // The selection is the program's before the key goes.
    if (!program.waitFor([&](const auto& ps) {
            const auto p = qel::test::findPlace(ps, "tree", "tvTreeView/" + name);
            return p && p->has('s');
        }))
        return false;
    program.desktop().key("Right");
    return true;
}

// The main window takes a click: its File menu opens under the mouse.
void expectMainWindowTakesAClick(DesktopProgram& program) {
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        const auto w = qel::test::findPlace(ps, "window", "frmMain:", true);
        const bool modal =
            std::any_of(ps.begin(), ps.end(), [](const Place& p) { return p.kind == "modal"; });
        return w && w->has('a') && !w->has('m') && !modal;
    })) << program.placesText();
    ASSERT_TRUE(openMenu(program, "File", "Exit")) << program.placesText();
    program.desktop().key("Escape");
    EXPECT_TRUE(program.waitFor([](const auto& ps) {
        return !qel::test::findPlace(ps, "item", "mnuFile/Exit").has_value();
    })) << program.placesText();
}

// Quits each window, top first, through its own File menu once it is shown and takes the keys.
void quitEachThroughItsFileMenu(DesktopProgram& program,
                                std::initializer_list<const char*> windows) {
    for (const char* window : windows) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(program.waitFor([&](const auto& ps) {
            const auto w = qel::test::findPlace(ps, "window", std::string(window) + ":", true);
            return w && w->has('a') && !w->has('m');
        })) << program.placesText();
        program.desktop().key("alt+f");
        ASSERT_TRUE(clickWhenThere(program, "item", "mnuFile/Quit")) << program.placesText();
        ASSERT_TRUE(program.waitFor([&](const auto& ps) {
            return !qel::test::findPlace(ps, "window", std::string(window) + ":", true);
        })) << program.placesText();
    }
}

} // namespace

// Select a Transactions folder, Insert Command Before... (the command list), New (the command
// editor), minimise the command editor: all three go down; brought back through the main window,
// and again through the command editor, all three come back with the command editor on top taking
// the keys; once both are closed the main window takes a click.
TEST(ModalWindowsOnTheDesktop, NestedModalWindowsGoDownAndComeBackWithTheMainWindow) {
    QTemporaryDir folder;
    DesktopProgram program;
    const unsigned long main = startOnAConfiguration(program, folder);
    ASSERT_NE(main, 0u) << program.placesText();
    const qel::test::Desktop& desktop = program.desktop();

    ASSERT_TRUE(openTreeItem(program, "Sub-network interface")) << program.placesText();
    ASSERT_TRUE(openTreeItem(program, "Node")) << program.placesText();
    ASSERT_TRUE(clickWhenThere(program, "tree", "tvTreeView/Transactions 1"))
        << program.placesText();
    const auto insert = openMenu(program, "Transactions 1", "Insert Command Before...");
    ASSERT_TRUE(insert) << program.placesText();
    program.click(*insert);
    ASSERT_TRUE(settledWindow(program, "frmCommands")) << program.placesText();
    ASSERT_TRUE(clickWhenThere(program, "button", "Toolbar1/New")) << program.placesText();
    const unsigned long list = shownWindow(desktop, "^Command List$");
    const unsigned long editor = shownWindow(desktop, "^Command editor$");
    ASSERT_TRUE(list != 0 && editor != 0) << describe(desktop, {main});
    const Ids all{main, list, editor};
    const std::vector<std::string> names{"frmMain", "frmCommands", "frmCommandEditor"};
    ASSERT_TRUE(eventually([&] { return backAsOne(desktop, all, editor); }))
        << describe(desktop, all);
    program.shot("opened");

    // The cell editor of the command editor has the keyboard, as when it opened.
    const auto typingInTheEditor = [](const std::vector<Place>& ps) {
        return std::any_of(ps.begin(), ps.end(), [](const Place& p) {
            return p.kind == "control" && p.name == "frmCommandEditor/Text1" && p.has('f');
        });
    };
    ASSERT_TRUE(program.waitFor(typingInTheEditor)) << program.placesText();

    struct Restore {
        const char* through; // for the trace and the screenshots
        unsigned long window;
    };
    for (const Restore& r : {Restore{"main", main}, Restore{"editor", editor}}) {
        SCOPED_TRACE(std::string("brought back through the ") + r.through + " window");
        desktop.xdotool({"windowminimize", QString::number(editor)});
        ASSERT_TRUE(eventually([&] { return allDown(desktop, all); })) << describe(desktop, all);
        program.shot(std::string("down-before-") + r.through);

        desktop.xdotool({"windowactivate", QString::number(r.window)});
        EXPECT_TRUE(eventually([&] { return backAsOne(desktop, all, editor); }))
            << describe(desktop, all);
        EXPECT_TRUE(program.waitFor([&](const auto& ps) {
            return shownByTheProgram(ps, names, "frmCommandEditor") && typingInTheEditor(ps);
        })) << program.placesText();
        QThread::msleep(1000); // for the screenshot: the windows just mapped paint themselves
        program.shot(std::string("back-through-") + r.through);

        // The keys go to the command editor: Alt+F opens its own File menu; Escape closes it and
        // a second Escape gives the keyboard back to the cell editor.
        desktop.key("alt+f");
        EXPECT_TRUE(program.waitFor([](const auto& ps) {
            return qel::test::findPlace(ps, "item", "mnuFile/Quit").has_value();
        })) << program.placesText();
        desktop.key("Escape");
        ASSERT_TRUE(program.waitFor([](const auto& ps) {
            return !qel::test::findPlace(ps, "item", "mnuFile/Quit").has_value();
        })) << program.placesText();
        desktop.key("Escape");
        ASSERT_TRUE(program.waitFor(typingInTheEditor)) << program.placesText();
    }

    // Quit the command editor, then the command list, each through its own File menu.
    ASSERT_NO_FATAL_FAILURE(
        quitEachThroughItsFileMenu(program, {"frmCommandEditor", "frmCommands"}));
    expectMainWindowTakesAClick(program);
    program.shot("closed");
    program.closeMainWindow();
}

// Online, the Node Monitor open, from its Command menu the command list (Select Command...) and
// from that the command editor (New): minimising the command editor takes all four windows down,
// the monitor too, which closes on a minimise of its own; brought back through the main window,
// all four come back with the command editor on top. Once the editor and the list are quit, the
// monitor is still open and takes the keys; quit too, it leaves the main window taking clicks.
TEST(ModalWindowsOnTheDesktop, AMonitorGoesDownAndComesBackWithTheWindowsOpenedAboveIt) {
    const Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    QTemporaryDir folder;
    DesktopProgram program;
    // Choosing the port and connecting are not under test: the driver does them.
    const unsigned long main =
        startOnAConfiguration(program, folder, gwysim.device(),
                              "menu=mnuPorts/" + gwysim.device() + ";button=tbToolBar/Connect");
    ASSERT_NE(main, 0u) << program.placesText();
    const qel::test::Desktop& desktop = program.desktop();
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        const auto b = qel::test::findPlace(ps, "button", "tbToolBar/Go Offline");
        return b && b->has('e');
    })) << program.placesText();

    ASSERT_TRUE(openTreeItem(program, "Sub-network interface")) << program.placesText();
    ASSERT_TRUE(clickWhenThere(program, "tree", "tvTreeView/Node")) << program.placesText();
    const auto monitorItem = openMenu(program, "Node", "Node Monitor...");
    ASSERT_TRUE(monitorItem) << program.placesText();
    program.click(*monitorItem);
    ASSERT_TRUE(settledWindow(program, "frmMonitorNode")) << program.placesText();
    const auto select = openMenu(program, "Command", "Select Command...");
    ASSERT_TRUE(select) << program.placesText();
    program.click(*select);
    ASSERT_TRUE(settledWindow(program, "frmCommands")) << program.placesText();
    ASSERT_TRUE(clickWhenThere(program, "button", "Toolbar1/New")) << program.placesText();
    const unsigned long monitor = shownWindow(desktop, "^Node Monitor - Node$");
    const unsigned long list = shownWindow(desktop, "^Command List$");
    const unsigned long editor = shownWindow(desktop, "^Command editor$");
    ASSERT_TRUE(monitor != 0 && list != 0 && editor != 0) << describe(desktop, {main});
    const Ids all{main, monitor, list, editor};
    const std::vector<std::string> names{"frmMain", "frmMonitorNode", "frmCommands",
                                         "frmCommandEditor"};
    ASSERT_TRUE(eventually([&] { return backAsOne(desktop, all, editor); }))
        << describe(desktop, all);
    program.shot("opened");

    desktop.xdotool({"windowminimize", QString::number(editor)});
    // A window without a title is gone: the program ended.
    ASSERT_TRUE(eventually([&] { return allDown(desktop, all); })) << describe(desktop, all);
    program.shot("down");
    desktop.xdotool({"windowactivate", QString::number(main)});
    EXPECT_TRUE(eventually([&] { return backAsOne(desktop, all, editor); }))
        << describe(desktop, all);
    EXPECT_TRUE(program.waitFor([&](const auto& ps) {
        return shownByTheProgram(ps, names, "frmCommandEditor");
    })) << program.placesText();
    QThread::msleep(1000); // for the screenshot: the windows just mapped paint themselves
    program.shot("back");

    // Quit the command editor, the command list and the monitor, each through its own File menu;
    // each window below takes the keys in turn.
    ASSERT_NO_FATAL_FAILURE(
        quitEachThroughItsFileMenu(program, {"frmCommandEditor", "frmCommands", "frmMonitorNode"}));
    expectMainWindowTakesAClick(program);
    program.closeMainWindow();
}

// One modal window at a time: minimised, it takes the main window down; brought back through
// itself or through the main window, both come back with it on top taking the keys; closed, it
// leaves the main window shown and taking clicks.
TEST(ModalWindowsOnTheDesktop, ASingleModalWindowGoesDownAndComesBackWithTheMainWindow) {
    QTemporaryDir folder;
    DesktopProgram program;
    const unsigned long main = startOnAConfiguration(program, folder);
    ASSERT_NE(main, 0u) << program.placesText();
    const qel::test::Desktop& desktop = program.desktop();
    ASSERT_TRUE(openTreeItem(program, "Sub-network interface")) << program.placesText();
    ASSERT_TRUE(openTreeItem(program, "Node")) << program.placesText();

    struct Case {
        const char* what;
        std::function<void()> open;
        QString title;      // the window's title on the desktop
        std::string name;   // and in the program
        bool throughDialog; // brought back through the dialog, else through the main window
    };
    const auto choose = [&](const std::string& menu, const std::string& item) {
        const auto p = openMenu(program, menu, item);
        ASSERT_TRUE(p) << program.placesText();
        program.click(*p);
    };
    const std::vector<Case> cases{
        {"About", [&] { choose("Help", "About..."); }, "^About$", "frmAbout", true},
        {"Sub-network Status",
         [&] {
             ASSERT_TRUE(clickWhenThere(program, "tree", "tvTreeView/Sub-network interface"));
             choose("Sub-network interface", "Sub-network Status...");
         },
         "^Sub-network Status$", "frmAboutSubNet", false},
        {"a delete question",
         [&] {
             ASSERT_TRUE(clickWhenThere(program, "tree", "tvTreeView/Transactions 1"));
             ASSERT_TRUE(program.waitFor([](const auto& ps) {
                 const auto b = qel::test::findPlace(ps, "button", "tbToolBar/Delete");
                 return b && b->has('e');
             })) << program.placesText();
             ASSERT_TRUE(clickWhenThere(program, "button", "tbToolBar/Delete"));
         },
         "^GWY Gateway Configuration$", "QMessageBox", true},
        {"the save dialog", [&] { choose("File", "Save As..."); }, "^Save$", "QFileDialog", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.open());
        const unsigned long dialog = shownWindow(desktop, c.title);
        ASSERT_NE(dialog, 0u) << program.placesText();
        const Ids both{main, dialog};
        ASSERT_TRUE(eventually([&] { return backAsOne(desktop, both, dialog); }))
            << describe(desktop, both);

        desktop.xdotool({"windowminimize", QString::number(dialog)});
        ASSERT_TRUE(eventually([&] { return allDown(desktop, both); })) << describe(desktop, both);
        desktop.xdotool({"windowactivate", QString::number(c.throughDialog ? dialog : main)});
        EXPECT_TRUE(eventually([&] { return backAsOne(desktop, both, dialog); }))
            << describe(desktop, both);
        EXPECT_TRUE(program.waitFor([&](const auto& ps) {
            return shownByTheProgram(ps, {"frmMain", c.name}, c.name);
        })) << program.placesText();
        QThread::msleep(1000); // for the screenshot: the windows just mapped paint themselves
        program.shot(std::string("back-") + c.name);

        desktop.key("Escape");
        ASSERT_TRUE(program.waitFor([&](const auto& ps) {
            return !qel::test::findPlace(ps, "window", c.name + ":", true);
        })) << program.placesText();
        EXPECT_FALSE(desktop.minimised(main)) << describe(desktop, both);
        ASSERT_NO_FATAL_FAILURE(expectMainWindowTakesAClick(program));
    }
    program.closeMainWindow();
}

// A maximised main window goes down with a modal window and comes back maximised, laid out at the
// size it comes back in, whichever window brings it back.
TEST(ModalWindowsOnTheDesktop, AMaximisedMainWindowComesBackMaximisedAndLaidOut) {
    QTemporaryDir folder;
    DesktopProgram program;
    const unsigned long main = startOnAConfiguration(program, folder);
    ASSERT_NE(main, 0u) << program.placesText();
    const qel::test::Desktop& desktop = program.desktop();

    // Maximised as a user does it: a click on the title bar's maximise button, the second from
    // the right.
    const auto frame = qel::test::findPlace(program.places(), "window", "frmMain:", true);
    ASSERT_TRUE(frame);
    desktop.clickAt(frame->x + frame->w - 28, frame->y + 9);
    // The desktop's whole width: the window manager can tell the window it is maximised before
    // the resize to that width has reached it. On a busy machine the frame was also seen standing
    // a border's width beyond the desktop (at -1, 1282 wide).
    const QStringList display =
        QString::fromStdString(desktop.xdotool({"getdisplaygeometry"})).split(' ');
    ASSERT_EQ(display.size(), 2) << display.join(' ').toStdString();
    const int fullWidth = display[0].toInt();
    const auto maximisedAndLaidOut = [fullWidth](const std::vector<Place>& ps) {
        const auto w = qel::test::findPlace(ps, "window", "frmMain:", true);
        const auto tree = qel::test::findPlace(ps, "tree", "tvTreeView/GWY");
        // The tree keeps its share of the window's width: it is laid out once the window is
        // maximised.
        return w && w->has('x') && !w->has('m') && w->w >= fullWidth && tree && tree->w > w->w / 3;
    };
    const auto treeItem = [&] {
        return qel::test::findPlace(program.places(), "tree", "tvTreeView/GWY");
    };
    // Read once two readings a second apart agree, so that no resize is still on its way.
    std::optional<Place> laidOut;
    ASSERT_TRUE(program.waitFor([&](const std::vector<Place>& ps) {
        if (!maximisedAndLaidOut(ps))
            return false;
        const auto before = qel::test::findPlace(ps, "tree", "tvTreeView/GWY");
        QThread::msleep(1000);
        laidOut = treeItem();
        return laidOut && maximisedAndLaidOut(program.places()) && laidOut->x == before->x &&
               laidOut->w == before->w;
    })) << program.placesText();
    program.shot("maximised");

    for (const bool throughDialog : {true, false}) {
        SCOPED_TRACE(throughDialog ? "brought back through the About box"
                                   : "brought back through the main window");
        const auto aboutItem = openMenu(program, "Help", "About...");
        ASSERT_TRUE(aboutItem) << program.placesText();
        program.click(*aboutItem);
        const unsigned long about = shownWindow(desktop, "^About$");
        ASSERT_NE(about, 0u) << program.placesText();
        const Ids both{main, about};
        ASSERT_TRUE(eventually([&] { return backAsOne(desktop, both, about); }))
            << describe(desktop, both);

        desktop.xdotool({"windowminimize", QString::number(about)});
        ASSERT_TRUE(eventually([&] { return allDown(desktop, both); })) << describe(desktop, both);
        desktop.xdotool({"windowactivate", QString::number(throughDialog ? about : main)});
        EXPECT_TRUE(eventually([&] { return backAsOne(desktop, both, about); }))
            << describe(desktop, both);
        EXPECT_THAT(desktop.states(main).join(' ').toStdString(),
                    ::testing::AllOf(::testing::HasSubstr("_NET_WM_STATE_MAXIMIZED_VERT"),
                                     ::testing::HasSubstr("_NET_WM_STATE_MAXIMIZED_HORZ")));
        EXPECT_TRUE(program.waitFor([&](const auto& ps) {
            const auto tree = qel::test::findPlace(ps, "tree", "tvTreeView/GWY");
            return shownByTheProgram(ps, {"frmMain", "frmAbout"}, "frmAbout") &&
                   maximisedAndLaidOut(ps) && tree && tree->x == laidOut->x &&
                   tree->w == laidOut->w;
        })) << program.placesText();
        QThread::msleep(1000); // for the screenshot: the windows just mapped paint themselves
        program.shot(throughDialog ? "back-through-about" : "back-through-main");

        desktop.key("Escape");
        ASSERT_NO_FATAL_FAILURE(expectMainWindowTakesAClick(program));
        EXPECT_TRUE(program.waitFor([&](const auto& ps) {
            const auto tree = qel::test::findPlace(ps, "tree", "tvTreeView/GWY");
            return maximisedAndLaidOut(ps) && tree && tree->w == laidOut->w;
        })) << program.placesText();
    }
    program.closeMainWindow();
}
