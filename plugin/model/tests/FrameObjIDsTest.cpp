/*
 * Checks the functions that translate frame object kinds between ids, names and list positions,
 * and that turn their text values into bytes. The helpers for swapping bytes, interleaving two
 * words in one integer and converting IP address texts are covered as well. The tests share no
 * fixture and can run in any order. Most of them walk a table of cases, and the expected errors
 * are compared by number through errorNumberOf.
 */
#include "plugin/model/FrameObjIDs.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/AutomationError.h"
#include "testing/TestErrors.h"

using namespace kiv;
using qel::test::errorNumberOf;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(FrameObjIDs, NamesNumbersAndPositions) {
    // The loop runs over the kind table itself, so a newly added kind is checked without touching
    // the test: its id, name and list position must lead back to each other.
    for (const auto& k : frameObjectKinds()) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(KindName(k.id), k.name);
        EXPECT_EQ(KindID(k.name), k.id);
        EXPECT_EQ(KindNameByIndex(k.listPosition), k.name);
        EXPECT_TRUE(IsKindName(k.name));
    }
    // Unknown input is answered, not raised: an id without a kind gives the empty name, an unknown
    // name gives id 0, and positions 0 and 11 lie outside the list.
    EXPECT_EQ(KindName(4), "");
    EXPECT_EQ(KindID("word"), 0); // names are case-sensitive
    EXPECT_EQ(KindNameByIndex(0), "");
    EXPECT_EQ(KindNameByIndex(11), "");
    EXPECT_TRUE(IsPlainKindName("DWord"));
    EXPECT_FALSE(IsPlainKindName("DWordInterval"));
    EXPECT_EQ(KindWordSize("DWordInterval"), 4);
    EXPECT_EQ(KindWordSize("Word"), 2);

    struct Row {
        int32_t id, base, entries;
    };
    // A kind can be its own base. Ids 19 and 48 both reduce to 16, but carry two and three values
    // where 16 has one. The value count cannot be derived from being a base either: 3 and 16 both
    // map to themselves, with two values and one.
    for (const Row& r : {Row{19, 16, 2}, Row{48, 16, 3}, Row{20, 17, 2}, Row{21, 18, 2},
                         Row{3, 3, 2}, Row{33, 33, 2}, Row{16, 16, 1}, Row{7, 7, 0}}) {
        EXPECT_EQ(BaseKind(r.id), r.base) << r.id;
        EXPECT_EQ(KindValueCount(r.id), r.entries) << r.id;
    }
}

TEST(FrameObjIDs, LocalNamesComeFromTheLanguageTexts) {
    // The stub puts the requested number into its answer, so "T1184" proves that text 1184 was
    // asked for.
    const TextLookup texts = [](int32_t n) { return "T" + std::to_string(n); };
    EXPECT_EQ(LocalKindName("Byte", texts), "T1184");
    EXPECT_EQ(LocalKindName("DWordInterval", texts), "T1189");
    // A name without a language text comes back unchanged, whether it is a kind such as Checksum
    // or unknown such as Other.
    EXPECT_EQ(LocalKindName("Checksum", texts), "Checksum");
    EXPECT_EQ(LocalKindName("Other", texts), "Other");
}

