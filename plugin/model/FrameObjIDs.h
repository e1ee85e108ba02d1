#pragma once
// The catalogue of frame-object kinds: names, numbers, sizes and the encoding of values into
// frame bytes, the byte-swap modes of data objects, and the byte-packing and IP-address helpers
// of mailbox data entries.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plugin/model/TextLookup.h"

namespace kiv {

namespace kind {
constexpr int32_t Checksum = 3;
constexpr int32_t Byte = 16;
constexpr int32_t Word = 17;
constexpr int32_t DWord = 18;
constexpr int32_t ByteInterval = 19;
constexpr int32_t WordInterval = 20;
constexpr int32_t DWordInterval = 21;
constexpr int32_t Data = 32;
constexpr int32_t VariableDataObject = 33;
constexpr int32_t RuntimeModifyable = 48;
constexpr int32_t First = 3;
constexpr int32_t Last = 48;
} // namespace kind

// One row of the catalogue.
struct FrameObjectKind {
    int16_t listPosition;
    int32_t id;
    const char* name;
    int32_t baseKind;
    int32_t valueEntries;
    const char* optSection;
    int32_t nameText; // language text of the name; 0 when the name is shown as is
    int32_t wordSize;
};

// The ten kinds in list order.
const std::array<FrameObjectKind, 10>& frameObjectKinds();
// The catalogue row of a kind number, or null for a number that is no kind.
const FrameObjectKind* FindKind(int32_t id);

// The bytes of one data object of a frame.
struct FrameDataRecord {
    int16_t id = 0;     // position of the data object in the frame's value list
    int16_t length = 0; // bytes used, 0 to 512
    std::array<uint8_t, 512> data{};
};

std::string KindName(int32_t id);
int32_t KindID(const std::string& name);
std::string KindNameByIndex(int16_t listPosition);
int32_t BaseKind(int32_t id);
int32_t KindValueCount(int32_t id);
bool IsKindName(const std::string& text);
bool IsPlainKindName(const std::string& text);
int32_t KindWordSize(const std::string& name);
std::string LocalKindName(const std::string& name, const TextLookup& language);

// Bytes of the object at `position` of a frame's value list on the wire.
int32_t KindSize(int32_t id, std::span<const FrameDataRecord> records, int16_t recordCount,
                 int16_t position, const std::vector<std::string>& values);
// The object's bytes: words and double words big-endian, data objects in their swap order.
// Type-mismatch (13) for a value that is no number, overflow (6) for one outside the kind's
// range, subscript error (9) for a position outside the value list.
std::vector<uint8_t> EncodeValue(int32_t id, std::span<const FrameDataRecord> records,
                                 int16_t recordCount, int16_t position,
                                 const std::vector<std::string>& values);

std::vector<uint8_t> SwapBytes(std::vector<uint8_t> bytes, int32_t mode);
bool ByteSwapFits(int32_t mode, int16_t length);

// Two 16-bit mailbox entries in one 32-bit number: even bytes (0 and 2) and odd bytes (1 and 3).
int16_t EvenBytesWord(int32_t number);
int16_t OddBytesWord(int32_t number);
void SetEvenBytesWord(int32_t& number, int16_t entry);
void SetOddBytesWord(int32_t& number, int16_t entry);

double IPTextToNumber(const std::string& text);
std::string IPNumberToText(double value);

} // namespace kiv
