#include "plugin/editors/MbxFileFormat.h"

namespace kiv {

namespace {

uint32_t byteAt(int32_t word, int index) {
    return (static_cast<uint32_t>(word) >> (8 * index)) & 0xFFu;
}

int16_t entryOf(int32_t word, int lowByte, int highByte) {
    return static_cast<int16_t>(byteAt(word, lowByte) | (byteAt(word, highByte) << 8));
}

} // namespace

int32_t MbxPackDataWord(int16_t first, int16_t second) {
    const auto a = static_cast<uint16_t>(first);
    const auto b = static_cast<uint16_t>(second);
    const uint32_t word = (a & 0xFFu) | (static_cast<uint32_t>(b & 0xFFu) << 8) |
                          (static_cast<uint32_t>(a >> 8) << 16) |
                          (static_cast<uint32_t>(b >> 8) << 24);
    return static_cast<int32_t>(word);
}

std::pair<int16_t, int16_t> MbxUnpackDataWord(int32_t word) {
    return {entryOf(word, 0, 2), entryOf(word, 1, 3)};
}

std::pair<int16_t, int16_t> MbxUnpackOldestDataWord(int32_t word) {
    if (word < 0)
        return MbxUnpackDataWord(word);
    return {entryOf(word, 1, 3), entryOf(word, 0, 2)};
}

int16_t MbxUnpackOldestLastEntry(int32_t word) {
    return word < 0 ? entryOf(word, 1, 3) : entryOf(word, 0, 2);
}

} // namespace kiv
