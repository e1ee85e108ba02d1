/*
 * Checks how the objects of a frame become the bytes of a telegram, and how a long telegram is cut
 * into pieces for sending. Small helpers make the objects with their values as text, and build()
 * joins them with optional start and end characters and passes them to the builder together with
 * the link library's checksum function. Bad values must give an empty result instead of bytes. The
 * checksums need the library started, so the tests that build telegrams run in the fixture, while
 * the cutting test does without it.
 */
#include "plugin/monitors/TelegramBuilder.h"

#include <gtest/gtest.h>

#include "link/gwycom.h"
#include "plugin/model/FrameObjIDs.h"

using namespace kiv;

namespace {

using Bytes = std::vector<uint8_t>;

TelegramObject byte(const char* v) {
    return {kind::Byte, {v}, {}};
}
TelegramObject word(const char* v) {
    return {kind::Word, {v}, {}};
}
// The type is 1 for the CRC, 2 for the sum and 3 for the xor. The start is the position, counted
// from 0, of the first byte the checksum covers.
TelegramObject checksum(const char* type, const char* start) {
    return {kind::Checksum, {type, start}, {}};
}
// The second value picks the byte order: "0" leaves the bytes alone, "2" swaps pairs and "3"
// reverses groups of four.
TelegramObject data(Bytes bytes, const char* swap) {
    return {kind::Data, {"0", swap}, std::move(bytes)};
}

// The first example: read 3 registers from 0x6B of node 0x11.
std::vector<TelegramObject> readRegisters(const char* type, const char* start = "0") {
    // The values are decimal: 17 is 0x11 and 107 is 0x6B. Words go out high byte first, so the
    // body is 11 03 00 6B 00 03, six bytes.
    return {byte("17"), byte("3"), word("107"), word("3"), checksum(type, start)};
}

std::optional<Bytes> build(std::vector<TelegramObject> objects,
                           std::optional<uint8_t> startChar = std::nullopt,
                           std::optional<uint8_t> endChar = std::nullopt) {
    return BuildTelegram(TelegramFrame{std::move(objects), startChar, endChar},
                         &GWYCOM_CalculateChecksum);
}

// The link library's checksums need the library started (its CRC table).
class TelegramBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { GWYCOM_Init(nullptr, 0); }
    void TearDown() override { GWYCOM_Close(); }
};

TEST_F(TelegramBuilderTest, BuildsTheTelegramOfAFrame) {
    const Bytes body = {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03};
    // Puts together what is expected: the start character if there is one, the six body bytes,
    // then the checksum and end character as the tail.
    auto with = [&body](Bytes tail, std::optional<uint8_t> first = std::nullopt) {
        Bytes out = first ? Bytes{*first} : Bytes{};
        out.insert(out.end(), body.begin(), body.end());
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    // The checksum over start char + body from position 1 equals the one over the body alone.
    const Bytes crcFromBody = {0x76, 0x87};
    struct Case {
        const char* what;
        std::optional<Bytes> got;
        Bytes want;
    };
    // The xor case can be followed by hand: 11 ^ 03 ^ 6B ^ 03 is 7A, and a start character inside
    // the range adds ^ 3A. The decimal 305419896 is 0x12345678.
    const Case cases[] = {
        {"CRC", build(readRegisters("1")), with({0x76, 0x87})},
        {"sum", build(readRegisters("2")), with({0x07, 0x0E})},
        {"xor", build(readRegisters("3")), with({0x7A})},
        {"start character outside the range", build(readRegisters("1", "1"), uint8_t{0x3A}),
         with(crcFromBody, 0x3A)},
        {"start character inside the range", build(readRegisters("3", "0"), uint8_t{0x3A}),
         with({0x7A ^ 0x3A}, 0x3A)},
        {"start at the body's end: no checksum, end character follows",
         build(readRegisters("1", "6"), std::nullopt, uint8_t{0x0D}), with({0x0D})},
        {"start past the body: no checksum",
         build(readRegisters("1", "9"), std::nullopt, uint8_t{0x0D}), with({0x0D})},
        // Positions count the start character, but the bound stays the number of body bytes.
        {"start at the body's length with a start character: no checksum",
         build(readRegisters("3", "6"), uint8_t{0x3A}), with({}, 0x3A)},
        {"objects after the checksum are not sent",
         build({byte("17"), byte("3"), word("107"), word("3"), checksum("1", "0"), byte("99")}),
         with({0x76, 0x87})},
        {"no checksum: the last byte ends the body", build({byte("1"), byte("2")}), {1, 2}},
        {"DWord and Word limits",
         build({{kind::DWord, {"305419896"}, {}}, word("65535")}),
         {0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF}},
        {"swap 2 keeps a last odd byte", build({data({1, 2, 3}, "2")}), {2, 1, 3}},
        {"swap 3 reverses groups of four",
         build({data({1, 2, 3, 4, 5, 6}, "3")}),
         {4, 3, 2, 1, 6, 5}},
        {"an empty data object adds nothing", build({data({}, "0"), byte("5")}), {5}},
        // Objects with more values than their kind's count never shift the values after them.
        {"each object its own values",
         build({{kind::ByteInterval, {"7", "100", "200"}, {}},
                {kind::RuntimeModifyable, {"8", "1"}, {}},
                data({9, 10}, "0"),
                byte("11")}),
         {7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        // This has to be fatal, because the next line dereferences the result.
        ASSERT_TRUE(c.got.has_value()) << c.what;
        EXPECT_EQ(*c.got, c.want) << c.what;
    }
}

TEST_F(TelegramBuilderTest, RefusesBadValues) {
    struct Case {
        const char* what;
        std::vector<TelegramObject> objects;
    };
    // The limits are the first values past what fits, or beyond: 256 for a byte, 70000 for a word
    // that ends at 65535. A checksum needs at least one body byte before it, and an empty data
    // object gives none.
    const Case cases[] = {
        {"byte 256", {byte("256")}},
        {"word 70000", {word("70000")}},
        {"no number", {byte("x")}},
        {"checksum start below 0", readRegisters("1", "-1")},
        {"checksum first", {checksum("1", "0"), byte("1")}},
        {"only empty data before the checksum", {data({}, "0"), checksum("1", "0")}},
        {"nothing at all", {}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(build(c.objects).has_value()) << c.what;
    }
}

TEST(TelegramBuilder, PiecesOfAtMost255) {
    struct Case {
        size_t size;
        std::vector<size_t> pieces;
    };
    // 510 is the edge case: two full pieces and no empty third one. 600 leaves 600 - 2 * 255 = 90
    // for the last.
    const Case cases[] = {
        {1, {1}}, {255, {255}}, {300, {255, 45}}, {510, {255, 255}}, {600, {255, 255, 90}}};
    for (const Case& c : cases) {
        Bytes telegram(c.size);
        for (size_t i = 0; i < c.size; ++i) {
            // The values repeat every 256 bytes but the pieces are 255 long, so the second piece
            // starts with 0xFF and not 0x00, and pieces joined in the wrong order would show.
            telegram[i] = static_cast<uint8_t>(i);
        }
        std::vector<size_t> sizes;
        Bytes joined;
        for (const Bytes& p : TelegramPieces(telegram)) {
            sizes.push_back(p.size());
            joined.insert(joined.end(), p.begin(), p.end());
        }
        EXPECT_EQ(sizes, c.pieces) << c.size;
        EXPECT_EQ(joined, telegram) << c.size;
    }
}

} // namespace
