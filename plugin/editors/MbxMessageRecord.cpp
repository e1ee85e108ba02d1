/*
 * Captions the header words of a message and resizes its data so that the size word, the word
 * count and the entries stay in step.
 */
#include "plugin/editors/MbxMessageRecord.h"

#include <algorithm>

namespace kiv {

std::string MbxHeaderCaption(int word) {
    static const char* const kCaptions[] = {"Message ID",  "Message information", "Command",
                                            "Data size",   "Frame count",         "Frame number",
                                            "Offset high", "Offset low"};
    if (word >= 0 && word < mbxword::ExtendedWord1)
        return kCaptions[word];
    if (word >= mbxword::ExtendedWord1 && word < mbxword::Count)
        return "Extended Word " + std::to_string(word - mbxword::ExtendedWord1 + 1);
    return {};
}

void MbxMessageRecord::Resize(int dataSize) {
    dataSize = std::clamp(dataSize, 0, kMbxMaxDataSize);
    Header[mbxword::DataSize] = static_cast<uint16_t>(dataSize);
    WordCount = static_cast<int16_t>(MbxWordCount(dataSize));
    // One slot more than the data size: 5 bytes give WordCount 3 and 6 entries, the third word
    // taking its filler from index 5.
    Entries.resize(static_cast<size_t>(dataSize) + 1, 0);
}

} // namespace kiv
