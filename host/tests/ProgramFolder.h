#pragma once
// A program folder for the host's tests: the "lang" folder, copies of the test plug-in, each
// with its scenario file, and libraries that are no usable plug-in. Settings and the per-user
// folders point into the same temporary folder.
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
        fs::copy_file(QEL_TEST_PLUGIN, prog() / ("lib" + stem + ".so"));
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
        fs::copy_file(QEL_LIB_PLAIN, prog() / "libPlain.so");
        fs::copy_file(QEL_LIB_MARKER, prog() / "libMarker.so");
        fs::copy_file(QEL_LIB_NOEXPORTS, prog() / "libNoExports.so");
        std::ofstream(prog() / "libGarbage.so") << std::string(3000, '\x7f') << "garbage";
        std::ifstream full(QEL_TEST_PLUGIN, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(full)), {});
        // Cut inside its code, far before its metadata.
        std::ofstream(prog() / "libTruncated.so", std::ios::binary) << bytes.substr(0, 65536);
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

private:
    qel::test::TempDir dir_;
    qel::test::IsolatedUserDirs user_;
    qel::test::ScopedEnv marker_{"QEL_MARKER_FILE", (dir_.path() / "marker-loaded").string()};
};

inline std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream s;
    for (const std::string& l : lines)
        s << l << '\n';
    return s.str();
}

} // namespace hosttest
