// Saving a file whole or not at all: permission bits, the exclusive temporary file and failures
// that leave the old file as it was.
#ifdef _FORTIFY_SOURCE
#undef _FORTIFY_SOURCE // the test defines open() itself
#endif

#include "platform/SaveFile.h"
#include "platform/AutomationError.h"
#include "testing/TestEnvironment.h"
#include "testing/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every open() of the process under `watched` is recorded, so a test can see how the helper
// created its temporary file.
struct OpenCall {
    std::string path;
    int flags;
    // Stays 0 for a call that passed no mode.
    mode_t mode;
};
// Constant-initialized: open() runs before any constructor of this file.
const char* watched = nullptr;
// Touched by open() only while watched is set, which happens inside a test and so after this
// vector is constructed. It has no lock, so a watched save has to stay on one thread.
std::vector<OpenCall> opens;

} // namespace

// Takes the place of the C library's open() for calls that are bound to this symbol, notes those
// under the watched prefix and passes them all on. C linkage is needed for the name to match.
// Files opened by another route, such as openat(), are not recorded.
extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The caller passes a mode only with these flags, and reading an argument that was not passed
    // is undefined. O_TMPFILE includes the O_DIRECTORY bit, so all its bits are compared; testing
    // for any of them would also match a plain open of a folder.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (watched != nullptr && std::strncmp(path, watched, std::strlen(watched)) == 0)
        opens.push_back({path, flags, mode});
    using Open = int (*)(const char*, int, ...);
    // RTLD_NEXT finds the definition after this one. An ordinary lookup could return this function
    // again and recurse without end.
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    return real(path, flags, mode);
}

namespace {

std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& p, const std::string& content, mode_t mode) {
    std::ofstream(p, std::ios::binary) << content;
    // chmod sets the bits exactly, whatever the umask did when the file was created. A failed
    // ASSERT leaves only put(), not the test that called it.
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
}

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Drops the file type and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
}

// Counts one level only. The tests use it to find a temporary file left behind: a folder with one
// target must still have one entry.
size_t entries(const fs::path& dir) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The umask belongs to the whole process, so the old one is put back at the end of the scope, also
// when an assertion leaves the test early.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// Records opens under dir while it lives. watched points into prefix_, so the object must not be
// copied. Its end sets watched to null instead of restoring an earlier value, so two watches must
// not overlap.
class WatchOpens {
public:
    // The closing slash keeps out a sibling whose name merely starts the same, such as /tmp/ab
    // beside /tmp/a.
    explicit WatchOpens(const fs::path& dir) : prefix_(dir.string() + "/") {
        opens.clear();
        watched = prefix_.c_str();
    }
    ~WatchOpens() { watched = nullptr; }
    WatchOpens(const WatchOpens&) = delete;
    WatchOpens& operator=(const WatchOpens&) = delete;

private:
    std::string prefix_;
};

TEST(SaveFile, NewFileGetsTheUsualModeFromTheUmask) {
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        qel::test::TempDir dir;
        ScopedUmask umask(mask);
        qel::saveFile(dir / "new.cfg", "abc");
        EXPECT_EQ(contentOf(dir / "new.cfg"), "abc");
        // A mask of 022 gives 0644, 077 gives 0600 and 002 gives 0664.
        EXPECT_EQ(modeOf(dir / "new.cfg"), 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(entries(dir.path()), 1u);
    }
}

TEST(SaveFile, ReplacingKeepsTheOldFilesPermissionBits) {
    ScopedUmask umask(022);
    // None of these is 0644, the mode a new file gets under this umask, so a save that ignored the
    // old bits would show. 0444 checks that a read-only file can be replaced as well.
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0755}, mode_t{0444}}) {
        qel::test::TempDir dir;
        put(dir / "old.cfg", "a much longer old content", mode);
        qel::saveFile(dir / "old.cfg", "new");
        EXPECT_EQ(contentOf(dir / "old.cfg"), "new") << std::oct << mode;
        EXPECT_EQ(modeOf(dir / "old.cfg"), mode) << std::oct << mode;
        EXPECT_EQ(entries(dir.path()), 1u);
    }
}

