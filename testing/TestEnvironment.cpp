#include "testing/TestEnvironment.h"

#include <fstream>

#include <cerrno>
#include <system_error>
#include <utility>

namespace qel::test {

namespace fs = std::filesystem;

void setTestEnvironment() {
    ::setenv("QEL_BIN_DIR", QEL_TEST_BIN_DIR, 0);
    ::setenv("QEL_SOURCE_DIR", QEL_TEST_SOURCE_DIR, 0);
    ::setenv("QEL_ARTIFACT_DIR", QEL_TEST_ARTIFACT_DIR, 0);
}

ProgramSandbox::ProgramSandbox() {
    setTestEnvironment();
    const fs::path parent = QEL_TEST_SANDBOX_DIR;
    fs::create_directories(parent);
    std::string pattern = (parent / "run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw fs::filesystem_error("cannot create the test program's folder", parent,
                                   std::error_code(errno, std::generic_category()));
    root_ = pattern;
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_CONFIG_DIRS", "machine"},
        {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},   {"XDG_STATE_HOME", "state"},
        {"TMPDIR", "tmp"},         {"TEST_TMPDIR", "tmp"},        {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [name, folder] : folders) {
        fs::create_directories(root_ / folder);
        // Private as a session's folders are; Qt refuses a runtime folder others may enter.
        fs::permissions(root_ / folder, fs::perms::owner_all);
        ::setenv(name, (root_ / folder).c_str(), 1);
    }
}

void useDesktopScreen(const fs::path& folder) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && std::string(platform) != "offscreen")
        return;
    const fs::path file = folder / "screen.json";
    std::ofstream(file) << R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1280, )"
                        << R"("height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.string()).c_str(), 1);
}

ProgramSandbox::~ProgramSandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

} // namespace qel::test
