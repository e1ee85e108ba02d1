// The real program on a desktop with a window manager, used through the window system as a
// technician uses it: real clicks and keys from the X server, windows minimised and restored by
// the window manager, at a person's pace.
#include "DesktopProgram.h"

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