TEST(FrameObjIDs, EncodesValuesBigEndian) {
    struct Case {
        int32_t id;
        std::string value;
        Bytes bytes;
    };
    // The high byte comes first: 258 is 1 * 256 + 2 and gives 01 02. Checksum gives two zero bytes
    // although its value text is 1234.
    const Case cases[] = {
        {kind::Word, "258", {0x01, 0x02}},
        {kind::DWord, "65536", {0x00, 0x01, 0x00, 0x00}},
        {kind::DWord, "4294967295", {0xFF, 0xFF, 0xFF, 0xFF}},
        {kind::ByteInterval, "200", {200}},
        {kind::RuntimeModifyable, "7", {7}},
        {kind::WordInterval, "65535", {0xFF, 0xFF}},
        {kind::Checksum, "1234", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(KindName(c.id) + " " + c.value);
        // Only the first text shows up in the expected bytes; the two zeros supply further entries
        // for kinds that have more than one value.
        const std::vector<std::string> values{c.value, "0", "0"};
        EXPECT_EQ(EncodeValue(c.id, {}, 0, 0, values), c.bytes);
        // KindSize must agree with the length EncodeValue really produces for the same arguments.
        EXPECT_EQ(KindSize(c.id, {}, 0, 0, values), static_cast<int32_t>(c.bytes.size()));
    }
}

TEST(FrameObjIDs, EncodingErrors) {
    const auto enc = [](int32_t id, std::string v) {
        return errorNumberOf([&] { EncodeValue(id, {}, 0, 0, {v}); });
    };
    // Each number lies just outside its kind's range. The largest DWord, 4294967295, encodes in
    // the test above, and one more overflows. -1 must be refused, not wrapped to 255.
    EXPECT_EQ(enc(kind::Byte, "256"), qel::rterr::Overflow);
    EXPECT_EQ(enc(kind::Byte, "-1"), qel::rterr::Overflow);
    EXPECT_EQ(enc(kind::Word, "65536"), qel::rterr::Overflow);
    EXPECT_EQ(enc(kind::DWord, "4294967296"), qel::rterr::Overflow);
    EXPECT_EQ(enc(kind::Word, "abc"), qel::rterr::TypeMismatch);
    // Index 3 points past the single value supplied, which is reported as a subscript error.
    EXPECT_EQ(errorNumberOf([] { EncodeValue(kind::Byte, {}, 0, 3, {"1"}); }),
              qel::rterr::SubscriptOutOfRange);
}

TEST(FrameObjIDs, DataObjectsUseTheirRecordAndSwapMode) {
    std::vector<FrameDataRecord> records(2);
    // The ids deliberately differ from the array positions: asking for 2 must find records[1] by
    // its id, with length 5.
    records[0].id = 4;
    records[0].length = 3;
    records[1].id = 2;
    records[1].length = 5;
    for (uint8_t i = 0; i < 5; ++i) {
        records[1].data[i] = static_cast<uint8_t>(i + 1);
    }
    const auto encode = [&](std::string mode, int16_t count = 2) {
        return EncodeValue(kind::Data, records, count, 2, {"x", "x", "0", mode});
    };
    EXPECT_EQ(encode("0"), (Bytes{1, 2, 3, 4, 5}));
    // Mode 2 swaps neighbours and mode 3 reverses groups of four. The fifth byte has no partner
    // and stays in place in both.
    EXPECT_EQ(encode("2"), (Bytes{2, 1, 4, 3, 5}));
    EXPECT_EQ(encode("3"), (Bytes{4, 3, 2, 1, 5}));
    EXPECT_EQ(KindSize(kind::Data, records, 2, 2, {}), 5);
    // Only the first `count` records are looked at; no record: one zero byte.
    EXPECT_EQ(encode("2", 1), (Bytes{0}));
    EXPECT_EQ(KindSize(kind::VariableDataObject, records, 2, 9, {}), 1);
    // A record whose length lies beyond its data is cut to the data.
    records[1].length = 600;
    EXPECT_EQ(encode("0").size(), 512u);
}

TEST(FrameObjIDs, ByteSwapModes) {
    const Bytes six{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(SwapBytes(six, 0), six);
    EXPECT_EQ(SwapBytes(six, 1), six);
    EXPECT_EQ(SwapBytes(six, 2), (Bytes{2, 1, 4, 3, 6, 5}));
    // After the whole group of four, the remaining pair is still swapped as in mode 2, so 5 6
    // becomes 6 5. An unknown mode such as 9 acts like mode 2.
    EXPECT_EQ(SwapBytes(six, 3), (Bytes{4, 3, 2, 1, 6, 5}));
    EXPECT_EQ(SwapBytes(six, 9), (Bytes{2, 1, 4, 3, 6, 5}));
    EXPECT_EQ(SwapBytes({7}, 3), (Bytes{7}));
    // The fit test is stricter than the swap: mode 3 wants a multiple of four and mode 2 an even
    // length, while SwapBytes also accepts other lengths.
    EXPECT_FALSE(ByteSwapFits(3, 6));
    EXPECT_TRUE(ByteSwapFits(3, 8));
    EXPECT_TRUE(ByteSwapFits(2, 6));
    EXPECT_FALSE(ByteSwapFits(2, 5));
    EXPECT_TRUE(ByteSwapFits(1, 7));
}

TEST(FrameObjIDs, MailboxEntriesInEvenAndOddBytes) {
    int32_t n = 0;
    SetEvenBytesWord(n, 0x1234);
    EXPECT_EQ(static_cast<uint32_t>(n), 0x00120034u);
    // The odd word fills bits 24 to 31 and 8 to 15, leaving the 12 and 34 of the even word alone.
    // 0xABCD is negative as a 16-bit value, so a sign extension spilling into other bytes would
    // show here.
    SetOddBytesWord(n, static_cast<int16_t>(0xABCD));
    EXPECT_EQ(static_cast<uint32_t>(n), 0xAB12CD34u);
    EXPECT_EQ(EvenBytesWord(n), 0x1234);
    EXPECT_EQ(static_cast<uint16_t>(OddBytesWord(n)), 0xABCD);
    EXPECT_EQ(OddBytesWord(0x12345678), 0x1256);
}

TEST(FrameObjIDs, IPAddressTexts) {
    // The first part is the most significant byte. Addresses are held as double because values up
    // to 4294967295 exceed a signed 32-bit integer.
    const double ip = 192.0 * 16777216 + 168.0 * 65536 + 1;
    EXPECT_EQ(IPTextToNumber("192.168.0.1"), ip);
    EXPECT_EQ(IPNumberToText(ip), "192.168.0.1");
    EXPECT_EQ(IPTextToNumber("255.255.255.255"), 4294967295.0);
    // A wrong number of parts makes the whole result 0, whereas an unusable part further down only
    // zeroes itself.
    EXPECT_EQ(IPTextToNumber("10.0.0"), 0);
    EXPECT_EQ(IPTextToNumber("10.0.0.1.5"), 0);
    EXPECT_EQ(IPTextToNumber("10.300.x.1"), 10.0 * 16777216 + 1); // bad parts count 0
    EXPECT_EQ(IPNumberToText(0), "0.0.0.0");
    EXPECT_EQ(errorNumberOf([] { IPNumberToText(4294967296.0); }), qel::rterr::Overflow);
    EXPECT_EQ(errorNumberOf([] { IPNumberToText(-1); }), qel::rterr::Overflow);
}

} // namespace
