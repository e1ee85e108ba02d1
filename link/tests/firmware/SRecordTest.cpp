/*
 * Checks how S-record text becomes a memory image and which addresses are derived from it. Text
 * goes in through loadText() or load(), read() then parses it line by line, and only after that
 * are the image, the tops and the execution address looked at. Most tests take this path through
 * readText() and build their lines with record(), which computes byte count and checksum, so that
 * a line is wrong only where a test damages it. Bytes of 0xFF count as empty throughout, which is
 * what the top scans rely on.
 */
#include "SRecord.h"
#include "SRecordText.h"

#include <gtest/gtest.h>

#include <filesystem>

using fwtest::record;
using gwycom::S19;

namespace {

// Returns the object even when read() fails, so a test can inspect what was stored before the
// refused line. The check is an EXPECT because GoogleTest's ASSERT macros cannot be used in a
// function that returns a value.
S19 readText(const std::string& text, bool expectOk = true,
             std::vector<std::string>* log = nullptr) {
    S19 s;
    s.loadText(text);
    const bool ok = s.read([&](const std::string& l) {
        if (log)
            log->push_back(l);
    });
    EXPECT_EQ(ok, expectOk) << text;
    return s;
}

} // namespace

TEST(S19, FreshImageIsOneMebibyteOfFF) {
    S19 s;
    ASSERT_EQ(s.image().size(), 0x100000u);
    EXPECT_EQ(std::count(s.image().begin(), s.image().end(), 0xFF), 0x100000);
    EXPECT_EQ(s.programCrc, 0);
}

TEST(S19, S1RecordSetsItsBytes) {
    // Byte count 0x13: two address bytes, 16 data bytes, checksum.
    std::vector<uint8_t> data(16);
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<uint8_t>(i * 3);
    const std::string line = record('1', 0, data);
    ASSERT_EQ(line.substr(0, 4), "S113");
    S19 s = readText(line + "\n");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s.image()[i], i * 3);
    EXPECT_EQ(s.image()[16], 0xFF);
    // Counts data bytes only: 16, not the 19 of the byte count field.
    EXPECT_EQ(s.totalDataSize(), 16u);
}

TEST(S19, LineChecksRefuseTheFile) {
    const std::string good = record('1', 0x100, {1, 2, 3, 4}); // S1 07 0100 01020304 cs
    std::string badSum = good;
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    std::string badCount = good;
    // The line starts with S107, so this makes the count claim one byte more than the line holds.
    badCount[3] = '8';
    std::string nonHex = good;
    nonHex[6] = 'G';
    // Each line is meant to break a single rule. In the short records the count 01 covers just the
    // checksum, and FE is the correct checksum for it (the complement of 01), so the missing
    // address is what gets them refused.
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"wrong checksum", badSum},
        {"byte count does not match the line", badCount},
        {"extra byte after the checksum", good + "00"},
        {"non-hex character", nonHex},
        {"blank inside the line", good.substr(0, 6) + " " + good.substr(7)},
        {"line shorter than four characters", "S10"},
        {"record too short for its address", "S1"
                                             "01"
                                             "FE"},
        {"terminator too short for its address", record('9', 0).substr(0, 2) + "01FE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The earlier line's data stay in the image, the refused line is named.
        S19 s = readText(good + "\n" + c.line + "\n" + record('1', 0x200, {9}) + "\n", false);
        // Lines are counted from 1. Reading stops at the refused line, so the valid record for
        // 0x200 after it has no effect.
        EXPECT_EQ(s.failedLine(), 2u);
        EXPECT_EQ(s.image()[0x100], 1);
        EXPECT_EQ(s.image()[0x200], 0xFF);
    }
}

TEST(S19, LowerCaseAndOtherRecordsAreAccepted) {
    std::string lower = record('2', 0x12345, {0xAB, 0xCD});
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The S0, S5 and S4 records must pass the line checks; the S4 data byte must not reach the
    // image at 0x55.
    const std::string text = record('0', 0, {'h', 'd', 'r'}) + "\n" + lower + "\n" +
                             record('5', 1) + "\n" + record('4', 0x55, {1}) + "\n" + "X" +
                             record('1', 0x20, {0x42}).substr(1) + "\n";
    S19 s = readText(text);
    EXPECT_EQ(s.image()[0x12345], 0xAB);
    EXPECT_EQ(s.image()[0x12346], 0xCD);
    // A line that is no S record passes the checks without effect.
    EXPECT_EQ(s.image()[0x20], 0xFF);
    EXPECT_EQ(s.image()[0x55], 0xFF);
}

