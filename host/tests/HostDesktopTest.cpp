// The real program on a desktop with a window manager, used through the window system as a
// technician uses it: real clicks and keys from the X server, windows minimised and restored by
// the window manager, at a person's pace.
#include "DesktopProgram.h"

#include "platform/Settings.h"
#include "testing/TestEnvironment.h"

#include <QThread>

#include <algorithm>
#include <fstream>

#include <gmock/gmock.h>

using namespace hosttest;
using qel::test::Place;

namespace {

bool hasWindow(const std::vector<Place>& ps, const std::string& name, char flag) {
    const auto w = qel::test::findPlace(ps, "window", name + ":", true);
    return w && w->has(flag);
}

} // namespace

// The program comes up framed by the window manager with the keyboard, and a real click on a menu
// of its menu bar opens that menu where the click was.
TEST(ProgramOnTheDesktop, ComesUpActiveAndItsMenusOpenToARealClick) {
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start());
    ASSERT_TRUE(program.waitFor([](const auto& ps) { return hasWindow(ps, "frmMain", 'a'); }))
        << program.placesText();
    const std::vector<unsigned long> mains = program.desktop().windows("Configurator|Untitled");
    ASSERT_FALSE(mains.empty()) << program.placesText();
    EXPECT_EQ(program.desktop().mapState(mains.front()), "IsViewable");
    program.shot("started");

    const auto file = qel::test::findPlace(program.places(), "item", "QMenuBar/File");
    ASSERT_TRUE(file) << program.placesText();
    program.click(*file);
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        return qel::test::findPlace(ps, "item", "mnuFile/Exit").has_value();
    })) << program.placesText();
    program.shot("file-menu");
    program.desktop().key("Escape");
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
    EXPECT_THAT(program.finalView(), ::testing::Contains(::testing::StartsWith("title ")));
}

// Online against the gateway, a node's name typed with F2 at a person's pace and not entered while
// the poll runs, then a real click on Go Offline: the link goes down and the node has the name.
// The plug-in heard of it: closing asks whether to save the changed configuration.
TEST(ProgramOnTheDesktop, GoOfflineClickedWhileANameIsTypedKeepsTheName) {
    const Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    DesktopProgram program;
    // Choosing the port and connecting are not under test: the driver does them.
    ASSERT_NO_FATAL_FAILURE(program.start(
        {}, gwysim.device(), {}, "menu=mnuPorts/" + gwysim.device() + ";button=tbToolBar/Connect"));
    auto enabledButton = [](const std::vector<Place>& ps, const std::string& text) {
        const auto b = qel::test::findPlace(ps, "button", "tbToolBar/" + text);
        return b && b->has('e');
    };
    ASSERT_TRUE(program.waitFor([&](const auto& ps) { return enabledButton(ps, "Go Offline"); }))
        << program.placesText();

    const auto subNetwork = program.waitForPlace("tree", "tvTreeView/Sub-network interface");
    ASSERT_TRUE(subNetwork) << program.placesText();
    program.click(*subNetwork);
    program.desktop().key("Right");
    const auto node = program.waitForPlace("tree", "tvTreeView/Node");
    ASSERT_TRUE(node) << program.placesText();
    program.click(*node);
    program.desktop().key("F2");
    ASSERT_TRUE(program.waitForPlace("editor", "tvTreeView/", true)) << program.placesText();
    program.desktop().type("Mixer", 800);
    // A poll falls due while the name waits for its Enter.
    QThread::sleep(6);
    ASSERT_TRUE(program.waitForPlace("editor", "tvTreeView/Mixer")) << program.placesText();
    program.shot("typed");

    const auto offline = qel::test::findPlace(program.places(), "button", "tbToolBar/Go Offline");
    ASSERT_TRUE(offline);
    program.click(*offline);
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        return enabledButton(ps, "Connect") &&
               qel::test::findPlace(ps, "tree", "tvTreeView/Mixer") &&
               !qel::test::findPlace(ps, "editor", "tvTreeView/", true);
    })) << program.placesText();
    program.shot("offline");

    std::ofstream(program.closeFile()) << "close";
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        return qel::test::findPlace(ps, "modal", "QMessageBox").has_value();
    })) << "closing asks to save the name; "
        << program.placesText();
    program.shot("save-question");
    program.desktop().key("n");
    EXPECT_EQ(program.waitForExit(30000), 0);
    EXPECT_THAT(program.finalView(),
                ::testing::Contains(::testing::MatchesRegex("tree tvTreeView +Mixer")));
}

