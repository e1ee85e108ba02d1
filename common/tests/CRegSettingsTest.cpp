/*
 * Drives CRegSettings against real setting files and reads some of the results back through the
 * lower-level Settings store, so both the values and the place where they are kept are checked.
 * The leading bool of the calls picks the hive: false is the current user's, true the machine's.
 * The application name becomes part of the key path, so a test that relies on a fixed path calls
 * setAppName first.
 */
#include "common/CRegSettings.h"
#include "platform/Settings.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qel;
namespace fs = std::filesystem;

namespace {

class CRegSettingsTest : public ::testing::Test {
protected:
    // Declared before settings, so it is constructed first and destroyed last, and settings lives
    // wholly within its lifetime.
    test::IsolatedUserDirs dirs;
    // The constructor argument is the name that AppName falls back to when setAppName gets an
    // empty or blank one.
    CRegSettings settings{"Configurator"};
};

} // namespace

TEST_F(CRegSettingsTest, ValuesRoundTripUnderTheApplicationKey) {
    settings.setAppName("KIVVRNConfig");
    EXPECT_TRUE(settings.SaveSetting(false, "Options", "Language", "1031"));
    EXPECT_TRUE(settings.SaveSetting(false, "Options", "Empty", ""));
    // An empty section with the name "*" addresses the unnamed value of the application key
    // itself, which the plain store reads below under an empty name.
    EXPECT_TRUE(settings.SaveSetting(false, "", "*", "top"));
    EXPECT_EQ(settings.GetSetting(false, "Options", "Language", "x"), "1031");
    // An empty value is a value, not a missing one.
    EXPECT_EQ(settings.GetSetting(false, "Options", "Empty", "x"), "");
    // The last argument comes back just when the value is missing, which is how a caller tells
    // "missing" from "empty".
    EXPECT_EQ(settings.GetSetting(false, "Options", "Missing", "x"), "x");
    EXPECT_EQ(settings.GetSetting(false, "", "*", "x"), "top");
    // Where the store keeps them: the plain store sees the same keys.
    EXPECT_EQ(Settings::get(Hive::CurrentUser, "Software\\KIVVRNConfig\\Options", "Language"),
              "1031");
    EXPECT_EQ(Settings::get(Hive::CurrentUser, "Software\\KIVVRNConfig", ""), "top");
    // Another application name does not see them.
    settings.setAppName("Other");
    // Changing the name moves later calls to another key; what was saved stays under the old one.
    EXPECT_EQ(settings.GetSetting(false, "Options", "Language", "none"), "none");
}

TEST_F(CRegSettingsTest, AppNameIsTrimmedAndFallsBackToTheProductName) {
    const struct {
        const char* set;
        // Trimming comes before the fallback: three blanks shrink to nothing and so count as no
        // name, while the blank inside "Spaced Name" stays.
        const char* expected;
    } cases[] = {{"  Spaced Name  ", "Spaced Name"},
                 {"", "Configurator"},
                 {"   ", "Configurator"},
                 {"Plain", "Plain"}};
    for (const auto& c : cases) {
        settings.setAppName(c.set);
        EXPECT_EQ(settings.AppName(), c.expected) << '"' << c.set << '"';
    }
    settings.setAppName("App");
    // An empty section adds no trailing backslash, so the result is the application key itself.
    EXPECT_EQ(settings.keyPath(""), "Software\\App");
    EXPECT_EQ(settings.keyPath("MRUFiles"), "Software\\App\\MRUFiles");
}

TEST_F(CRegSettingsTest, TheMachineHiveIsReadOnlyForAUser) {
    const fs::path machineFile = Settings::filePath(Hive::LocalMachine);
    fs::create_directories(machineFile.parent_path());
    // The file spells the key with forward slashes while keyPath joins with backslashes, yet both
    // name the same key. The temporary stream closes at the end of the statement, before the
    // permissions are lowered.
    std::ofstream(machineFile) << "[Software/App/ProductData]\nProductName=GWY\n";
    // The folder loses its write permission too, since a file can be replaced through a writable
    // folder even when the file itself is read-only. Execute stays, because opening a file needs
    // it on the folder.
    fs::permissions(machineFile.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(machineFile, fs::perms::owner_read);
    settings.setAppName("App");
    EXPECT_EQ(settings.GetSetting(true, "ProductData", "ProductName"), "GWY");
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(settings.SaveSetting(true, "ProductData", "ProductName", "Other"));
    }
    EXPECT_EQ(settings.GetSetting(true, "ProductData", "ProductName"), "GWY");
    // Removing a file needs write permission on its folder, so it is given back for the cleanup.
    fs::permissions(machineFile.parent_path(), fs::perms::owner_all);
}

TEST_F(CRegSettingsTest, DeleteAndListValues) {
    settings.SaveSetting(false, "MRUFiles", "0", "/a.cfg");
    settings.SaveSetting(false, "MRUFiles", "1", "/b.cfg");
    // The backslash makes a nested key: Inner lies below Nested, which has no value of its own.
    settings.SaveSetting(false, "Nested\\Inner", "v", "1");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(settings.GetAllSettings(false, "MRUFiles"),
              (Pairs{{"0", "/a.cfg"}, {"1", "/b.cfg"}}));
    EXPECT_TRUE(settings.GetAllSettings(false, "None").empty());

    // The result says whether something was deleted, so the same call gives true first and then
    // false.
    EXPECT_TRUE(settings.DeleteSetting(false, "MRUFiles", "0"));
    EXPECT_FALSE(settings.DeleteSetting(false, "MRUFiles", "0")) << "already gone";
    EXPECT_EQ(settings.GetAllSettings(false, "MRUFiles"), (Pairs{{"1", "/b.cfg"}}));
    // A section with sections of its own stays.
    EXPECT_FALSE(settings.DeleteSetting(false, "Nested", ""));
    EXPECT_EQ(settings.GetSetting(false, "Nested\\Inner", "v"), "1");
    // An empty value name means the whole section. MRUFiles has no section below it, so it goes
    // together with its remaining value.
    EXPECT_TRUE(settings.DeleteSetting(false, "MRUFiles", ""));
    EXPECT_TRUE(settings.GetAllSettings(false, "MRUFiles").empty());
}

TEST_F(CRegSettingsTest, ACorruptStoreGivesTheDefaults) {
    const fs::path userFile = Settings::filePath(Hive::CurrentUser);
    fs::create_directories(userFile.parent_path());
    // The length is explicit because the text starts with a null byte; built from the bare
    // pointer, the string would be empty. The ten bytes are the nine written here and the
    // literal's terminator.
    std::ofstream(userFile, std::ios::binary) << std::string("\x00\xff[[[=\n\x01\x02", 10);
    EXPECT_EQ(settings.GetSetting(false, "Options", "WarningOnDelete", "1"), "1");
    EXPECT_TRUE(settings.GetAllSettings(false, "Options").empty());
}
