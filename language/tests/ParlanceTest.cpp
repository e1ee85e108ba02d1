/*
 * Fills a folder with good, broken and foreign language files and checks which of them Parlance
 * keeps, which one it selects for a locale and where it looks for a missing text. Setting the path
 * and the application id triggers a scan once both are known; the scan then selects a file for the
 * stored locale. GetString asks the current file first and a fallback file second. The later tests
 * cover failures, the font scale, and the combo box that shows the kept files and gives back a
 * locale.
 */
#include "Parlance.h"
#include "LngFixture.h"
#include "platform/AutomationError.h"
#include "testing/TestErrors.h"

#include <QComboBox>
#include <QLocale>
#include <gtest/gtest.h>

namespace qel {
namespace {

using test::errorNumberOf;
using test::LngFolder;

const char* const kApp = "KIVVRNConfig.dll";

// A language folder as the plug-in finds it, with the files that must be skipped beside the good
// ones. Sorted by name: a_de, b_en, c_ja, d_neutral, UPPER are kept.
class ParlanceFolder : public ::testing::Test {
protected:
    // The gaps between the files matter to the tests: German has 1003 empty and lacks 1004,
    // English lacks 1004, and just d_neutral and the foreign host file have it. Two kept files
    // list locale 0, b_en and d_neutral, so that first and last can be told apart.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        folder.writeUtf16("a_de.lng", {"AppID=KIVVRNConfig.dll", "Caption=Deutsch", "LCIDs=1",
                                       "LCID1=1031", "FontFactor=110", "1000=OK", "1001=Abbrechen",
                                       "1003=", "1162=Online gehen?"});
        folder.writeAnsi("b_en.lng", {"AppID=KIVVRNConfig.dll", "Caption=English", "LCIDs=2",
                                      "LCID1=0x409", "LCID2=0", "1000=OK", "1001=Cancel",
                                      "1002=Apply", "1003=Close", "1162=Go online?"});
        folder.writeUtf16("c_ja.lng", {"AppID=KIVVRNConfig.dll", "Caption=日本語", "LCIDs=1",
                                       "LCID1=1041", "1001=キャンセル"});
        folder.writeAnsi("d_neutral.lng", {"AppID=KIVVRNConfig.dll", "Caption=Neutral", "LCIDs=1",
                                           "LCID1=0", "1004=only neutral"});
        folder.writeAnsi("host.lng", {"AppID=QELConfig.exe", "Caption=Host English", "LCIDs=1",
                                      "LCID1=0", "1000=Host OK", "1004=host only"});
        folder.writeBytes("empty.lng", "");
        // Read as one line, so its AppID value runs on past the first LF and does not equal the
        // application's id.
        folder.writeBytes("lf.lng", "AppID=KIVVRNConfig.dll\nCaption=LF\nLCIDs=1\nLCID1=0\n");
        folder.writeAnsi("nolcids.lng", {"AppID=KIVVRNConfig.dll", "Caption=Broken"});
        folder.writeAnsi("overflow.lng",
                         {"AppID=KIVVRNConfig.dll", "LCIDs=1", "LCID1=99999999999"});
        folder.writeAnsi("readme.txt", {"AppID=KIVVRNConfig.dll", "LCIDs=1", "LCID1=0"});
        folder.writeAnsi("UPPER.LNG",
                         {"AppID=KIVVRNConfig.dll", "Caption=Upper", "LCIDs=1", "LCID1=1049"});
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The locale goes in first, so the scan started by the last call, setPath, already selects the
    // wanted file. The added slash exercises the removal of a trailing separator.
    void open(Parlance& p, int32_t lcid) {
        p.setLCID(lcid);
        p.setAppID(kApp);
        p.setPath(folder.path() + "/");
    }

    LngFolder folder;
};

TEST_F(ParlanceFolder, ScanKeepsTheApplicationsReadableFilesOnly) {
    Parlance p;
    open(p, 1033);
    // a_de, b_en, c_ja, d_neutral and UPPER.LNG; empty, broken, LF-only, other application dropped.
    EXPECT_EQ(p.fileCount(), 5);
    EXPECT_EQ(p.Path(), folder.path()) << "the trailing separator is removed";
    QComboBox combo;
    p.FillLangCombo(&combo);
    QStringList captions;
    for (int i = 0; i < combo.count(); ++i)
        captions << combo.itemText(i);
    EXPECT_EQ(captions,
              (QStringList{"Deutsch", "English", QString::fromUtf8("日本語"), "Neutral", "Upper"}));
}

