/*
 * Checks a file search by type against a real temporary folder, first flat and then with
 * subfolders. One search object serves all three runs, so each DoSearch must replace the earlier
 * results.
 */
#include "common/CFileSearch.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qel;
namespace fs = std::filesystem;

TEST(CFileSearch, FolderFilesInNameOrderThenSubfolders) {
    test::TempDir dir;
    fs::create_directories(dir / "sub" / "deeper");
    fs::create_directories(dir / "a.so"); // a folder with the type's name is no file
    // "Alpha.SO" must match although its case differs, while "beta.so.1" must not, because only
    // the last extension counts.
    for (const char* f : {"zeta.so", "Alpha.SO", "beta.so", "notes.txt", "beta.so.1", "sub/b.so",
                          "sub/deeper/c.so"})
        std::ofstream(dir / f) << "x";
    // The link leads back to the top folder. A search that followed it would list the same files
    // again under "sub/loop".
    fs::create_directory_symlink(dir.path(), dir / "sub" / "loop");

    CFileSearch search;
    search.DoSearch(dir.path().string(), "so", false);
    const std::string base = dir.path().string() + "/";
    std::vector<std::string> flat;
    for (int i = 0; i < search.Count(); ++i)
        flat.push_back(search.File(i));
    EXPECT_EQ(flat,
              (std::vector<std::string>{base + "Alpha.SO", base + "beta.so", base + "zeta.so"}));

    search.DoSearch(dir.path().string(), "so", true);
    std::vector<std::string> deep;
    for (int i = 0; i < search.Count(); ++i)
        deep.push_back(search.File(i));
    EXPECT_EQ(deep, (std::vector<std::string>{base + "Alpha.SO", base + "beta.so", base + "zeta.so",
                                              base + "sub/b.so", base + "sub/deeper/c.so"}));
    // An index outside 0 to Count() - 1 gives an empty text, not an error.
    EXPECT_EQ(search.File(-1), "");
    EXPECT_EQ(search.File(search.Count()), "");

    // A missing folder raises nothing and leaves no results, not even the five of the run before.
    search.DoSearch((dir / "missing").string(), "so", true);
    EXPECT_EQ(search.Count(), 0);
}
