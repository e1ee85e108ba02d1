// Tests of one program do not meet through files: the test main gives each test folders of its
// own and fails a test that leaves something where the next test would find it. Shown on a run of
// this very program with two tests kept for it, in the order they are declared.
#include "platform/Settings.h"
#include "testing/ChildRun.h"
#include "testing/TestFolders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kKey = "Software\\QEL\\Configurator\\Options";

// ---- the two tests the run below is made of --------------------------------------------------

// Writes a setting and a file in the user's data folder, both of which the next test must not see,
// and leaves a file in the temporary folder, which the guard must name.
TEST(LeavesFilesBehind, DISABLED_WritesSettingsAndFiles) {
    ASSERT_TRUE(qel::Settings::set(qel::Hive::CurrentUser, kKey, "WarningOnUnsaved", "0"));
    const fs::path data = qel::test::folderFromEnvironment("XDG_DATA_HOME") / "qelconfig";
    fs::create_directories(data / "Mailbox" / "0x0001.mbx");
    std::ofstream(fs::temp_directory_path() / "left-behind.txt") << "forgotten";
}

TEST(LeavesFilesBehind, DISABLED_StartsWithNothingOfTheTestBefore) {
    EXPECT_EQ(qel::Settings::get(qel::Hive::CurrentUser, kKey, "WarningOnUnsaved"), std::nullopt);
    const fs::path data = qel::test::folderFromEnvironment("XDG_DATA_HOME") / "qelconfig";
    EXPECT_FALSE(fs::exists(data / "Mailbox")) << data;
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "left-behind.txt"));
}

// ---- the run -----------------------------------------------------------------------------------

TEST(TestIsolation, ATestStartsWithFreshFoldersAndOneThatLeavesAFileFailsNamingIt) {
    const qel::test::ChildRun run = qel::test::runThisProgram("--gtest_filter=LeavesFilesBehind.*");
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::ContainsRegex("left [^\n]*/tmp/left-behind.txt"));
    EXPECT_THAT(run.output, ::testing::HasSubstr(
                                "[  FAILED  ] LeavesFilesBehind.DISABLED_WritesSettingsAndFiles"));
    // Nothing is named that the test wrote where the environment pointed it.
    EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("Mailbox")));
    EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("qelconfig.ini")));
    EXPECT_THAT(run.output,
                ::testing::HasSubstr(
                    "[       OK ] LeavesFilesBehind.DISABLED_StartsWithNothingOfTheTestBefore"));
}

} // namespace
