// The README's walk-through, word for word, on the real program as it ships against the real
// gwysim: gwysim prints its terminal, the program lists it in Tools > Ports, Connect turns the
// connection panel on with the next poll, Scan reads gwysim's configuration, an edit in the grid,
// Apply writes it, and Scan again (No to saving the changes to a file) shows the edit. The window
// driver (testing/qtdriver) does the user's clicks and keys and reports what the main window shows
// and every text that does not fit.
#include "ProgramFolder.h"

#include "testing/TestFolders.h"

#include <QProcess>
#include <QThread>

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>

using namespace hosttest;

namespace {

std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The grid row of a property in the driver's dump of the main window ("" when none).
std::string gridRow(const std::vector<std::string>& shown, const std::string& property) {
    for (const std::string& l : shown)
        if (l.rfind("grid ", 0) == 0 && l.find("| " + property + " |") != std::string::npos)
            return l;
    return {};
}

class ReadmeWalkThrough : public ::testing::Test {
protected:
    void SetUp() override {
        shots = qel::test::artifactDir() / "program" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(shots);
        fs::create_directories(shots);
        // "build/bin/gwysim &  # prints e.g. /dev/pts/7"
        gwysim.start(QString::fromStdString((qel::test::binDir() / "gwysim").string()), {});
        ASSERT_TRUE(gwysim.waitForStarted(5000));
        ASSERT_TRUE(gwysim.waitForReadyRead(10000)) << "gwysim printed no terminal";
        device = gwysim.readLine().trimmed().toStdString();
        ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
    }
    void TearDown() override {
        gwysim.terminate();
        gwysim.waitForFinished(5000);
    }

    // "QELCONFIG_EXTRA_PORTS=/dev/pts/7 build/bin/Configurator", the user's steps done by the
    // driver; what the main window shows when the steps are done.
    std::vector<std::string> run(const std::string& script, const std::string& answers) {
        const qel::test::ScopedEnv ports("QELCONFIG_EXTRA_PORTS", device);
        const qel::test::ScopedEnv steps("QEL_DRIVER_SCRIPT", script);
        ProgramRun program = startProgram(qel::test::binDir() / "Configurator", {},
                                          folder.root() / "driver.log", shots, "done", answers);
        EXPECT_TRUE(program.process->waitForFinished(180000)) << "the program did not end";
        events = program.events();
        return linesOf(shots / "frmMain-final.txt");
    }

    ProgramFolder folder;
    fs::path shots;
    QProcess gwysim;
    std::string device;
    std::vector<std::string> events;
};

} // namespace

TEST_F(ReadmeWalkThrough, ScanEditApplyScanAgainShowsTheEdit) {
    const std::string script = "menu=mnuPorts/" + device +
                               ";button=tbToolBar/Connect"
                               ";until=ConnectionPicture.picture=On"
                               ";button=tbToolBar/Scan"
                               ";pause=1000"
                               ";tree=tvTreeView/Fieldbus interface"
                               ";pause=300"
                               ";cell=tbTabulon/Fieldbus address"
                               ";type=77"
                               ";key=Return"
                               ";pause=300"
                               ";button=tbToolBar/Apply"
                               ";pause=3000"
                               ";button=tbToolBar/Scan"
                               ";pause=1000"
                               ";tree=tvTreeView/Fieldbus interface"
                               ";pause=500";
    const std::vector<std::string> shown = run(script, "frmInputCfgName:click=cmdOK;QMessageBox:N");
    EXPECT_THAT(events, ::testing::Contains("done -")) << joined(events);
    EXPECT_THAT(events, ::testing::Not(::testing::Contains(::testing::StartsWith("failed "))))
        << joined(events);
    ASSERT_FALSE(shown.empty()) << "the driver saw no main window to close";
    EXPECT_THAT(gridRow(shown, "Fieldbus address"), ::testing::EndsWith("| 77")) << joined(shown);
    EXPECT_THAT(linesOf(shots / "textfits.txt"), ::testing::IsEmpty());
}

// The windows a user opens from the menus first, with the program's own English texts (the widget
// tests mostly use a stand-in language file): the file dialog of Save As, the name window of File
// > Properties, the options page, the about box. Each is closed with Escape; none cuts a text.
TEST_F(ReadmeWalkThrough, TheFirstWindowsOfTheMenusShowTheirEnglishTextsWhole) {
    const std::string script = "menu=mnuFile/Save As..."
                               ";pause=500"
                               ";menu=mnuFile/Properties"
                               ";pause=500"
                               ";menu=mnuTools/Options..."
                               ";pause=500"
                               ";menu=mnuHelp/About..."
                               ";pause=500";
    run(script, "frmInputCfgName:Escape;QFileDialog:Escape;frmOptions:Escape;frmAbout:Escape");
    EXPECT_THAT(events, ::testing::Contains("done -")) << joined(events);
    EXPECT_THAT(events, ::testing::IsSupersetOf({"shown QFileDialog", "shown frmInputCfgName",
                                                 "shown frmOptions", "shown frmAbout"}))
        << joined(events);
    EXPECT_THAT(linesOf(shots / "textfits.txt"), ::testing::IsEmpty());
}
