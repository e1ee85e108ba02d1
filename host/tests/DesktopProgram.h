#pragma once
// The real program as it ships, on a private X desktop with a window manager (testing/desktop),
// with the window driver reporting where its windows and controls are (QEL_DRIVER_PLACES): a test
// acts through the window system with xdotool, as a user's mouse and keyboard do, and reads back
// what the windows show. gwysim gives it a gateway on a pseudo-terminal.
#include "ProgramFolder.h"

#include "testing/TestFolders.h"
#include "testing/desktop/Desktop.h"
#include "testing/desktop/Places.h"

#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hosttest {

// A person's pace at the keyboard: a key every 0.8 s.
constexpr int kKeyPauseMs = 800;

// The simulated gateway, started for as long as the object lives; device() is its terminal.
class Gwysim {
public:
    explicit Gwysim(const QStringList& args = {}) {
        process_.start(QString::fromStdString((qel::test::binDir() / "gwysim").string()), args);
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(10000))
            device_ = process_.readLine().trimmed().toStdString();
    }
    ~Gwysim() {
        // A stopped process would take the terminate only once let go.
        resume();
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
    }
    Gwysim(const Gwysim&) = delete;
    Gwysim& operator=(const Gwysim&) = delete;
    // "" when it did not start.
    const std::string& device() const { return device_; }
    // Stops the simulator's process, as a gateway that is switched off: its terminal stays, and
    // nothing answers on it until resume().
    void pause() const { signal(SIGSTOP); }
    void resume() const { signal(SIGCONT); }

private:
    void signal(int which) const {
        if (process_.processId() > 0)
            ::kill(static_cast<pid_t>(process_.processId()), which);
    }

    QProcess process_;
    std::string device_;
};

// One start of the real program on the desktop. Everything it leaves (driver log, window shots,
// what the main window showed when closed, the places file) goes to a folder named after the test
// under the artefacts.
class DesktopProgram {
public:
    DesktopProgram() : shots_(qel::test::artifactDir() / "desktop" / testName()) {
        fs::remove_all(shots_);
        fs::create_directories(shots_);
    }
    ~DesktopProgram() { stop(); }
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    const qel::test::Desktop& desktop() const { return desktop_; }
    const fs::path& shots() const { return shots_; }
    fs::path placesFile() const { return shots_ / "places.txt"; }
    fs::path closeFile() const { return shots_ / "close-now"; }

    // Starts build/bin/Configurator with args; answer and script are the driver's (its
    // QEL_DRIVER_ANSWER and QEL_DRIVER_SCRIPT, for steps that are not under test); ports is
    // handed on as QELCONFIG_EXTRA_PORTS. The driver closes the main window once closeFile()
    // exists, after saving what it shows as frmMain-final.txt.
    void start(const std::vector<std::string>& args = {}, const std::string& ports = {},
               const std::string& answer = {}, const std::string& script = {}) {
        ASSERT_TRUE(desktop_.ok()) << desktop_.why();
        QProcessEnvironment env = desktop_.environment();
        env.insert("QT_PLUGIN_PATH",
                   QString::fromStdString(qel::test::built(QEL_QT_TEST_PLUGINS).string()));
        env.insert("QT_QPA_GENERIC_PLUGINS", "qeltestdriver");
        env.insert("QEL_DRIVER_LOG", QString::fromStdString((shots_ / "driver.log").string()));
        env.insert("QEL_DRIVER_SHOTS", QString::fromStdString(shots_.string()));
        env.insert("QEL_DRIVER_PLACES", QString::fromStdString(placesFile().string()));
        env.insert("QEL_DRIVER_CLOSE", QString::fromStdString("file:" + closeFile().string()));
        env.insert("QEL_DRIVER_ANSWER", QString::fromStdString(answer));
        env.insert("QEL_DRIVER_SCRIPT", QString::fromStdString(script));
        if (!ports.empty())
            env.insert("QELCONFIG_EXTRA_PORTS", QString::fromStdString(ports));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList qargs;
        for (const std::string& a : args)
            qargs << QString::fromStdString(a);
        process_.start(QString::fromStdString((qel::test::binDir() / "Configurator").string()),
                       qargs);
        ASSERT_TRUE(process_.waitForStarted(5000));
    }

