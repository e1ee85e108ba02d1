#pragma once
// Pieces of the mailbox file format shared by the message set and its custom-field table.
#include <cstdint>
#include <utility>

#include "platform/AutomationError.h"

namespace kiv {

// Error number of a mailbox file that cannot be read as one (the run-time "invalid file format").
constexpr int32_t kErrMbxCorrupt = qel::rterr::InvalidFileFormat;

// The file's marker: -2 is written; -1 and 0 are older forms; a positive marker is the message
// count of the oldest form.
constexpr int32_t kMbxMarkerCurrent = -2;

// One data word of a message carries two entries. Byte for byte in the file: low byte of the
// first entry, low byte of the second, high byte of the first, high byte of the second.
int32_t MbxPackDataWord(int16_t first, int16_t second);
std::pair<int16_t, int16_t> MbxUnpackDataWord(int32_t word);
// The oldest form swaps the two entries of a word whose value is 0 or more.
std::pair<int16_t, int16_t> MbxUnpackOldestDataWord(int32_t word);
// The single entry of the last word of an odd Data size in the oldest form.
int16_t MbxUnpackOldestLastEntry(int32_t word);

} // namespace kiv
