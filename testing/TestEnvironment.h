#pragma once
// For tests only: the environment a test program sets up before its first test, a temporary
// folder removed at the end, and environment variables set for a scope (the settings store and the
// per-user data folder follow XDG_CONFIG_HOME, XDG_CONFIG_DIRS and XDG_DATA_HOME at each call).
#include "testing/PseudoTerminal.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace qel::test {

// Tests find the build's output, the build and source trees and the artefact folder through
// QEL_BIN_DIR, QEL_BUILD_DIR, QEL_SOURCE_DIR and QEL_ARTIFACT_DIR (see TestFolders.h); a run by
// hand or through CTest gets the build's own folders unless they are set already.
void setTestEnvironment();

// Widget tests see the screen a user has: unless QT_QPA_PLATFORM names another platform, Qt's
// offscreen platform with one 1280x1024 screen at 96 dots per inch (its own default is 800x800),
// described in a file in folder. Programs the test starts inherit it.
void useDesktopScreen(const std::filesystem::path& folder);

// Made first thing by every test and benchmark program, before any thread or application object:
// sets the test environment above and points the home folder, the per-user settings, data, cache,
// state and runtime folders, the machine-wide settings folders and the temporary folder (TMPDIR,
// which std::filesystem::temp_directory_path and QDir::tempPath follow, and GoogleTest's
// TEST_TMPDIR) into a fresh folder of the program's own, removed when the object ends. So a run
// never reads or writes the user's own files, programs running side by side never meet, and nothing
// is left in /tmp. Each test of the program then gets user folders of its own (TestIsolation.h).
// The folder lies in the build tree, so a crashed run leaves its remains there for a look.
// Unless QELCONFIG_EXTRA_PORTS is set, it names a pseudo-terminal of the program's own as a serial
// port, so that no test depends on the machine's serial ports.
class ProgramSandbox {
public:
    ProgramSandbox();
    ~ProgramSandbox();
    ProgramSandbox(const ProgramSandbox&) = delete;
    ProgramSandbox& operator=(const ProgramSandbox&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    PseudoTerminal sparePort_;
};

// A folder the environment names, made below a root folder under the name given here.
struct FolderVariable {
    const char* variable;
    const char* folder;
};

// What the user's programs keep of their own, found through the environment: the home folder, the
// per-user settings, data, cache and state folders and the machine-wide settings folders.
inline constexpr FolderVariable kUserFolders[] = {
    {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_CONFIG_DIRS", "machine"},
    {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},   {"XDG_STATE_HOME", "state"}};

// Makes each folder below root, private as a session's folders are, and points its variable at it.
// Throws std::filesystem::filesystem_error when a folder cannot be made.
template <std::size_t N>
void pointFoldersInto(const std::filesystem::path& root, const FolderVariable (&folders)[N]) {
    for (const auto& [variable, folder] : folders) {
        std::filesystem::create_directories(root / folder);
        std::filesystem::permissions(root / folder, std::filesystem::perms::owner_all);
        ::setenv(variable, (root / folder).c_str(), 1);
    }
}

// Removes folder and all it holds, also what a test left without read or write permission (a
// folder made unwritable to provoke a failed save). Returns false when something stays.
bool removeFolder(const std::filesystem::path& folder);

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error("cannot create a temporary folder",
                                                    std::make_error_code(std::errc::io_error));
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Points the settings store and the per-user data folder into a temporary folder.
class IsolatedUserDirs {
public:
    IsolatedUserDirs()
        : config_("XDG_CONFIG_HOME", (dir_ / "config").string()),
          machine_("XDG_CONFIG_DIRS", (dir_ / "machine").string()),
          data_("XDG_DATA_HOME", (dir_ / "data").string()) {}
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    ScopedEnv config_;
    ScopedEnv machine_;
    ScopedEnv data_;
};

} // namespace qel::test
