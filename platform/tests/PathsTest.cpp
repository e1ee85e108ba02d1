/*
 * Checks how relative paths in Windows spelling are resolved to real files on a case-sensitive
 * file system. A lookup tries the user's folder first and then the product folder, while paths for
 * writing always lie in the user's folder. The tests build throwaway folders and redirect the user
 * directories, so no real user data is touched. The last test checks how the folder of a library
 * or program is found from an address inside it.
 */
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qel;
namespace fs = std::filesystem;

TEST(Paths, ProductFilesAreFoundRegardlessOfCaseAndSeparator) {
    test::TempDir base;
    fs::create_directories(base / "Icons");
    fs::create_directories(base / "Protocols" / "Modbus");
    std::ofstream(base / "Icons" / "Search.gif") << "g";
    std::ofstream(base / "Protocols" / "Modbus" / "RTU.opt") << "o";
    std::ofstream(base / "radova.ini") << "r";
    struct Case {
        const char* relative;
        const char* found; // relative to base, nullptr: not found
    } cases[] = {{"Icons\\Search.gif", "Icons/Search.gif"},
                 {"\\icons\\SEARCH.GIF", "Icons/Search.gif"},
                 {"icons/search.gif", "Icons/Search.gif"},
                 {"PROTOCOLS\\modbus\\rtu.OPT", "Protocols/Modbus/RTU.opt"},
                 {".\\Radova.ini", "radova.ini"},
                 {"Icons\\\\Search.gif", "Icons/Search.gif"},
                 {"Icons\\Missing.gif", nullptr},
                 {"Nowhere\\Search.gif", nullptr},
                 {"radova.ini\\below", nullptr}};
    // Leading, doubled and "." parts are skipped, and the result carries the spelling on disk, not
    // the one asked for: "\icons\SEARCH.GIF" gives Icons/Search.gif. A file used as a folder, as
    // in "radova.ini\below", finds nothing.
    for (const auto& c : cases) {
        auto r = findProductFile(base.path(), c.relative);
        if (c.found == nullptr)
            EXPECT_EQ(r, std::nullopt) << c.relative;
        else
            EXPECT_EQ(r, base / c.found) << c.relative;
    }
    EXPECT_EQ(findProductFile(base / "missing-base", "radova.ini"), std::nullopt);
}

TEST(Paths, UserCopiesComeFirstAndWritesStayInTheUserFolder) {
    // Has to come before the first call of userDataDir, which then answers with a folder inside
    // the temporary one.
    test::IsolatedUserDirs dirs;
    test::TempDir product;
    fs::create_directories(product / "Mailbox");
    std::ofstream(product / "Mailbox" / "0x0001.mbx") << "product";
    std::ofstream(product / "User.cmd") << "product";

    const fs::path user = userDataDir();
    EXPECT_EQ(user, dirs.dir() / "data" / "qelconfig");
    EXPECT_TRUE(fs::is_directory(user));

    // The user has no copy yet, so the product's file is found.
    EXPECT_EQ(findUserOrProductFile(product.path(), "Mailbox\\0x0001.mbx"),
              product / "Mailbox" / "0x0001.mbx");

    // Only the parent folder is created, not the file. With nothing there to match, the letter
    // case asked for is kept, hence "mailbox" beside the product's "Mailbox".
    const fs::path w = userWritePath("mailbox\\0x0001.mbx");
    EXPECT_EQ(w, user / "mailbox" / "0x0001.mbx");
    EXPECT_TRUE(fs::is_directory(w.parent_path()));
    std::ofstream(w) << "user";
    EXPECT_EQ(findUserOrProductFile(product.path(), "Mailbox\\0x0001.MBX"), w);
    // The choice is made per file: a user folder that holds other copies does not hide the
    // product's User.cmd.
    EXPECT_EQ(findUserOrProductFile(product.path(), "User.cmd"), product / "User.cmd");
    EXPECT_EQ(findUserOrProductFile(product.path(), "None.cmd"), std::nullopt);

    // An existing copy is written over whatever the letter case asked for.
    EXPECT_EQ(userWritePath("MAILBOX\\0x0001.mbx"), w);
    // ".." never leads out of the per-user folder.
    const fs::path escaped = userWritePath("..\\..\\evil.txt");
    // Both ".." parts are dropped and only the file name remains, directly under the user folder.
    EXPECT_EQ(escaped, user / "evil.txt");
}

TEST(Paths, ModuleAndProgramFolders) {
    // A function of the platform library lies in libQelPlatform.so beside the other binaries.
    const fs::path lib = modulePath(reinterpret_cast<const void*>(&userDataDir));
    EXPECT_EQ(lib.filename(), "libQelPlatform.so");
    EXPECT_EQ(moduleDir(reinterpret_cast<const void*>(&userDataDir)), lib.parent_path());
    // The address of a static variable lies in the test executable itself, so the lookup must name
    // the program's folder and not the library's.
    static int here = 0;
    EXPECT_EQ(moduleDir(&here), programDir()) << "a variable of the test program itself";
    EXPECT_TRUE(fs::exists(programDir() / fs::read_symlink("/proc/self/exe").filename()));
}
