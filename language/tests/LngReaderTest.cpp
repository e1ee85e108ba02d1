/*
 * Feeds small language files, written byte by byte into a temporary folder, to LngReader and
 * checks what it makes of them. A reader gets its Path first, then Parse with an application id
 * fills the public fields and the lines that ResStr searches. The cases go from single number
 * values through encodings and line ends to files that must raise an error. Since 8-bit text
 * depends on the default locale of the whole process, the fixture sets it before a test and puts
 * it back afterwards.
 */
#include "LngReader.h"
#include "LngFixture.h"
#include "platform/AutomationError.h"
#include "testing/TestErrors.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace qel {
namespace {

using test::errorNumberOf;
using test::LngFolder;

// The 8-bit files are read in the code page of the user interface locale: fix it to Windows-1252.
class LngReaderTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Parse reads the file named by Path, so Path is set first. An error from Parse leaves this
    // helper before a reader is returned; tests that expect one, or look at the reader after it,
    // build their own.
    LngReader parse(const std::string& path, const char* appId = "KIVVRNConfig.dll") {
        LngReader r;
        r.Path = path;
        r.Parse(QString::fromLatin1(appId));
        return r;
    }

    LngFolder folder;
};

// The x in second place marks a hex value whatever stands before it, so Zx409 is 1033. Decimal
// values behave like single-precision numbers rounded half to even: 2.5 gives 2, 3.5 gives 4, and
// 16777217 (2^24 + 1) drops to 16777216. Hex keeps its digits, as 0x7FFFFFFF shows. Text that is
// no number gives 0, but bad hex digits give -1.
TEST(LngNumberRule, ValuesAsTheFilesWriteThem) {
    const struct {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"0x409", 1033}, {"1033", 1033},
        {"0X1f", 31},    {"Zx409", 1033},
        {"0x", 0},       {"0xZZ", -1},
        {"abc", 0},      {"", 0},
        {"2.5", 2},      {"3.5", 4},
        {"-7", -7},      {" 12 ", 12},
        {"1,5", 2},      {"16777217", 16777216},
        {"12abc", 0},    {"0x7FFFFFFF", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LngReader::ParseNumberValue(QString::fromLatin1(c.value)), c.expected) << c.value;

    // 0xFFFFFFFF must not wrap round to -1, which is already the answer for bad hex digits.
    for (const char* tooBig : {"0xFFFFFFFF", "3000000000", "0x123456789ABCDEF", "1e40"})
        EXPECT_EQ(errorNumberOf([&] { LngReader::ParseNumberValue(QString::fromLatin1(tooBig)); }),
                  rterr::Overflow)
            << tooBig;
}

// The result is a double, so eight digits do not overflow: FFFFFFFF is 65535 * 65536 + 65535 =
// 4294967295. A character that is no hex digit, a space included, makes the whole text -1.
TEST(LngNumberRule, HexTextInGroupsOfFour) {
    EXPECT_EQ(hexTextToDouble(""), 0);
    EXPECT_EQ(hexTextToDouble("ffff"), 65535);
    EXPECT_EQ(hexTextToDouble("10000"), 65536);
    EXPECT_EQ(hexTextToDouble("FFFFFFFF"), 4294967295.0);
    EXPECT_EQ(hexTextToDouble("12G4"), -1);
    EXPECT_EQ(hexTextToDouble("1 2"), -1);
}

TEST_F(LngReaderTest, ReadsAnEightBitFileWithCrLfLines) {
    // The literal for the caption is split after E7 because the following a is a hex digit and
    // would be taken into the escape. The list has 15 entries, and the lone CR inside 1058 does
    // not end a line, hence lastLine 15 below.
    const auto path = folder.writeAnsi(
        "en.lng", {"AppID=KIVVRNConfig.dll",
                   "Caption=Fran\xE7"
                   "ais",
                   "LCIDs=2", "LCID1=0x409", "FontFactor=0", "1000=OK", "1000=second OK",
                   "1055 =spaced key", "01055=leading zero", "1056= keeps its space", "1057=a=b",
                   "-5=negative", "1058=lone\rcarriage", "1059=", "lcid1=lower case key"});
    LngReader r = parse(path);
    EXPECT_EQ(r.FileAppID, "KIVVRNConfig.dll");
    EXPECT_EQ(r.Caption, QString::fromUtf8("Français"));
    EXPECT_EQ(r.LCIDCount, 2);
    EXPECT_EQ(r.LCID(1), 1033);
    EXPECT_EQ(r.LCID(2), 0) << "a missing locale entry counts 0";
    EXPECT_EQ(r.FontFactor, 100) << "FontFactor 0 is ignored";
    EXPECT_EQ(r.ResStr(1000), "OK") << "the first of two equal keys counts";
    // Keys are compared as text, not as numbers: neither "1055 " nor "01055" equals "1055".
    EXPECT_EQ(r.ResStr(1055), "") << "a space before = belongs to the key; 01055 serves nothing";
    EXPECT_EQ(r.ResStr(1056), " keeps its space");
    EXPECT_EQ(r.ResStr(1057), "a=b");
    EXPECT_EQ(r.ResStr(-5), "negative");
    EXPECT_EQ(r.ResStr(1058), "lone\rcarriage");
    EXPECT_EQ(r.ResStr(1059), "");
    EXPECT_EQ(r.ResStr(4242), "");
    EXPECT_EQ(r.lastLine(), 15);
}

