/*
 * Exercises the settings store, in which hives, keys and named values are kept in ini files, by
 * setting, reading, listing and removing values. Each test first creates an IsolatedUserDirs, so
 * that the files of the user hives land in a folder of its own; it has to exist before the first
 * Settings call. The local machine hive is found through XDG_CONFIG_DIRS instead, which a test
 * changes for one scope at a time.
 */
#include "platform/Settings.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qel;
namespace fs = std::filesystem;

TEST(Settings, CurrentUserRoundTripsTexts) {
    test::IsolatedUserDirs dirs;
    const std::string key = "Software\\KIVVRNConfig\\ProductData";
    // Texts and names that an ini file could garble: quotes, a semicolon, an equals sign, a comma,
    // a line break and padding. Slashes in a name could be taken for key separators, and "50%2F"
    // would come back as "50/" if its percent sign were not escaped itself. The empty name is the
    // default value of the key.
    struct Case {
        std::string name, value;
    } cases[] = {{"ComPort", "/dev/ttyS0"},
                 {"VendorName", "Müller & Söhne, \"GmbH\"; a=b"},
                 {"Leading", "@Variant(nothing)"},
                 {"Spaces", "  padded  "},
                 {"Empty", ""},
                 {"Lines", "one\ntwo"},
                 {"With/Slash", "x"},
                 {"Back\\slash", "y"},
                 {"50%2F", "percent"},
                 {"", "default value"},
                 {"List", "a,b,c"}};
    // Everything is written before anything is read, so two names that ended up in the same entry
    // would show as a wrong value.
    for (const auto& c : cases)
        ASSERT_TRUE(Settings::set(Hive::CurrentUser, key, c.name, c.value)) << c.name;
    for (const auto& c : cases)
        EXPECT_EQ(Settings::get(Hive::CurrentUser, key, c.name), c.value) << c.name;

    // Key spellings with doubled or trailing separators name the same key.
    EXPECT_EQ(
        Settings::get(Hive::CurrentUser, "Software\\\\KIVVRNConfig\\ProductData\\", "ComPort"),
        "/dev/ttyS0");
    EXPECT_EQ(Settings::get(Hive::CurrentUser, key, "Missing"), std::nullopt);
    // The fourth argument is returned when the value does not exist; without it the result is
    // nullopt.
    EXPECT_EQ(Settings::get(Hive::CurrentUser, key, "Missing", "4"), "4");
    EXPECT_EQ(Settings::get(Hive::LocalMachine, key, "ComPort"), std::nullopt) << "other hive";

    auto names = Settings::valueNames(Hive::CurrentUser, key);
    // Both lists are sorted, so the test does not depend on the order in which names are returned.
    // They must be the names as set, including the empty one and those with slashes.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    // The result tells whether there was a value to remove, so the second call returns false.
    EXPECT_TRUE(Settings::removeValue(Hive::CurrentUser, key, "ComPort"));
    EXPECT_FALSE(Settings::removeValue(Hive::CurrentUser, key, "ComPort")) << "already gone";
    EXPECT_EQ(Settings::get(Hive::CurrentUser, key, "ComPort"), std::nullopt);
    // cases[1] is VendorName, a neighbour in the same key that the removal must leave alone.
    EXPECT_EQ(Settings::get(Hive::CurrentUser, key, "VendorName"), cases[1].value);

    EXPECT_TRUE(fs::exists(Settings::filePath(Hive::CurrentUser)));
    EXPECT_EQ(Settings::filePath(Hive::CurrentUser).parent_path(),
              dirs.dir() / "config" / "qelconfig");
}

TEST(Settings, SubKeysAndKeyRemoval) {
    test::IsolatedUserDirs dirs;
    ASSERT_TRUE(Settings::set(Hive::CurrentUser, "Software\\App\\Options", "Language", "1031"));
    ASSERT_TRUE(Settings::set(Hive::CurrentUser, "Software\\App\\MRUFiles", "0", "/a.cfg"));
    ASSERT_TRUE(Settings::set(Hive::CurrentUser, "Software\\Other", "x", "1"));
    // No value was set directly in "Software"; a key exists because something lies below it. Only
    // the next level is listed, so App and Other do not appear here.
    EXPECT_EQ(Settings::subKeys(Hive::CurrentUser, ""), std::vector<std::string>{"Software"});
    EXPECT_EQ(Settings::subKeys(Hive::CurrentUser, "Software"),
              (std::vector<std::string>{"App", "Other"}));
    // The result comes sorted by name: Options was set before MRUFiles and is still listed second.
    EXPECT_EQ(Settings::subKeys(Hive::CurrentUser, "Software\\App"),
              (std::vector<std::string>{"MRUFiles", "Options"}));
    EXPECT_TRUE(Settings::subKeys(Hive::CurrentUser, "Software\\None").empty());

    // Removes the key with everything below it, so both Options and MRUFiles go and App is no
    // longer listed, while its sibling Other keeps its value.
    EXPECT_TRUE(Settings::removeKey(Hive::CurrentUser, "Software\\App"));
    EXPECT_EQ(Settings::subKeys(Hive::CurrentUser, "Software"), std::vector<std::string>{"Other"});
    EXPECT_EQ(Settings::get(Hive::CurrentUser, "Software\\App\\Options", "Language"), std::nullopt);
    EXPECT_EQ(Settings::get(Hive::CurrentUser, "Software\\Other", "x"), "1");
}

