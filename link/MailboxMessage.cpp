/*
 * Assembles the messages of a download exchange in one reused buffer and adds the CRC when a
 * telegram is made. build takes a step from 0 to 5, and each call of step 4 advances the block
 * number and address, so blocks have to be passed in image order. Message numbers come from one
 * counter shared by all builders.
 */
#include "MailboxMessage.h"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace gwycom {

namespace {

std::atomic<uint16_t> g_messageNumber{0};

void putWord(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void putLong(uint8_t* p, uint32_t v) {
    putWord(p, static_cast<uint16_t>(v >> 16));
    putWord(p + 2, static_cast<uint16_t>(v));
}

uint16_t getWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

} // namespace

MailboxHeader MailboxHeader::parse(const uint8_t* b) {
    MailboxHeader h;
    h.messageNumber = getWord(b);
    h.information = getWord(b + 2);
    h.command = getWord(b + 4);
    h.dataSize = getWord(b + 6);
    h.frameCount = getWord(b + 8);
    h.frameNumber = getWord(b + 10);
    h.offsetHigh = getWord(b + 12);
    h.offsetLow = getWord(b + 14);
    return h;
}

std::vector<uint8_t> MailboxMessage::telegram(const FirmwareLink& link) const {
    std::vector<uint8_t> t(bytes.begin(), bytes.end());
    const uint16_t crc = link.crc(bytes.data(), bytes.size());
    t.push_back(static_cast<uint8_t>(crc));
    t.push_back(static_cast<uint8_t>(crc >> 8));
    return t;
}

uint16_t nextMailboxMessageNumber() {
    // Returns the number before the increment; after 65535 the counter wraps to 0.
    return g_messageNumber.fetch_add(1);
}

std::string updatedText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The process's locale gives the short date and long time formats of the user.
    const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
    char buf[128];
    const size_t n =
        std::strftime(buf, sizeof buf, midnight ? "Updated: %x" : "Updated: %x %X", &local);
    return std::string(buf, std::min<size_t>(n, 29));
}

// The address starts one block low because step 4 adds 256 before using it; with start 0 it wraps
// to 0xFFFFFF00 and the first block is back at 0.
MailboxMessageBuilder::MailboxMessageBuilder(const Area& area)
    : area_(area), blockAddress_(area.start - 256) {}

bool MailboxMessageBuilder::build(int step, const uint8_t* block) {
    struct StepWords {
        uint16_t information, command, dataSize;
    };
    static constexpr StepWords steps[] = {{0x4006, 1, 0}, {0x4006, 2, 0},   {0x4006, 3, 0},
                                          {0x4004, 1, 8}, {0x4004, 2, 256}, {0x4004, 3, 2}};
    if (step < 0 || step > 5)
        return false;
    // Clearing first keeps the data of an earlier block out of the next, shorter message.
    message_.bytes.fill(0);
    uint8_t* m = message_.bytes.data();
    putWord(m, nextMailboxMessageNumber());
    putWord(m + 2, steps[step].information);
    putWord(m + 4, steps[step].command);
    putWord(m + 6, steps[step].dataSize);
    putWord(m + 8, 1);
    putWord(m + 10, 1);
    uint8_t* data = m + MailboxHeaderSize;
    bool sent = true;
    if (step == 4) {
        ++blockNumber_;
        blockAddress_ += 256;
        putWord(m + 8, area_.frameCount);
        putWord(m + 10, blockNumber_);
        putLong(m + 12, blockAddress_);
        std::copy(block, block + MailboxDataSize, data);
        const bool allErased =
            std::all_of(block, block + MailboxDataSize, [](uint8_t b) { return b == 0xFF; });
        // A block of nothing but 0xFF is reported as not to be sent, except at number frameCount -
        // 1. Number and address have moved on either way, so the next block keeps its place: with
        // start 0x1000 the third call yields 3 and 0x1200.
        sent = !allErased || blockNumber_ == area_.frameCount - 1;
    } else if (step == 5) {
        putWord(data, area_.programCrc);
        putLong(data + 2, area_.start + 1);
        putLong(data + 6, area_.crcTop);
        const std::string text = updated.empty() ? updatedText() : updated.substr(0, 29);
        std::copy(text.begin(), text.end(), data + 10);
    }
    return sent;
}

} // namespace gwycom
