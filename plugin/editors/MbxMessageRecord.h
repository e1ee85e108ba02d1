#pragma once
// One mailbox message of a configuration: 16 header words and one entry per data byte. A plain
// value type; the configuration image keeps it as a 288-byte record, the mailbox file as a block.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

// Positions of the header words.
namespace mbxword {
constexpr int MessageId = 0;
constexpr int MessageInformation = 1;
constexpr int Command = 2;
constexpr int DataSize = 3;
constexpr int FrameCount = 4;
constexpr int FrameNumber = 5;
constexpr int OffsetHigh = 6;
constexpr int OffsetLow = 7;
constexpr int ExtendedWord1 = 8; // up to ExtendedWord1 + 7
constexpr int Count = 16;
} // namespace mbxword

// Largest "Data size" of a message: the data area of an image record.
constexpr int kMbxMaxDataSize = 256;
// Message slots of a configuration, and so the most messages a mailbox file may hold.
constexpr int kMbxMaxMessages = 14;

// Data entry codes other than plain bytes (0 to 255) and custom-field codes (-20 and below).
namespace mbxref {
constexpr int16_t InAreaLength = -1;
constexpr int16_t OutAreaLength = -2;
constexpr int16_t IOSizeIn = -3;
constexpr int16_t IOSizeOut = -4;
} // namespace mbxref

// Caption of header word i as the user sees it ("Message ID", ..., "Extended Word 8").
std::string MbxHeaderCaption(int word);

struct MbxMessageRecord {
    std::string Name;        // name of the message's enable property
    std::string Description; // description of that property
    std::string Category;    // property category
    bool AllowUserEnable = false;
    std::array<uint16_t, mbxword::Count> Header{};
    // The record is not part of the configuration (no Mailbox element uses its slot).
    bool Removed = false;
    int16_t WordCount = 0;
    // One entry per data byte, indexes 0 to Data size; the last one is a filler that only the
    // final word of an odd Data size carries.
    std::vector<int16_t> Entries = std::vector<int16_t>(1, 0);

    int DataSize() const { return Header[mbxword::DataSize]; }

    // Sets "Data size" (limited to 0 to 256), WordCount and the size of Entries together,
    // keeping the entries that remain and filling new ones with 0.
    void Resize(int dataSize);

    bool operator==(const MbxMessageRecord&) const = default;
};

// A message as the user finds it in the configuration: the name it is shown by, and its record.
struct MbxNamedMessage {
    std::string Name;
    MbxMessageRecord Record;
};

// (dataSize + 1) \ 2, the number of data words of a message.
inline int MbxWordCount(int dataSize) {
    return (dataSize + 1) / 2;
}

} // namespace kiv