TEST_F(LngReaderTest, ReadsUtf16WithMarkAndNothingWithoutIt) {
    const std::vector<std::string> lines = {
        "AppID=KIVVRNConfig.dll", "Caption=日本語", "LCIDs=1", "LCID1=1041",
        "FontFactor=110",         "1001=キャンセル"};
    LngReader withMark = parse(folder.writeUtf16("ja.lng", lines));
    EXPECT_EQ(withMark.Caption, QString::fromUtf8("日本語"));
    EXPECT_EQ(withMark.LCID(1), 1041);
    EXPECT_EQ(withMark.FontFactor, 110);
    EXPECT_EQ(withMark.ResStr(1001), QString::fromUtf8("キャンセル"));

    // Without the mark the bytes are taken as 8-bit text. A zero byte then follows each letter of
    // AppID, so the key is not found, yet Parse raises no error.
    LngReader noMark = parse(folder.writeUtf16("nomark.lng", lines, false));
    EXPECT_EQ(noMark.FileAppID, "");
    EXPECT_EQ(noMark.ResStr(1001), "");
}

TEST_F(LngReaderTest, EightBitTextFollowsTheCodePageOfTheLocale) {
    // Replaces the locale from SetUp for this test; TearDown restores the system's.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto path = folder.writeAnsi("ru.lng", {"AppID=KIVVRNConfig.dll",
                                                  "Caption=\xD0\xF3\xF1\xF1\xEA\xE8\xE9", "LCIDs=1",
                                                  "LCID1=1049"});
    EXPECT_EQ(LngReader::ansiCodePage(), 1251);
    EXPECT_EQ(parse(path).Caption, QString::fromUtf8("Русский"));
}

// Just CR LF ends a line. The whole file therefore belongs to key 1000, whose text starts after
// the first equals sign, and the AppID inside it is not seen.
TEST_F(LngReaderTest, LfOnlyFileIsOneLongLine) {
    const auto path = folder.writeBytes("lf.lng", "1000=first\nAppID=KIVVRNConfig.dll\n1001=x");
    LngReader r = parse(path);
    EXPECT_EQ(r.FileAppID, "");
    EXPECT_EQ(r.ResStr(1000), "first\nAppID=KIVVRNConfig.dll\n1001=x");
    EXPECT_EQ(r.ResStr(1001), "");
    EXPECT_EQ(r.lastLine(), 1);
}

// The id is read before it is compared, so FileAppID is filled even for a foreign file. Caption
// and the locale list stay unset, while ResStr still finds the texts.
TEST_F(LngReaderTest, FileOfAnotherApplicationKeepsOnlyItsTexts) {
    LngReader r = parse(folder.writeAnsi("host.lng", {"AppID=QELConfig.exe", "Caption=English",
                                                      "LCIDs=1", "LCID1=1033", "1000=OK"}));
    EXPECT_EQ(r.FileAppID, "QELConfig.exe");
    EXPECT_EQ(r.Caption, "");
    EXPECT_EQ(r.LCIDCount, 0);
    EXPECT_EQ(r.LCID(1), 0);
    EXPECT_EQ(r.ResStr(1000), "OK");
}

TEST_F(LngReaderTest, MissingFileIsNoErrorButCannotBeAsked) {
    LngReader r = parse(folder.file("absent.lng"));
    EXPECT_EQ(r.FileAppID, "");
    // 0 here, whereas a file that was read without a usable FontFactor gives 100.
    EXPECT_EQ(r.FontFactor, 0);
    EXPECT_EQ(errorNumberOf([&] { r.ResStr(1000); }), rterr::SubscriptOutOfRange);
}