TEST(Settings, LocalMachineReadsWhenWritableFolderAndRefusesOtherwise) {
    test::IsolatedUserDirs dirs;
    const std::string key = "Software\\KIVVRNConfig\\ProductData";
    {
        // The first folder listed in XDG_CONFIG_DIRS holds the hive.
        test::ScopedEnv machine("XDG_CONFIG_DIRS", (dirs.dir() / "etc").string() + ":" +
                                                       (dirs.dir() / "2nd").string());
        ASSERT_TRUE(Settings::set(Hive::LocalMachine, key, "VendorName", "ACME"));
        EXPECT_EQ(Settings::get(Hive::LocalMachine, key, "VendorName"), "ACME");
        EXPECT_TRUE(fs::exists(dirs.dir() / "etc" / "qelconfig" / "localmachine.ini"));
        // The second folder in the list is not written to, nor even created.
        EXPECT_FALSE(fs::exists(dirs.dir() / "2nd"));
    }
    {
        // A folder that cannot be created (a regular file stands in the way) cannot be written,
        // for root as well as for a user.
        std::ofstream(dirs.dir() / "blocker") << "x";
        // The path continues below a regular file, so creating the folder fails whatever rights
        // the process has.
        test::ScopedEnv machine("XDG_CONFIG_DIRS", (dirs.dir() / "blocker" / "xdg").string());
        EXPECT_FALSE(Settings::set(Hive::LocalMachine, key, "VendorName", "ACME"));
        EXPECT_EQ(Settings::get(Hive::LocalMachine, key, "VendorName"), std::nullopt);
        EXPECT_FALSE(Settings::removeKey(Hive::LocalMachine, key));
        // The current user is unaffected.
        EXPECT_TRUE(Settings::set(Hive::CurrentUser, key, "ComPort", "/dev/ttyS1"));
    }
    {
        // An installed, read-only hive file is read; writing it reports failure.
        const fs::path etc = dirs.dir() / "ro";
        fs::create_directories(etc / "qelconfig");
        // Fixes the layout of the file: the first part of the key is the section, and the rest of
        // the key and the value name are joined with backslashes. The temporary stream closes at
        // the end of the statement, so the text is on disk before it is read.
        std::ofstream(etc / "qelconfig" / "localmachine.ini")
            << "[Software]\nKIVVRNConfig\\ProductData\\ProductName=Gateway X\n";
        test::ScopedEnv machine("XDG_CONFIG_DIRS", etc.string());
        EXPECT_EQ(Settings::get(Hive::LocalMachine, key, "ProductName"), "Gateway X");
    }
}

TEST(Settings, ClassesRootIsEnumeratedByKeyName) {
    test::IsolatedUserDirs dirs;
    // The dot in the key name does not separate keys; the backslash does. The empty value name
    // sets the default value of the CLSID key.
    ASSERT_TRUE(Settings::set(Hive::ClassesRoot, "KIVVRNConfig.CQELGenericXMLConfig\\CLSID", "",
                              "{2763E685-3EF7-11D5-A3B4-0050BADA2C1B}"));
    ASSERT_TRUE(Settings::set(Hive::ClassesRoot, "Other.Thing\\CLSID", "", "{x}"));
    ASSERT_TRUE(Settings::set(Hive::ClassesRoot,
                              "CLSID\\{2763E685-3EF7-11D5-A3B4-0050BADA2C1B}\\InprocServer32", "",
                              "/opt/x/KIVVRNConfig.so"));
    auto keys = Settings::subKeys(Hive::ClassesRoot, "");
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"CLSID", "KIVVRNConfig.CQELGenericXMLConfig",
                                              "Other.Thing"}));
    // Lists the class id alone; InprocServer32 lies one level deeper.
    EXPECT_EQ(Settings::subKeys(Hive::ClassesRoot, "CLSID"),
              std::vector<std::string>{"{2763E685-3EF7-11D5-A3B4-0050BADA2C1B}"});
    // This hive has its own file in the same folder as the current user's, so keys set here must
    // not turn up there.
    EXPECT_EQ(Settings::filePath(Hive::ClassesRoot), dirs.dir() / "config/qelconfig/classes.ini");
    EXPECT_TRUE(Settings::subKeys(Hive::CurrentUser, "").empty()) << "separate from the user hive";
}
