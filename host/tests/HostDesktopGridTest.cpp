// The real program's property grid on a desktop with a window manager: a value half typed while
// the window manager changes the window's size, with real keys and clicks from the X server.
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

// A person's pace: a key every 0.8 s.
constexpr int kKeyPauseMs = 800;

std::optional<Place> mainWindow(const std::vector<Place>& ps) {
    return qel::test::findPlace(ps, "window", "frmMain:", true);
}

// The grid's value editor, shown and holding the keyboard.
bool editorHasKeyboard(const std::vector<Place>& ps) {
    const auto editor = qel::test::findPlace(ps, "control", "frmMain/Text1");
    return editor && editor->has('f');
}

// Online, the node's Slave address clicked (by the driver), "4" typed; then the window resized by
// the window manager; then "2" and Enter: the row holds 42, the whole of what was typed, and
// closing asks to save it.
void typeAcrossAResize(const std::function<void(const DesktopProgram&)>& resize,
                       const std::function<bool(const Place& before, const Place& now)>& resized) {
    const Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    DesktopProgram program;
    // Choosing the port, connecting and coming to the row are not under test: the driver does
    // them.
    ASSERT_NO_FATAL_FAILURE(
        program.start({}, gwysim.device(), {},
                      "menu=mnuPorts/" + gwysim.device() +
                          ";button=tbToolBar/Connect;tree=tvTreeView/Node;cell=tbTabulon/Slave "
                          "address"));
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        const auto goOffline = qel::test::findPlace(ps, "button", "tbToolBar/Go Offline");
        return goOffline && goOffline->has('e') &&
               std::ranges::count(program.driverLog(), std::string("done -")) == 1;
    })) << program.placesText();
    const auto before = mainWindow(program.places());
    ASSERT_TRUE(before);

    program.desktop().type("4", kKeyPauseMs);
    ASSERT_TRUE(program.waitFor(editorHasKeyboard)) << program.placesText();
    QThread::msleep(kKeyPauseMs);
    ASSERT_NO_FATAL_FAILURE(resize(program));
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        const auto now = mainWindow(ps);
        return now && resized(*before, *now);
    })) << program.placesText();
    // The window is laid out at its new size while the person looks for the next key.
    QThread::msleep(1000);
    program.shot("resized");
    program.desktop().type("2", kKeyPauseMs);
    QThread::msleep(kKeyPauseMs);
    program.desktop().key("Return");
    QThread::msleep(kKeyPauseMs);
    program.shot("entered");

    std::ofstream(program.closeFile()) << "close";
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        return qel::test::findPlace(ps, "modal", "QMessageBox").has_value();
    })) << "closing asks to save the value; "
        << program.placesText();
    program.desktop().key("n");
    EXPECT_EQ(program.waitForExit(30000), 0);
    EXPECT_THAT(program.finalView(), ::testing::Contains(::testing::MatchesRegex(
                                         "grid MSFlexGrid1 [0-9]+: .*Slave address \\| 42")));
}

} // namespace

// Maximised with a click on the title bar's maximise button, the second from the right.
TEST(GridOnTheDesktop, ATypedValueGoesOnAcrossMaximising) {
    typeAcrossAResize(
        [](const DesktopProgram& program) {
            const auto frame = mainWindow(program.places());
            ASSERT_TRUE(frame);
            program.desktop().clickAt(frame->x + frame->w - 28, frame->y + 9);
        },
        [](const Place&, const Place& now) { return now.has('x'); });
}

// Shrunk to 300x200 through the window manager.
TEST(GridOnTheDesktop, ATypedValueGoesOnAcrossShrinking) {
    typeAcrossAResize(
        [](const DesktopProgram& program) {
            const std::vector<unsigned long> windows = program.desktop().windows("Configurator");
            ASSERT_FALSE(windows.empty());
            program.desktop().xdotool(
                {"windowsize", QString::number(windows.front()), "300", "200"});
        },
        [](const Place& before, const Place& now) { return now.w < before.w / 2; });
}