// Started with a configuration file damaged inside (the high byte of its transaction count set):
// one message, answered with a real key, and no list or error box besides; then the main window
// comes up with a new configuration and the program runs on.
TEST(ProgramOnTheDesktop, ADamagedFileAtTheStartGivesOneMessageThenANewConfiguration) {
    const qel::test::TempDir dir;
    const fs::path file = dir.path() / "damaged.cfg";
    {
        std::ifstream in(qel::test::binDir() / "gwysim.cfg", std::ios::binary);
        std::string image{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(image.size(), 16368u);
        image[0x1000] = '\xFF';
        std::ofstream(file, std::ios::binary) << image;
    }
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start({file.string()}));
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        return qel::test::findPlace(ps, "modal", "QMessageBox").has_value();
    })) << program.placesText();
    program.shot("message");
    program.desktop().key("Return");
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        const auto w = qel::test::findPlace(ps, "window", "frmMain:", true);
        return w && w->has('a') && w->name.ends_with(" - Untitled");
    })) << program.placesText();
    program.shot("started");
    EXPECT_TRUE(program.running());
    std::vector<std::string> shown;
    for (const std::string& line : program.driverLog())
        if (line.starts_with("shown "))
            shown.push_back(line.substr(6));
    // Message boxes have no name.
    EXPECT_EQ(std::ranges::count(shown, "-"), 1) << "one message box";
    EXPECT_THAT(shown, ::testing::Not(::testing::Contains("frmErrorList")));
    EXPECT_THAT(shown, ::testing::Not(::testing::Contains("frmError")));
    const auto box = std::ranges::find(shown, "-");
    EXPECT_NE(std::find(box, shown.end(), "frmMain"), shown.end()) << "then the main window";
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
    EXPECT_THAT(program.finalView(),
                ::testing::Contains("title GWY Generic Configurator - Untitled"));
}

// The port chosen in an earlier session, Connect clicked the moment the main window shows, before
// the first poll: the program goes online at once and stays online across the poll.
TEST(ProgramOnTheDesktop, ConnectClickedAsSoonAsTheWindowShowsGoesOnline) {
    // The port choice the first session stores goes again with this test.
    const fs::path settings = qel::Settings::filePath(qel::Hive::CurrentUser);
    const std::optional<std::string> settingsBefore = [&]() -> std::optional<std::string> {
        std::ifstream in(settings, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct RestoreSettings {
        const fs::path& file;
        const std::optional<std::string>& text;
        ~RestoreSettings() {
            if (text)
                std::ofstream(file, std::ios::binary | std::ios::trunc) << *text;
            else
                fs::remove(file);
        }
    } restore{settings, settingsBefore};

    const Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    {
        DesktopProgram first;
        ASSERT_NO_FATAL_FAILURE(
            first.start({}, gwysim.device(), {}, "menu=mnuPorts/" + gwysim.device()));
        ASSERT_TRUE(first.waitFor([&](const auto&) {
            return std::ranges::count(first.driverLog(), std::string("done -")) == 1;
        })) << "the port is chosen";
        first.closeMainWindow();
        ASSERT_FALSE(first.running());
    }

    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(program.start({}, gwysim.device()));
    ASSERT_TRUE(program.waitFor([](const auto& ps) { return hasWindow(ps, "frmMain", 'a'); }))
        << program.placesText();
    const auto shown = std::chrono::steady_clock::now();
    const auto connect = program.waitForPlace("button", "tbToolBar/Connect");
    ASSERT_TRUE(connect) << program.placesText();
    program.click(*connect);
    const auto clicked = std::chrono::steady_clock::now();
    EXPECT_LT(clicked - shown, std::chrono::seconds(3)) << "clicked long before the first poll";
    program.shot("clicked");

    auto online = [](const std::vector<Place>& ps) {
        const auto b = qel::test::findPlace(ps, "button", "tbToolBar/Go Offline");
        return b && b->has('e');
    };
    ASSERT_TRUE(program.waitFor(online)) << program.placesText();
    // A poll answers meanwhile: the link it finds is up.
    QThread::sleep(6);
    EXPECT_TRUE(online(program.places())) << program.placesText();
    program.shot("online");
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
}
