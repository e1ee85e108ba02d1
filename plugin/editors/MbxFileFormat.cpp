/*
 * Interleaves two 16-bit entries bytewise in one 32-bit word and takes them apart again. The sign
 * tested for the oldest form is the top bit of the second entry's high byte.
 */
#include "plugin/editors/MbxFileFormat.h"

#include "plugin/model/FrameObjIDs.h"

namespace kiv {

int32_t MbxPackDataWord(int16_t first, int16_t second) {
    int32_t word = 0;
    SetEvenBytesWord(word, first);
    SetOddBytesWord(word, second);
    return word;
}

std::pair<int16_t, int16_t> MbxUnpackDataWord(int32_t word) {
    return {EvenBytesWord(word), OddBytesWord(word)};
}

std::pair<int16_t, int16_t> MbxUnpackOldestDataWord(int32_t word) {
    if (word < 0)
        return MbxUnpackDataWord(word);
    return {OddBytesWord(word), EvenBytesWord(word)};
}

int16_t MbxUnpackOldestLastEntry(int32_t word) {
    return word < 0 ? OddBytesWord(word) : EvenBytesWord(word);
}

} // namespace kiv