TEST(S19, DataRecordsOfEveryWidthAndOverwriting) {
    const std::string text =
        record('3', 0x0009F000, {0x31}) + "\n" + record('2', 0x050000, {0x21}) + "\n" +
        record('1', 0x1234, {0x11, 0x12}) + "\n" + record('1', 0x1235, {0x99}) + "\n";
    S19 s = readText(text);
    EXPECT_EQ(s.image()[0x9F000], 0x31);
    EXPECT_EQ(s.image()[0x50000], 0x21);
    EXPECT_EQ(s.image()[0x1234], 0x11);
    EXPECT_EQ(s.image()[0x1235], 0x99); // the later record wins
    // 1 + 1 + 2 + 1 bytes: the byte at 0x1235 is written twice and counted twice.
    EXPECT_EQ(s.totalDataSize(), 5u);
}

TEST(S19, TerminatorsSetTheExecutionAddressLastOneWins) {
    EXPECT_EQ(readText(record('7', 0x00012345) + "\n").executionAddress(), 0x12345u);
    EXPECT_EQ(readText(record('8', 0x010400) + "\n").executionAddress(), 0x10400u);
    EXPECT_EQ(readText(record('9', 0x4400) + "\n").executionAddress(), 0x4400u);
    const S19 s = readText(record('8', 0x010400) + "\n" + record('9', 0x4400) + "\n");
    EXPECT_EQ(s.executionAddress(), 0x4400u);
    EXPECT_TRUE(s.hasTerminator());
    const S19 none = readText(record('1', 0, {1}) + "\n");
    // An execution address of 0 can also come from a real terminator, so hasTerminator() is what
    // tells the two apart.
    EXPECT_FALSE(none.hasTerminator());
    EXPECT_EQ(none.executionAddress(), 0u);
}

TEST(S19, TwoS2RecordsAtTheSecondProgramArea) {
    std::string text;
    // Eight records of 32 zero bytes fill 0x10400 to 0x104FF, so both tops are 0x10500. Zero
    // counts as data.
    for (int k = 0; k < 8; ++k)
        text += record('2', 0x10400 + 32 * k, std::vector<uint8_t>(32, 0)) + "\n";
    text += record('8', 0x10400) + "\n";
    S19 s = readText(text);
    EXPECT_EQ(s.executionAddress(), 0x10400u);
    EXPECT_EQ(s.top(), 0x10500u);
    EXPECT_EQ(s.crcTop(), 0x10500u);
}

TEST(S19, EachLayoutHasItsScanLimits) {
    // A byte just inside each limit and one just above it: the scans stop at the limits.
    const struct {
        uint32_t exec;
        // The highest address each scan looks at, chosen by the execution address: from 0x10000
        // up, from 0x4000 to 0xFFFF, and below 0x4000. The cases sit on both sides of these
        // borders. For 0x4000, data at 0x1C000 must not raise crcTop() above 0x1C000, nor data at
        // 0x20000 raise top() above 0x20000.
        uint32_t topLimit, crcLimit;
    } layouts[] = {
        {0x10000, 0x7FFFF, 0x6FFFF}, {0x10400, 0x7FFFF, 0x6FFFF}, {0x4000, 0x1FFFF, 0x1BFFF},
        {0xFFFF, 0x1FFFF, 0x1BFFF},  {0x3FFF, 0x9FFFF, 0x9FFFF},  {0, 0x9FFFF, 0x9FFFF},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.exec);
        const std::string text =
            record('3', l.crcLimit, {0}) + "\n" + record('3', l.crcLimit + 1, {0}) + "\n" +
            record('3', l.topLimit, {0}) + "\n" + record('3', l.topLimit + 1, {0}) + "\n" +
            record('7', l.exec) + "\n";
        S19 s = readText(text);
        EXPECT_EQ(s.top(), l.topLimit + 1);
        EXPECT_EQ(s.crcTop(), l.crcLimit + 1);
    }
    // Below the limits, the scans find the highest non-0xFF byte.
    S19 s = readText(record('2', 0x1000, {0, 0xFF, 0xFF}) + "\n" + record('9', 0x4400) + "\n");
    // The two 0xFF bytes written after 0x1000 do not count, so the top is one past 0x1000.
    EXPECT_EQ(s.top(), 0x1001u);
    EXPECT_EQ(s.crcTop(), 0x1001u);
}

