// The real program as it ships, started in a folder of its own with the test plug-in. A Qt
// generic plug-in loaded from outside the program (QT_QPA_GENERIC_PLUGINS) logs the windows that
// show, answers modal windows, saves screenshots and closes the main window.
#include "ConfigurationFile.h"
#include "ProgramFolder.h"

#include "platform/Settings.h"
#include "testing/PluginDriver.h"

#include <QProcess>
#include <QThread>

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <sstream>

using namespace hosttest;

namespace {

// Runs the Configurator as a separate process and judges it from outside: by its exit code, by the
// driver's event log and by the files the driver leaves in the shots folder. A test first fills
// its folder with plug-ins, then calls start, whose close and answer texts tell the driver what to
// do. The log and the final dumps are complete only once the program has ended, so finish comes
// before the checks on them. Tests with two programs use waitFor in between to bring the first one
// up before the second starts.
class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        folder.addProgram();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        shots = qel::test::artifactDir() / "program" / info->name();
        // Screenshots and dumps left by an earlier run would otherwise satisfy this run's checks
        // that a file exists.
        fs::remove_all(shots);
        fs::create_directories(shots);
    }

    using Run = ProgramRun;
    Run start(const std::vector<std::string>& args, const std::string& close,
              const std::string& answer = {}, const fs::path& program = {}) {
        // Counts on across calls, so two starts in one test get separate logs, such as
        // driver-1.log and driver-2.log, and their events never mix.
        static int count = 0;
        const fs::path log = folder.root() / ("driver-" + std::to_string(++count) + ".log");
        Run run = startProgram(program.empty() ? folder.prog() / "Configurator" : program, args,
                               log, shots, close, answer);
        // EXPECT, because gtest's ASSERT cannot be used in a function that returns a value; the
        // caller gets its Run even after a failure here.
        EXPECT_EQ(run.process->state(), QProcess::Running);
        return run;
    }
    static std::vector<std::string> eventsOf(const Run& run) { return run.events(); }
    // Waits until the log holds the line; false after the time-out.
    static bool waitFor(const Run& run, const std::string& line, int timeoutMs = 30000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            const auto events = run.events();
            // The whole line must match, and the full log is searched on each pass, so a line
            // written before the call counts too.
            if (std::find(events.begin(), events.end(), line) != events.end())
                return true;
            if (run.process->state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return false;
    }
    // Each window that showed, with what the driver read in it when it showed: why a start went
    // another way than expected.
    std::string windowsShown(const Run& run) const {
        std::string out;
        for (const std::string& e : run.events()) {
            if (e.rfind("shown ", 0) != 0)
                continue;
            out += e + '\n';
            // Six is the length of "shown ", so "shown frmError" leads to frmError.txt. A window
            // without such a file adds just its event line.
            std::ifstream said(shots / (e.substr(6) + ".txt"));
            for (std::string line; std::getline(said, line);)
                out += "  " + line + '\n';
        }
        return out;
    }
    static int finish(Run& run, int timeoutMs = 30000) {
        EXPECT_TRUE(run.process->waitForFinished(timeoutMs)) << "the program did not end";
        // A crashed or killed program yields -1, which differs from the 0 and 1 the tests expect.
        return run.process->exitStatus() == QProcess::NormalExit ? run.process->exitCode() : -1;
    }

    ProgramFolder folder;
    fs::path shots;
};

} // namespace

TEST_F(RealProgram, StartsWithThePlugInShowsSplashThenMainWindowAndWritesSettingsAtClose) {
    folder.addNonPlugIns();
    folder.addPlugIn("A", "Alpha Module");
    Run run = start({"dev", "/dev/ttyUSB0"}, "frmMain");
    EXPECT_EQ(finish(run), 0);
    // ElementsAre takes exactly these events in this order, so an additional window, such as an
    // error box, fails the test.
    EXPECT_THAT(eventsOf(run), ::testing::ElementsAre("shown frmSplash", "shown frmMain",
                                                      "closing frmMain", "quit -"));
    // Reported, not judged: the bench measures the start.
    RecordProperty("MainWindowAfterMs", static_cast<int>(run.shownAfterMs("frmMain")));
    for (const char* shot : {"frmSplash.png", "frmMain.png", "frmMain-final.png"})
        EXPECT_TRUE(fs::exists(shots / shot)) << shot;
    // Read by the test's own process after finish, when the program has closed and its settings
    // are written.
    EXPECT_EQ(qel::Settings::get(qel::Hive::CurrentUser, "Software\\QelTestPlugIn\\Options",
                                 "WarningOnDelete"),
              "1");
    EXPECT_FALSE(fs::exists(folder.markerFile()));
}

TEST_F(RealProgram, ASecondStartEndsAtOnceWithoutAWindow) {
    folder.addPlugIn("A", "Alpha Module");
    // Not created yet: the first program stays open until the test writes this file.
    const fs::path closeFile = folder.root() / "close-now";
    Run first = start({}, "file:" + closeFile.string());
    ASSERT_TRUE(waitFor(first, "shown frmMain"));

    Run second = start({}, "frmMain");
    EXPECT_EQ(finish(second, 10000), 0);
    // An empty log and a lone quit both mean that no window showed.
    EXPECT_TRUE(eventsOf(second).empty() || eventsOf(second) == std::vector<std::string>{"quit -"})
        << joined(eventsOf(second));
    EXPECT_EQ(first.process->state(), QProcess::Running);

    // The temporary stream closes at the end of the statement, so the file is complete before
    // finish starts to wait.
    std::ofstream(closeFile) << "close";
    EXPECT_EQ(finish(first), 0);
}