TEST_F(LngReaderTest, BrokenFilesRaiseTheirErrors) {
    // The first three files hold no complete character. A missing LCIDs line fails like LCIDs=0,
    // and 32768 is one above the largest accepted count of 32767.
    const struct {
        const char* name;
        std::string bytes;
        int error;
    } cases[] = {
        {"empty.lng", "", rterr::SubscriptOutOfRange},
        {"markonly.lng", "\xFF\xFE", rterr::SubscriptOutOfRange},
        {"markandhalf.lng",
         "\xFF\xFE"
         "A",
         rterr::SubscriptOutOfRange},
        {"nolcids.lng", "AppID=KIVVRNConfig.dll\r\nCaption=X\r\nFontFactor=120",
         rterr::SubscriptOutOfRange},
        {"zerolcids.lng", "AppID=KIVVRNConfig.dll\r\nLCIDs=0", rterr::SubscriptOutOfRange},
        {"manylcids.lng", "AppID=KIVVRNConfig.dll\r\nLCIDs=32768", rterr::Overflow},
        {"bigentry.lng", "AppID=KIVVRNConfig.dll\r\nLCIDs=1\r\nLCID1=0x100000000", rterr::Overflow},
    };
    for (const auto& c : cases) {
        LngReader r;
        r.Path = folder.writeBytes(c.name, c.bytes);
        EXPECT_EQ(errorNumberOf([&] { r.Parse("KIVVRNConfig.dll"); }), c.error) << c.name;
        // A failed Parse leaves the reader usable for LCID, which answers 0 instead of raising an
        // error.
        EXPECT_EQ(r.LCID(1), 0) << c.name;
    }

    // Uses the nolcids.lng that the loop above wrote, so it has to come after it.
    LngReader noLcids;
    noLcids.Path = folder.file("nolcids.lng");
    EXPECT_EQ(errorNumberOf([&] { noLcids.Parse("KIVVRNConfig.dll"); }),
              rterr::SubscriptOutOfRange);
    EXPECT_EQ(noLcids.Caption, "X")
        << "Caption and FontFactor are set before the locale list fails";
    EXPECT_EQ(noLcids.FontFactor, 120);
}

// The byte strings contain zeros, so their lengths are passed explicitly; otherwise they would end
// at the first zero. The odd file has 9 bytes: 2 for the mark, 6 for three characters and 1 left
// over.
TEST_F(LngReaderTest, BadInputIsReadAsFarAsSound) {
    // A big-endian mark is no mark: the file is 8-bit text and its keys are not found.
    LngReader bigEndian =
        parse(folder.writeBytes("be.lng", std::string("\xFE\xFF\0A\0p\0p\0I\0D\0=\0X", 16)));
    EXPECT_EQ(bigEndian.FileAppID, "");

    // A UTF-16 file with an odd byte count loses only the half character at the end.
    LngReader odd = parse(folder.writeBytes("odd.lng", std::string("\xFF\xFE"
                                                                   "A\0=\0B\0C",
                                                                   9)));
    EXPECT_EQ(odd.FileAppID, "");
    EXPECT_EQ(odd.lastLine(), 1);

    // A huge line is kept whole.
    const std::string huge(8 * 1024 * 1024, 'w');
    // The foreign AppID spares the file a locale list, since its texts are kept anyway.
    LngReader big =
        parse(folder.writeAnsi("huge.lng", {"AppID=Other", "1000=" + huge, "1001=after"}));
    EXPECT_EQ(big.ResStr(1000).size(), static_cast<qsizetype>(huge.size()));
    EXPECT_EQ(big.ResStr(1001), "after");

    // A file far too large for a language file is refused, not read.
    const auto sparse = folder.writeBytes("sparse.lng", "AppID=KIVVRNConfig.dll");
    // Extends the small file to one byte over the limit without writing that much data from here.
    std::filesystem::resize_file(sparse, LngReader::kMaxFileBytes + 1);
    LngReader tooBig;
    tooBig.Path = sparse;
    EXPECT_EQ(errorNumberOf([&] { tooBig.Parse("KIVVRNConfig.dll"); }), 7);
}

// Valid indexes run from 1 to LCIDCount, here 1 to 2. Writing to 0 or 3 is ignored without an
// error, and reading there gives 0.
TEST(LngReaderLocales, LetStoresOnlyInsideTheList) {
    LngFolder folder;
    LngReader r;
    r.Path = folder.writeAnsi("x.lng", {"AppID=A", "LCIDs=2", "LCID1=1031", "LCID2=1033"});
    r.Parse("A");
    r.setLCID(2, 3082);
    r.setLCID(0, 1);
    r.setLCID(3, 1);
    EXPECT_EQ(r.LCID(1), 1031);
    EXPECT_EQ(r.LCID(2), 3082);
    EXPECT_EQ(r.LCID(0), 0);
    EXPECT_EQ(r.LCID(3), 0);
}

} // namespace
} // namespace qel
