/*
 * Checks the .lng files in the built lang folder against what the programs ask of them. One test
 * parses each file by itself, one looks up the numbers of kTextNumbers through Parlance for both
 * applications, and one checks the order and marks of that table without touching the disk.
 */
#include "LngReader.h"
#include "Parlance.h"
#include "TextNumbers.h"

#include "testing/TestFolders.h"
#include <QLocale>
#include <filesystem>
#include <gtest/gtest.h>

namespace qel {
namespace {

// The language files as the build ships them beside the binaries (build/bin, next to the test
// folder build/tests).
std::filesystem::path shippedLangFolder() {
    return test::binDir() / "lang";
}

TEST(ShippedLanguageFiles, EachFileReadsCleanly) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shippedLangFolder())) {
        if (entry.path().extension() != ".lng")
            continue;
        ++files;
        // The first parse only finds out which application the file names; a fresh reader then
        // parses it under that ID, so nothing is carried over.
        LngReader probe;
        probe.Path = entry.path().string();
        probe.Parse(QString());
        const QString app = probe.FileAppID;
        EXPECT_TRUE(app == kHostAppID || app == kPluginAppID) << probe.Path;
        LngReader r;
        r.Path = probe.Path;
        EXPECT_NO_THROW(r.Parse(app)) << probe.Path;
        EXPECT_FALSE(r.Caption.isEmpty()) << probe.Path;
        EXPECT_GE(r.LCIDCount, 1) << probe.Path;
    }
    // An empty folder would otherwise pass, because the loop body would never run.
    EXPECT_GE(files, 2);
}

TEST(ShippedLanguageFiles, EveryDeclaredNumberIsPresent) {
    // The default locale is process-wide, so it is pinned here to keep the machine's language out
    // of the result.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto& [app, bit] : {std::pair{kHostAppID, unsigned(kHostText)},
                                   std::pair{kPluginAppID, unsigned(kPluginText)}}) {
        for (int32_t lcid : {0, 1033}) {
            Parlance lang;
            lang.setLCID(lcid);
            lang.setAppID(app);
            lang.setPath(shippedLangFolder().string());
            ASSERT_GE(lang.fileCount(), 1) << app;
            EXPECT_EQ(lang.LanguageCaption(), "English") << app;
            for (const TextNumberUse& use : kTextNumbers) {
                // The apps field is a bit mask: a number marked for one application is not
                // demanded of the other.
                if (use.apps & bit) {
                    EXPECT_FALSE(lang.GetString(use.number).empty())
                        << app << " lacks text " << use.number << " (" << use.where << ")";
                }
            }
        }
    }
    QLocale::setDefault(QLocale::system());
}

TEST(ShippedLanguageFiles, DeclaredNumbersAreUniqueAndInRange) {
    int32_t previous = 0;
    for (const TextNumberUse& use : kTextNumbers) {
        // Starting from 0, this also demands that the first number is positive; a repeated 5 fails
        // because 5 is not greater than 5.
        EXPECT_GT(use.number, previous) << "keep the table in number order, each number once";
        EXPECT_NE(use.apps & kBothTexts, 0u) << use.number;
        previous = use.number;
    }
}

} // namespace
} // namespace qel
