#pragma once
// A program folder for the host's tests: the "lang" folder, copies of the test plug-in, each
// with its scenario file, and libraries that are no usable plug-in. Settings and the per-user
// folders point into the same temporary folder.
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

namespace fs = std::filesystem;

inline const char* kDefaultOptions =
    "<Options><FileType>cfg</FileType><IconIndex>2</IconIndex><Poll>0</Poll>"
    "<PollInterval>250</PollInterval><PollFirstTry>abc</PollFirstTry><WizardOn>True</WizardOn>"
    "</Options>";

class ProgramFolder {
public:
    ProgramFolder() {
        fs::create_directories(prog());
        fs::create_directory_symlink(qel::test::binDir() / "lang", prog() / "lang");
    }
    fs::path prog() const { return dir_.path() / "prog"; }
    fs::path root() const { return dir_.path(); }
    fs::path callLog() const { return dir_.path() / "calls.log"; }

    // A copy of the test plug-in named lib<stem>.so; extra goes inside the scenario element,
    // attributes onto it. options empty: the plug-in has no options document.
    void addPlugIn(const std::string& stem, const std::string& name, const std::string& extra = {},
                   const std::string& attributes = {},
                   const std::string& options = kDefaultOptions) {
        fs::copy_file(qel::test::built(QEL_TEST_PLUGIN), prog() / ("lib" + stem + ".so"));
        writeScenario(stem, name, extra, attributes, options);
    }
    void writeScenario(const std::string& stem, const std::string& name,
                       const std::string& extra = {}, const std::string& attributes = {},
                       const std::string& options = kDefaultOptions) {
        std::ofstream(prog() / ("lib" + stem + ".scenario.xml"))
            << "<Scenario Name=\"" << name << "\" Log=\"" << callLog().string() << "\" Icons=\"3\" "
            << attributes << ">" << (options.empty() ? "" : "<Options>" + options + "</Options>")
            << extra << "</Scenario>";
    }
    // Libraries that must never become the plug-in: a plain library, a component of another
    // class (which leaves a trace when loaded), garbage, a truncated plug-in, and one that
    // declares the class but exports no class factory.
    void addNonPlugIns() {
        fs::copy_file(qel::test::built(QEL_LIB_PLAIN), prog() / "libPlain.so");
        fs::copy_file(qel::test::built(QEL_LIB_MARKER), prog() / "libMarker.so");
        fs::copy_file(qel::test::built(QEL_LIB_NOEXPORTS), prog() / "libNoExports.so");
        std::ofstream(prog() / "libGarbage.so") << std::string(3000, '\x7f') << "garbage";
        std::ifstream full(qel::test::built(QEL_TEST_PLUGIN), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(full)), {});
        // Cut halfway through what the loader maps: the debug sections after it can make up
        // most of the file, so a cut by file size could leave every segment whole.
        std::ofstream(prog() / "libTruncated.so", std::ios::binary)
            << bytes.substr(0, loadedSize(bytes) / 2);
    }
    // End of the last loadable segment of a 64-bit ELF file.
    static std::size_t loadedSize(const std::string& elf) {
        auto read = [&elf](std::size_t at, std::size_t bytes) {
            std::uint64_t value = 0;
            std::memcpy(&value, elf.data() + at, bytes);
            return static_cast<std::size_t>(value);
        };
        std::size_t end = 0;
        const std::size_t table = read(0x20, 8), entrySize = read(0x36, 2), count = read(0x38, 2);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = table + i * entrySize;
            if (read(entry, 4) == 1) // PT_LOAD
                end = std::max(end, read(entry + 8, 8) + read(entry + 32, 8));
        }
        return end;
    }
    // A copy of the program with symbolic links to its libraries, but no plug-in: each test
    // brings its own.
    void addProgram() {
        fs::copy_file(qel::test::built(QEL_PROGRAM), prog() / "Configurator");
        for (const auto& e : fs::directory_iterator(qel::test::binDir()))
            if (e.path().extension() == ".so" && e.path().filename() != "KIVVRNConfig.so")
                fs::create_symlink(e.path(), prog() / e.path().filename());
    }
    fs::path markerFile() const { return dir_.path() / "marker-loaded"; }

    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::ifstream in(callLog());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The calls of one library ("libA.so Name" -> "Name").
    std::vector<std::string> callsOf(const std::string& stem) const {
        std::vector<std::string> out;
        const std::string prefix = "lib" + stem + ".so ";
        for (const std::string& l : calls())
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l.substr(prefix.size()));
        return out;
    }
    // The same without the poll's calls (Action -18 and -19): the poll runs on its own timer,
    // so on a slow machine its calls fall between those of whatever a test does.
    std::vector<std::string> callsWithoutPollOf(const std::string& stem) const {
        std::vector<std::string> out;
        for (std::string& call : callsOf(stem))
            if (call.rfind("Action -18 ", 0) != 0 && call.rfind("Action -19 ", 0) != 0)
                out.push_back(std::move(call));
        return out;
    }

private:
    qel::test::TempDir dir_;
    qel::test::IsolatedUserDirs user_;
    qel::test::ScopedEnv marker_{"QEL_MARKER_FILE", (dir_.path() / "marker-loaded").string()};
};

// One start of the real program with the window driver (see testing/qtdriver).
struct ProgramRun {
    std::unique_ptr<QProcess> process;
    fs::path log;
    long long startedMs = 0; // milliseconds since the epoch, as the driver logs them

    struct Line {
        long long ms;
        std::string event;
        std::string name;
    };
    std::vector<Line> lines() const {
        std::vector<Line> out;
        std::ifstream in(log);
        for (Line l; in >> l.ms >> l.event >> l.name;)
            out.push_back(l);
        return out;
    }
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const Line& l : lines())
            out.push_back(l.event + " " + l.name);
        return out;
    }
    // When the driver first saw the window, in milliseconds after the start; -1 when never.
    long long shownAfterMs(const std::string& window) const {
        for (const Line& l : lines())
            if (l.event == "shown" && l.name == window)
                return l.ms - startedMs;
        return -1;
    }
};

// Starts exe with the driver: close is the driver's QEL_DRIVER_CLOSE, answer its
// QEL_DRIVER_ANSWER; screenshots go to shots.
inline ProgramRun startProgram(const fs::path& exe, const std::vector<std::string>& args,
                               const fs::path& log, const fs::path& shots, const std::string& close,
                               const std::string& answer = {}) {
    ProgramRun run;
    run.log = log;
    run.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test program's own platform: offscreen with a desktop's screen (GuiTestMain.cpp).
    env.insert("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen"));
    env.insert("QT_PLUGIN_PATH",
               QString::fromStdString(qel::test::built(QEL_QT_TEST_PLUGINS).string()));
    env.insert("QT_QPA_GENERIC_PLUGINS", "qeltestdriver");
    env.insert("QEL_DRIVER_LOG", QString::fromStdString(log.string()));
    env.insert("QEL_DRIVER_SHOTS", QString::fromStdString(shots.string()));
    env.insert("QEL_DRIVER_CLOSE", QString::fromStdString(close));
    env.insert("QEL_DRIVER_ANSWER", QString::fromStdString(answer));
    run.process->setProcessEnvironment(env);
    run.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList qargs;
    for (const std::string& a : args)
        qargs << QString::fromStdString(a);
    run.startedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    run.process->start(QString::fromStdString(exe.string()), qargs);
    run.process->waitForStarted(5000);
    return run;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream s;
    for (const std::string& l : lines)
        s << l << '\n';
    return s.str();
}

} // namespace hosttest