// A listed locale selects the first file that has it; an unlisted one falls back to the last file
// with a 0 entry, here d_neutral. That same file supplies texts the current one lacks. So 1003
// stays empty in German although English has Close, because English is not the fallback.
TEST_F(ParlanceFolder, ChoosesTheFileByLocaleAndFallsBack) {
    Parlance p;
    open(p, 1031);
    EXPECT_EQ(p.LanguageCaption(), "Deutsch");
    EXPECT_EQ(p.GetString(1001), "Abbrechen");
    EXPECT_EQ(p.GetString(1004), "only neutral") << "missing in the current file: the fallback";
    EXPECT_EQ(p.GetString(1003), "") << "empty in German, and the fallback file lacks it";
    EXPECT_EQ(p.GetString(9999), "");
    EXPECT_EQ(p.FontFactor, 110);
    EXPECT_EQ(p.CharSet, 0);

    p.setLCID(0); // the first file listing 0: English, not the fallback file
    EXPECT_EQ(p.LanguageCaption(), "English");
    EXPECT_EQ(p.GetString(1002), "Apply");
    EXPECT_EQ(p.FontFactor, 100);

    p.setLCID(1036); // listed nowhere: the last file with a 0 entry
    EXPECT_EQ(p.LanguageCaption(), "Neutral");
    EXPECT_EQ(p.GetString(1001), "") << "the fallback file is the current one and lacks it";

    p.setLCID(1041);
    EXPECT_EQ(p.LanguageCaption(), QString::fromUtf8("日本語").toStdString());
    EXPECT_EQ(p.CharSet, 128);
    EXPECT_EQ(p.LCID(), 1041);

    p.setLCID(1049);
    EXPECT_EQ(p.LanguageCaption(), "Upper") << "*.lng matches regardless of letter case";
    EXPECT_EQ(p.CharSet, 204);
}

TEST_F(ParlanceFolder, NoMatchAndNoDefaultKeepsTheCurrentFile) {
    LngFolder two;
    two.writeAnsi("de.lng", {"AppID=A", "Caption=Deutsch", "LCIDs=1", "LCID1=1031", "1=de"});
    two.writeAnsi("fr.lng", {"AppID=A", "Caption=Francais", "LCIDs=1", "LCID1=1036", "1=fr"});
    two.writeAnsi("fr2.lng", {"AppID=A", "Caption=Francais 2", "LCIDs=1", "LCID1=1036"});
    Parlance p;
    p.setAppID("A");
    p.setPath(two.path());
    // No locale was set, so the stored one is 0. There is then no current file and LanguageCaption
    // fails, while GetString still reaches the fallback.
    EXPECT_EQ(errorNumberOf([&] { p.LanguageCaption(); }), 91) << "LCID 0 is listed nowhere";
    EXPECT_EQ(p.GetString(1), "de") << "without a default file the first file is the fallback";
    p.setLCID(1036);
    EXPECT_EQ(p.LanguageCaption(), "Francais") << "of two files listing it, the first wins";
    // 1033 is a known locale that no file lists, and there is no 0 entry to fall back to, so the
    // French file stays current without an error.
    p.setLCID(1033);
    EXPECT_EQ(p.LanguageCaption(), "Francais");
    EXPECT_EQ(p.GetString(1), "fr");
}

TEST_F(ParlanceFolder, UnknownLocaleFailsAndKeepsTheLanguage) {
    Parlance p;
    open(p, 1041);
    // Neither value is a known locale, unlike 1036 above, which is known and merely not listed.
    // The number is stored before it is refused, but CharSet and the current file remain Japanese.
    for (int32_t bad : {-5, 0x0FFF}) {
        EXPECT_EQ(errorNumberOf([&] { p.setLCID(bad); }), rterr::InvalidCall) << bad;
        EXPECT_EQ(p.LCID(), bad) << "stored before the failure";
        EXPECT_EQ(p.CharSet, 128);
        EXPECT_EQ(p.GetString(1001), QString::fromUtf8("キャンセル").toStdString());
    }
    // The stored identifier is selected again by the next scan, which then fails the same way;
    // the file list is complete by then.
    EXPECT_EQ(errorNumberOf([&] { p.setPath(folder.path()); }), rterr::InvalidCall);
    EXPECT_EQ(p.fileCount(), 5);
}