    // Waits until the driver lists what the condition asks for; false when the watchdog ran out.
    bool waitFor(const std::function<bool(const std::vector<qel::test::Place>&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
        return qel::test::waitForPlaces(placesFile(), condition, timeout);
    }
    // Waits for a place of the kind and name (see Places.h); nullopt when it never came.
    std::optional<qel::test::Place> waitForPlace(const std::string& kind, const std::string& name,
                                                 bool prefix = false) const {
        std::optional<qel::test::Place> found;
        waitFor([&](const std::vector<qel::test::Place>& ps) {
            found = qel::test::findPlace(ps, kind, name, prefix);
            return found.has_value();
        });
        return found;
    }
    std::vector<qel::test::Place> places() const { return qel::test::readPlaces(placesFile()); }
    std::string placesText() const { return qel::test::describe(places()); }

    // Waits until the main window is active: before the window manager has placed it, the
    // places list it where the program asked to stand, and a click there misses it.
    bool waitForActiveMainWindow() const {
        return waitFor([](const std::vector<qel::test::Place>& ps) {
            const auto w = qel::test::findPlace(ps, "window", "frmMain:", true);
            return w && w->has('a');
        });
    }

    // Clicks the middle of a place through the window system.
    void click(const qel::test::Place& p) const {
        const QPoint c = p.centre();
        desktop_.clickAt(c.x(), c.y());
    }

    // Whether a menu of the program is open: a click elsewhere would only close it.
    static bool menuOpen(const std::vector<qel::test::Place>& ps) {
        return std::ranges::any_of(ps, [](const qel::test::Place& p) {
            return p.kind == "item" && !p.name.starts_with("QMenuBar/");
        });
    }
    // A click on the place as a person makes it who watches what it does: once no menu is open,
    // and again while what it should bring (taken) has not come within patience. On a busy
    // machine a click can come while a short command of the program runs and be refused with
    // the notice, or land on a menu that was still closing; the person clicks again. False when
    // no click took.
    bool clickUntilTaken(const qel::test::Place& p,
                         const std::function<bool(const std::vector<qel::test::Place>&)>& taken,
                         std::chrono::milliseconds patience = std::chrono::seconds(15)) const {
        for (int tries = 0; tries < 4; ++tries) {
            waitFor([](const auto& ps) { return !menuOpen(ps); }, std::chrono::seconds(10));
            click(p);
            if (waitFor(taken, patience))
                return true;
        }
        return false;
    }

    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Waits for the program to end by itself; its exit code, or -1 when it did not end in time.
    int waitForExit(int ms) {
        if (!process_.waitForFinished(ms))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // Asks the driver to close the main window and waits for the program to end; what the main
    // window showed then is in frmMain-final.txt.
    void closeMainWindow(int ms = 30000) {
        std::ofstream(closeFile()) << "close";
        process_.waitForFinished(ms);
    }
    std::vector<std::string> finalView() const {
        std::vector<std::string> lines;
        std::ifstream in(shots_ / "frmMain-final.txt");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> driverLog() const {
        std::vector<std::string> lines;
        std::ifstream in(shots_ / "driver.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find(' ') + 1));
        return lines;
    }
    // A screenshot of the whole desktop into the test's folder.
    void shot(const std::string& name) const { desktop_.shot(shots_ / (name + ".png")); }

    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    static std::string testName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return info == nullptr ? "desktop"
                               : std::string(info->test_suite_name()) + "." + info->name();
    }

    qel::test::Desktop desktop_;
    fs::path shots_;
    QProcess process_;
};

} // namespace hosttest