TEST(S19, EmptyImageHasNoTop) {
    // Records holding only 0xFF leave the image looking empty. A single zero byte at address 0
    // gives 1, so a top of 0 is kept for no data.
    S19 s = readText(record('1', 0, {0xFF, 0xFF}) + "\n" + record('9', 0) + "\n");
    EXPECT_EQ(s.top(), 0u);
    EXPECT_EQ(s.crcTop(), 0u);
    S19 atZero = readText(record('1', 0, {0x00}) + "\n");
    EXPECT_EQ(atZero.top(), 1u);
}

TEST(S19, DataAtOrBeyondTheImageIsDroppedAndLogged) {
    std::vector<std::string> log;
    // The image ends at 0xFFFFF, so four of the eight bytes fit and the other four are dropped.
    // That does not make read() fail.
    const std::string text = record('3', 0xFFFFC, {1, 2, 3, 4, 5, 6, 7, 8}) + "\n" +
                             record('3', 0xFFFFFFFC, {9, 9, 9, 9, 9, 9, 9, 9}) + "\n" +
                             record('3', 0x100000, {7}) + "\n";
    S19 s = readText(text, true, &log);
    EXPECT_EQ(s.image()[0xFFFFC], 1);
    EXPECT_EQ(s.image()[0xFFFFF], 4);
    EXPECT_EQ(s.image().size(), 0x100000u);
    // The wrap-around address must not land at the image's start.
    EXPECT_EQ(s.image()[0], 0xFF);
    EXPECT_EQ(s.image()[3], 0xFF);
    // One log line for each of the three records, however many bytes it lost.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("dropped: 4 bytes at 0xFFFFC"), std::string::npos) << log[0];
}

TEST(S19, CrLfFileReadsLikeLfFile) {
    std::map<uint32_t, std::vector<uint8_t>> chunks{{0x10400, fwtest::pattern(300, 1)},
                                                    {0x20000, fwtest::pattern(40, 2)}};
    const S19 lf = readText(fwtest::firmwareText(chunks, '2', '8', 0x10400, "\n"));
    const S19 crlf = readText(fwtest::firmwareText(chunks, '2', '8', 0x10400, "\r\n"));
    EXPECT_EQ(lf.image(), crlf.image());
    EXPECT_EQ(lf.top(), crlf.top());
    EXPECT_EQ(lf.executionAddress(), crlf.executionAddress());
    EXPECT_EQ(lf.top(), 0x20000u + 40);
    // No final line end and blank lines between records read the same.
    std::string noEnd = fwtest::firmwareText(chunks, '2', '8', 0x10400, "\n\n");
    // The last record ends in two line feeds, so both must go to leave it without a line end.
    noEnd.pop_back();
    noEnd.pop_back();
    EXPECT_EQ(readText(noEnd).image(), lf.image());
}

TEST(S19, LoadFromFileAndPumpBetweenLines) {
    const auto dir = std::filesystem::temp_directory_path() / "s19-load-test";
    std::filesystem::create_directories(dir);
    const auto path = dir / "fw.s19";
    fwtest::writeFile(path, record('1', 0x10, {0x42}) + "\r\n" + record('9', 0x4400) + "\r\n");
    S19 s;
    EXPECT_FALSE(s.load((dir / "missing.s19").string()));
    ASSERT_TRUE(s.load(path.string()));
    int pumps = 0;
    EXPECT_TRUE(s.read({}, [&] { ++pumps; }));
    // The pump runs once per line, here two, and an empty log function is accepted.
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(s.image()[0x10], 0x42);
    EXPECT_EQ(s.executionAddress(), 0x4400u);
    std::filesystem::remove_all(dir);
}
