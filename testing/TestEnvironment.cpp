#include "testing/TestEnvironment.h"

#include <fstream>

#include <cerrno>
#include <system_error>

namespace qel::test {

namespace fs = std::filesystem;

void setTestEnvironment() {
    ::setenv("QEL_BIN_DIR", QEL_TEST_BIN_DIR, 0);
    ::setenv("QEL_SOURCE_DIR", QEL_TEST_SOURCE_DIR, 0);
    ::setenv("QEL_BUILD_DIR", QEL_TEST_BUILD_DIR, 0);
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
    pointFoldersInto(root_, kUserFolders);
    // Private as a session's folders are; Qt refuses a runtime folder others may enter.
    const FolderVariable ownFolders[] = {
        {"TMPDIR", "tmp"}, {"TEST_TMPDIR", "tmp"}, {"XDG_RUNTIME_DIR", "runtime"}};
    pointFoldersInto(root_, ownFolders);
    // A serial port of the program's own, for the plug-in and the programs the tests start (they
    // inherit it): without a free port a start names that in a box, and the tests would depend
    // on the machine's ports, which it may not have and other programs may hold.
    if (std::getenv("QELCONFIG_EXTRA_PORTS") == nullptr && !sparePort_.path().empty())
        ::setenv("QELCONFIG_EXTRA_PORTS", sparePort_.path().c_str(), 1);
}

bool removeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ec)
        return true;
    // A folder is given its permissions back before the walk enters it.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(folder, ec);
    return !ec;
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
    removeFolder(root_);
}

} // namespace qel::test
