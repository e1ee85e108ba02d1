// The mailbox messages of the gateway firmware download, byte by byte.
#include "MailboxMessage.h"

#include <gtest/gtest.h>

using gwycom::MailboxMessageBuilder;

namespace {

// Reads a 16-bit word with its high byte first: 0xBE, 0xEF gives 0xBEEF.
uint16_t word(const MailboxMessageBuilder& b, size_t at) {
    const auto& m = b.message().bytes;
    return static_cast<uint16_t>(m[at] << 8 | m[at + 1]);
}

// Each call gives a new builder, so no test inherits the block position of another.
MailboxMessageBuilder builder() {
    // Start 0x10400, eight blocks, program CRC 0xBEEF, CRC top 0x10B1E.
    return MailboxMessageBuilder({0x10400, 8, 0xBEEF, 0x10B1E});
}

} // namespace

TEST(MailboxMessage, StepMessagesCarryTheirHeaderWords) {
    // Step 4 is missing because it needs block data and has its own test. The data size is not the
    // number of bytes filled in: the end message says 2 but also carries the CRC range and the
    // text.
    const struct {
        int step;
        uint16_t information, command, dataSize;
    } steps[] = {{0, 0x4006, 1, 0},
                 {1, 0x4006, 2, 0},
                 {2, 0x4006, 3, 0},
                 {3, 0x4004, 1, 8},
                 {5, 0x4004, 3, 2}};
    auto b = builder();
    b.updated = "Updated: fixed";
    // One builder goes through all the steps, so a word left over from the step before would show,
    // such as the 8 of step 3 in step 5.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        EXPECT_TRUE(b.build(s.step));
        EXPECT_EQ(word(b, 2), s.information);
        EXPECT_EQ(word(b, 4), s.command);
        EXPECT_EQ(word(b, 6), s.dataSize);
        EXPECT_EQ(word(b, 8), 1);  // frame count
        EXPECT_EQ(word(b, 10), 1); // frame number
        EXPECT_EQ(word(b, 12), 0);
        EXPECT_EQ(word(b, 14), 0);
        // The rest of the 32-byte header stays zero; the data starts at byte 32.
        for (size_t i = 16; i < 32; ++i)
            EXPECT_EQ(b.message().bytes[i], 0) << i;
    }
}

TEST(MailboxMessage, MessageNumberCountsEveryMessageBuilt) {
    auto b = builder();
    b.build(0);
    // Only the distance between numbers is checked, not the first number itself.
    const uint16_t first = word(b, 0);
    const std::vector<uint8_t> erased(256, 0xFF);
    b.build(4, erased.data()); // an empty block counts too
    b.build(1);
    // The cast lets the expected number wrap at 16 bits as the message's word does.
    EXPECT_EQ(word(b, 0), static_cast<uint16_t>(first + 2));
}

TEST(MailboxMessage, BlocksFollowTheirDataAndEmptyOnesAreSkippedExceptTheLastButOne) {
    auto b = builder();
    std::vector<uint8_t> data(256);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> erased(256, 0xFF);
    // The builder is not told the block number: it advances on each call of step 4, also for a
    // block that it reports as not to be sent.
    for (uint16_t n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const bool empty = n >= 3 && n <= 7;
        const bool sent = b.build(4, empty ? erased.data() : data.data());
        // Of the empty blocks 3 to 7 only 7, the last but one of eight, is sent.
        EXPECT_EQ(sent, !empty || n == 7);
        EXPECT_EQ(word(b, 2), 0x4004);
        EXPECT_EQ(word(b, 4), 2);
        EXPECT_EQ(word(b, 6), 256);
        EXPECT_EQ(word(b, 8), 8);
        EXPECT_EQ(word(b, 10), n);
        // Block 7 gives 0x10A00, split into the words 0x0001 and 0x0A00.
        const uint32_t address = 0x10400 + 256u * (n - 1);
        EXPECT_EQ(word(b, 12), address >> 16);
        EXPECT_EQ(word(b, 14), address & 0xFFFF);
        EXPECT_EQ(b.message().bytes[32 + 255], empty ? 0xFF : 255);
    }
}

TEST(MailboxMessage, EndMessageCarriesCrcRangeAndUpdatedText) {
    auto b = builder();
    b.updated = "Updated: 12/31/26 23:59:58 and more text";
    ASSERT_TRUE(b.build(5));
    const auto& d = b.message().bytes;
    // The CRC, then the first and last address under it as 32-bit values: 0x00010401, one past the
    // start, and 0x00010B1E.
    const std::vector<uint8_t> head(d.begin() + 32, d.begin() + 42);
    EXPECT_EQ(head,
              (std::vector<uint8_t>{0xBE, 0xEF, 0x00, 0x01, 0x04, 0x01, 0x00, 0x01, 0x0B, 0x1E}));
    // The text is cut after 29 bytes, here behind "23:59:58 an".
    EXPECT_EQ(std::string(d.begin() + 42, d.begin() + 42 + 29), b.updated.substr(0, 29));
    for (size_t i = 42 + 29; i < d.size(); ++i)
        EXPECT_EQ(d[i], 0) << i;
    // The real text: "Updated: " and the local date, never more than 29 bytes.
    const std::string now = gwycom::updatedText();
    EXPECT_EQ(now.rfind("Updated: ", 0), 0u);
    EXPECT_LE(now.size(), 29u);
    // More than the nine characters of the prefix, so a date does follow it.
    EXPECT_GT(now.size(), 9u);
}