TEST(SaveFile, TemporaryFileIsCreatedExclusivelyUnderANewNameEachTime) {
    qel::test::TempDir dir;
    put(dir / "private.cfg", "secret", 0600);
    std::vector<OpenCall> created;
    {
        WatchOpens watch(dir.path());
        qel::saveFile(dir / "private.cfg", "one");
        qel::saveFile(dir / "private.cfg", "two");
        // Opens without O_CREAT are left out, so two saves must leave exactly two calls, one
        // temporary file each.
        for (const auto& call : opens)
            if ((call.flags & O_CREAT) != 0)
                created.push_back(call);
    }
    ASSERT_EQ(created.size(), 2u);
    for (const auto& call : created) {
        SCOPED_TRACE(call.path);
        // An existing file or link at the name is refused, never written through.
        EXPECT_EQ(call.flags & O_EXCL, O_EXCL);
        // Beside the target (the rename stays on one file system) and no more open than the
        // private file it replaces.
        EXPECT_EQ(fs::path(call.path).parent_path(), dir.path());
        // No bits for group or others, even at the moment of creation: a later chmod would leave a
        // time in which others could open the content.
        EXPECT_EQ(call.mode & 077, 0u);
        EXPECT_EQ(call.path.find(std::to_string(::getpid())), std::string::npos);
    }
    EXPECT_NE(created[0].path, created[1].path);
    EXPECT_EQ(contentOf(dir / "private.cfg"), "two");
    EXPECT_EQ(modeOf(dir / "private.cfg"), 0600u);
}

TEST(SaveFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    qel::test::TempDir dir;
    const fs::path target = dir / "old.cfg";
    put(target, "old content", 0640);
    try {
        // The limit ends with the try block, before the handler runs, so the checks there are made
        // without it. 5000 bytes against a limit of 1000 make the write fail with EFBIG.
        qel::test::FileSizeLimit limit(1000);
        qel::saveFile(target, std::string(5000, 'x'));
        ADD_FAILURE() << "a write past the limit was reported as saved";
    } catch (const qel::AutomationError& e) {
        // The cause is reported as DiskFull, while the description keeps the path and the system's
        // own text for EFBIG.
        EXPECT_EQ(e.number(), qel::rterr::DiskFull);
        EXPECT_NE(e.description().find(target.string()), std::string::npos) << e.description();
        EXPECT_NE(e.description().find(std::strerror(EFBIG)), std::string::npos) << e.description();
    }
    EXPECT_EQ(contentOf(target), "old content");
    EXPECT_EQ(entries(dir.path()), 1u);

    // A writer that gives up before commit() leaves the old file too.
    {
        // Destroyed without commit(), so its temporary file must go and the target must not
        // change.
        qel::SaveFile out(target);
        out.write("half");
    }
    EXPECT_EQ(contentOf(target), "old content");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(entries(dir.path()), 1u);
}

// A missing parent folder and a target that is itself a folder give different error numbers, and
// both descriptions name the target.
TEST(SaveFile, TargetsThatCannotBeWrittenAreReportedWithTheirPath) {
    qel::test::TempDir dir;
    fs::create_directories(dir / "folder" / "inner");
    const struct {
        fs::path target;
        int32_t number;
    } cases[] = {{dir / "missing" / "x.cfg", qel::rterr::PathNotFound},
                 {dir / "folder", qel::rterr::PathFileAccess}};
    for (const auto& c : cases) {
        try {
            qel::saveFile(c.target, "content");
            ADD_FAILURE() << c.target << " was reported as saved";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), c.number) << c.target;
            EXPECT_NE(e.description().find(c.target.string()), std::string::npos)
                << e.description();
        }
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "inner"));
    // A temporary file for the target "folder" would lie beside it, in dir, and make this two.
    EXPECT_EQ(entries(dir.path()), 1u);
    EXPECT_EQ(entries(dir / "folder"), 1u);
}

// A rename onto the link's own name would replace the link with a regular file. The save has to
// work on the file it points to, whose mode is kept and beside which no temporary file may remain.
TEST(SaveFile, SymbolicLinkIsFollowedAndStays) {
    qel::test::TempDir dir;
    fs::create_directories(dir / "real");
    put(dir / "real" / "file.cfg", "old", 0640);
    fs::create_symlink(dir / "real" / "file.cfg", dir / "link.cfg");
    qel::saveFile(dir / "link.cfg", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.cfg"));
    EXPECT_EQ(contentOf(dir / "real" / "file.cfg"), "new");
    EXPECT_EQ(modeOf(dir / "real" / "file.cfg"), 0640u);
    EXPECT_EQ(entries(dir / "real"), 1u);
}

} // namespace