TEST_F(RealProgram, AStartAfterAKilledOneWorks) {
    folder.addPlugIn("A", "Alpha Module");
    // With no close condition the program is still up when it is killed.
    Run first = start({}, "");
    ASSERT_TRUE(waitFor(first, "shown frmMain"));
    first.process->kill();
    // Without this wait the second start could meet the first program still alive and end at once,
    // as in the test above.
    first.process->waitForFinished(5000);

    Run second = start({}, "frmMain");
    EXPECT_EQ(finish(second), 0);
    EXPECT_THAT(eventsOf(second), ::testing::Contains("shown frmMain"));
}

TEST_F(RealProgram, WithoutAPlugInOnlyTheErrorBoxShowsAndTheStartEnds) {
    folder.addNonPlugIns();
    // The answer names the window, then what the driver does in it: here a click on Command1.
    Run run = start({}, "frmMain", "frmError:click=Command1");
    EXPECT_EQ(finish(run), 1);
    // The event loop never ran: nothing but the box.
    EXPECT_THAT(eventsOf(run), ::testing::ElementsAre("shown frmError"));
    EXPECT_TRUE(fs::exists(shots / "frmError.png"));
    // The box says why the start ends.
    EXPECT_THAT(windowsShown(run),
                ::testing::HasSubstr("text Text1 No configuration plug-in was found"));
}

TEST_F(RealProgram, TheUserChoosesBetweenTwoPlugInsWithTheKeyboard) {
    folder.addPlugIn("A", "Alpha Module");
    folder.addPlugIn("B", "Beta Module");
    // Down moves the selection from the first entry to the second, Return accepts it; the calls
    // below show that Beta was taken.
    Run run = start({}, "frmMain", "frmSelectAddIn:Down,Return");
    EXPECT_EQ(finish(run), 0);
    EXPECT_THAT(eventsOf(run),
                ::testing::ElementsAre("shown frmSelectAddIn", "shown frmSplash", "shown frmMain",
                                       "closing frmMain", "quit -"));
    // The plug-in not chosen is created, asked for its name and destroyed, with no call beyond
    // that.
    EXPECT_THAT(folder.callsOf("A"), ::testing::ElementsAre("create", "Name", "destroy"));
    EXPECT_THAT(folder.callsOf("B"), ::testing::Contains("Action -48 key="));
}

TEST_F(RealProgram, StartsWithTheRealPlugIn) {
    const fs::path real = qel::test::binDir() / "KIVVRNConfig.so";
    if (!fs::exists(real))
        GTEST_SKIP() << "KIVVRNConfig.so is not built yet";
    // Started from the build's bin folder, where the real plug-in lies, not from the test's own
    // folder.
    Run run = start({}, "frmMain", {}, qel::test::binDir() / "Configurator");
    EXPECT_EQ(finish(run), 0);
    EXPECT_THAT(eventsOf(run), ::testing::IsSupersetOf({"shown frmSplash", "shown frmMain"}))
        << windowsShown(run);
    // Every window seen showed its texts whole; the main window at its default size shows every
    // toolbar command.
    ASSERT_TRUE(fs::exists(shots / "textfits.txt")) << "the driver checked no window";
    // The check before this matters: a missing file would read as empty, just like one that
    // reports no cut text.
    std::ifstream textFits(shots / "textfits.txt");
    std::stringstream cut;
    cut << textFits.rdbuf();
    EXPECT_EQ(cut.str(), "");
}

// A configuration named on the command line: the main window shows its tree, the selected node's
// properties in the grid, and the file in its caption.
TEST_F(RealProgram, OpensTheConfigurationNamedOnTheCommandLine) {
    const fs::path cfg = folder.root() / "plant.cfg";
    hosttest::writeConfigurationFile(cfg);
    ASSERT_TRUE(fs::exists(cfg));
    Run run = start({cfg.string()}, "frmMain", {}, qel::test::binDir() / "Configurator");
    EXPECT_EQ(finish(run), 0);
    EXPECT_THAT(eventsOf(run), ::testing::IsSupersetOf({"shown frmSplash", "shown frmMain"}))
        << windowsShown(run);
    std::ifstream shown(shots / "frmMain-final.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(shown, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty()) << "the driver saw no main window to close";
    EXPECT_THAT(lines[0], ::testing::HasSubstr(cfg.string())) << "the caption names the file";
    EXPECT_THAT(lines, ::testing::Contains(::testing::StartsWith("tree tvTreeView ")));
    // The count must start with a digit from 1 to 9, so "rows tbTabulon 12" matches and "rows
    // tbTabulon 0", an empty grid, does not.
    EXPECT_THAT(lines, ::testing::Contains(::testing::MatchesRegex("rows tbTabulon [1-9][0-9]*")));
    EXPECT_TRUE(fs::exists(shots / "frmMain-final.png"));
    std::ifstream textFits(shots / "textfits.txt");
    std::stringstream cut;
    cut << textFits.rdbuf();
    EXPECT_EQ(cut.str(), "") << "texts cut in the real program's windows";
}