// Each later setAppID scans the folder again and replaces the list. After the second one 1000
// comes from English, selected for locale 0, and 1004 comes from d_neutral, no longer from the
// host file.
TEST_F(ParlanceFolder, ScanRunsOnceBothPathAndAppIdAreSet) {
    Parlance p;
    p.setPath(folder.path());
    EXPECT_EQ(p.fileCount(), 0);
    // Before a scan the error is a bad subscript; after a scan that found nothing it is 91, as the
    // next test shows.
    EXPECT_EQ(errorNumberOf([&] { p.LanguageCaption(); }), rterr::SubscriptOutOfRange);
    p.setAppID("QELConfig.exe");
    EXPECT_EQ(p.fileCount(), 1);
    EXPECT_EQ(p.GetString(1000), "Host OK");
    p.setAppID(kApp);
    EXPECT_EQ(p.fileCount(), 5);
    EXPECT_EQ(p.GetString(1000), "OK");
    EXPECT_EQ(p.GetString(1004), "only neutral");
}

TEST_F(ParlanceFolder, EmptyOrMissingFolderGivesEmptyTexts) {
    LngFolder empty;
    for (const std::string& path : {empty.path(), empty.path() + "/missing"}) {
        Parlance p;
        // Scans the full folder first, so the following setPath also shows that a new scan drops
        // the files of the old one.
        open(p, 0);
        p.setPath(path);
        EXPECT_EQ(p.fileCount(), 0);
        EXPECT_EQ(p.GetString(1000), "");
        EXPECT_EQ(p.FontFactor, 100);
        EXPECT_EQ(errorNumberOf([&] { p.LanguageCaption(); }), 91);
        QComboBox combo;
        combo.addItem("stale");
        p.FillLangCombo(&combo);
        EXPECT_EQ(combo.count(), 0);
        EXPECT_EQ(combo.currentIndex(), -1);
        EXPECT_EQ(errorNumberOf([&] { p.ReadLangCombo(&combo); }), 91);
    }
}

// With locale 0 the language comes from the user interface locale, so a Japanese system gives 1.2.
// A locale set explicitly takes precedence: 1031 gives 1.0 on the same system.
TEST_F(ParlanceFolder, FontScaleGrowsOnlyForJapaneseUserInterface) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    Parlance p;
    open(p, 0);
    EXPECT_EQ(p.IdentifyLanguage(), 1041);
    EXPECT_FLOAT_EQ(p.fontScale(), 1.2f);
    p.setLCID(1041);
    EXPECT_FLOAT_EQ(p.fontScale(), 1.2f);
    p.setLCID(1031);
    EXPECT_FLOAT_EQ(p.fontScale(), 1.0f);

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    p.setLCID(0);
    EXPECT_FLOAT_EQ(p.fontScale(), 1.0f);
}

TEST_F(ParlanceFolder, LanguageComboRoundTrip) {
    Parlance p;
    open(p, 1041);
    QComboBox combo;
    int changes = 0;
    // Connected before the first fill, so a change signal let through while the list is rebuilt
    // would be counted.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    p.FillLangCombo(&combo);
    EXPECT_EQ(combo.currentText(), QString::fromUtf8("日本語"));
    EXPECT_EQ(changes, 0) << "filling is no user's choice";
    EXPECT_EQ(p.ReadLangCombo(&combo), 1041);

    p.FillLangCombo(&combo, 0);
    EXPECT_EQ(combo.currentText(), "English") << "0 is English's second entry";
    EXPECT_EQ(p.ReadLangCombo(&combo), 1033) << "the first locale of the chosen file";

    // 2052 is listed by no file, so the first row is selected.
    p.FillLangCombo(&combo, 2052);
    EXPECT_EQ(combo.currentIndex(), 0);

    // The added row has index 5, while the kept files have indexes 0 to 4. A row is therefore
    // checked against the file list, not against the combo box.
    combo.addItem("beyond the list");
    combo.setCurrentIndex(combo.count() - 1);
    EXPECT_EQ(errorNumberOf([&] { p.ReadLangCombo(&combo); }), rterr::SubscriptOutOfRange);
    combo.setCurrentIndex(-1);
    EXPECT_EQ(errorNumberOf([&] { p.ReadLangCombo(&combo); }), 91);

    // The combo box still has no selection, which gave 91 just above; without a scan the missing
    // file list decides the error.
    Parlance unscanned;
    EXPECT_EQ(errorNumberOf([&] { unscanned.ReadLangCombo(&combo); }), rterr::SubscriptOutOfRange);
}

} // namespace
} // namespace qel
