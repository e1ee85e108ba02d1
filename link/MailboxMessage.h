#pragma once
// The 288-byte mailbox messages of the gateway firmware download and their builder `MBM`.
#include "FirmwareLink.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gwycom {

constexpr size_t MailboxMessageSize = 288;
constexpr size_t MailboxTelegramSize = 290;
constexpr size_t MailboxHeaderSize = 32;
constexpr size_t MailboxDataSize = 256;

// Header words, big-endian on the wire.
struct MailboxHeader {
    uint16_t messageNumber = 0;
    uint16_t information = 0;
    uint16_t command = 0;
    uint16_t dataSize = 0;
    uint16_t frameCount = 0;
    uint16_t frameNumber = 0;
    uint16_t offsetHigh = 0;
    uint16_t offsetLow = 0;

    static MailboxHeader parse(const uint8_t* bytes); // 32 bytes
};

struct MailboxMessage {
    std::array<uint8_t, MailboxMessageSize> bytes{};

    MailboxHeader header() const { return MailboxHeader::parse(bytes.data()); }
    // The 290-byte telegram: the message and the calculator's CRC over it, low byte first.
    std::vector<uint8_t> telegram(const FirmwareLink& link) const;
};

// The library-wide message number: 0 at load, one more after every message built.
uint16_t nextMailboxMessageNumber();

// "Updated: " with the local date and time, cut to 29 bytes (the time is left out at midnight).
std::string updatedText();

// Builds the message of each exchange step.
class MailboxMessageBuilder {
public:
    struct Area {
        uint32_t start = 0;      // address of the first block
        uint16_t frameCount = 0; // F
        uint16_t programCrc = 0;
        uint32_t crcTop = 0;
    };
    explicit MailboxMessageBuilder(const Area& area);

    // Builds the message of `step` (0-5). For step 4, `block` is the 256 image bytes of the next
    // block. Returns false when the message is an empty block that is not sent.
    bool build(int step, const uint8_t* block = nullptr);

    const MailboxMessage& message() const { return message_; }
    uint16_t blockNumber() const { return blockNumber_; }
    uint32_t blockAddress() const { return blockAddress_; }
    uint16_t frameCount() const { return area_.frameCount; }
    // Answer telegrams dropped for a bad CRC (they do not move the block address: the address
    // always follows the data it carries).
    unsigned badAnswers = 0;
    // Replaces the "Updated:" text of the end message (tests pin it).
    std::string updated;

private:
    Area area_;
    MailboxMessage message_;
    uint32_t blockAddress_;
    uint16_t blockNumber_ = 0;
};

} // namespace gwycom
