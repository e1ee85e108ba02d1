/*
 * Holds the fixed catalogue of frame-object kinds and turns configured values into the bytes of a
 * frame. Lookups by number or name scan the catalogue, and EncodeValue sizes its buffer with
 * KindSize before filling it according to the base kind. Data objects take their bytes from
 * separate records matched by position, while the other values come from the frame's value list.
 * The remaining helpers pack 16-bit entries and IP addresses into numbers. Nothing here keeps
 * changing state.
 */
#include "plugin/model/FrameObjIDs.h"

#include <algorithm>
#include <cmath>

#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {
constexpr const char* kIdsSource = "FrameObjIDs";

// Rows must stay sorted by list position without gaps, because KindNameByIndex uses that position
// minus one as the array index. The base kind column repeats what BaseKind decides in code, so a
// change to one needs the same change in the other.
const std::array<FrameObjectKind, 10> kKinds = {{
    {1, 3, "Checksum", 3, 2, "[ChecksumObject]", 0, 2},
    {2, 32, "Data", 32, 2, "[DataObject]", 0, 2},
    {3, 16, "Byte", 16, 1, "[GeneralObject1Byte]", 1184, 2},
    {4, 17, "Word", 17, 1, "[GeneralObject2Bytes]", 1185, 2},
    {5, 18, "DWord", 18, 1, "[GeneralObject4Bytes]", 1186, 4},
    {6, 19, "ByteInterval", 16, 2, "[IntervalObject1Byte]", 1187, 2},
    {7, 20, "WordInterval", 17, 2, "[IntervalObject2Bytes]", 1188, 2},
    {8, 21, "DWordInterval", 18, 2, "[IntervalObject4Bytes]", 1189, 4},
    {9, 48, "RuntimeModifyable", 16, 3, "[RuntimeModifyable]", 0, 2},
    {10, 33, "VariableDataObject", 33, 2, "[VariableDataObject]", 0, 2},
}};

const FrameObjectKind* byName(const std::string& name) {
    for (const auto& k : kKinds) {
        if (name == k.name) {
            return &k;
        }
    }
    return nullptr;
}

const FrameDataRecord* findRecord(std::span<const FrameDataRecord> records, int16_t count,
                                  int16_t position) {
    // A negative count is treated as zero, and a count larger than the span is cut to the span, so
    // the loop stays inside the records.
    const size_t n = std::min(records.size(), static_cast<size_t>(std::max<int16_t>(count, 0)));
    for (size_t i = 0; i < n; ++i) {
        if (records[i].id == position) {
            return &records[i];
        }
    }
    return nullptr;
}

// The record's length, kept within its data so a bad record cannot read past it.
size_t usedLength(const FrameDataRecord& r) {
    return static_cast<size_t>(std::clamp<int>(r.length, 0, static_cast<int>(r.data.size())));
}

const std::string& entryAt(const std::vector<std::string>& values, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= values.size()) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kIdsSource,
                                   "Subscript out of range: value " + std::to_string(index));
    }
    return values[static_cast<size_t>(index)];
}
} // namespace

const std::array<FrameObjectKind, 10>& frameObjectKinds() {
    return kKinds;
}

const FrameObjectKind* FindKind(int32_t id) {
    for (const auto& k : kKinds) {
        if (k.id == id) {
            return &k;
        }
    }
    return nullptr;
}

std::string KindName(int32_t id) {
    const auto* k = FindKind(id);
    return k ? k->name : "";
}

int32_t KindID(const std::string& name) {
    const auto* k = byName(name);
    return k ? k->id : 0;
}

std::string KindNameByIndex(int16_t listPosition) {
    if (listPosition < 1 || listPosition > static_cast<int16_t>(kKinds.size())) {
        return "";
    }
    return kKinds[static_cast<size_t>(listPosition - 1)].name;
}

// Intervals and runtime-modifyable objects occupy the same bytes as their plain kind, so sizing
// and encoding need only handle base kinds. Other numbers, including unknown ones, come back
// unchanged.
int32_t BaseKind(int32_t id) {
    switch (id) {
    case kind::ByteInterval:
    case kind::RuntimeModifyable:
        return kind::Byte;
    case kind::WordInterval:
        return kind::Word;
    case kind::DWordInterval:
        return kind::DWord;
    default:
        return id;
    }
}

int32_t KindValueCount(int32_t id) {
    const auto* k = FindKind(id);
    return k ? k->valueEntries : 0;
}

bool IsKindName(const std::string& text) {
    return byName(text) != nullptr;
}

bool IsPlainKindName(const std::string& text) {
    return text == "Byte" || text == "Word" || text == "DWord";
}

// An unknown name also gives 2.
int32_t KindWordSize(const std::string& name) {
    return name == "DWord" || name == "DWordInterval" ? 4 : 2;
}

std::string LocalKindName(const std::string& name, const TextLookup& language) {
    const auto* k = byName(name);
    // Unknown names and kinds without a language text are returned as they came in.
    if (k == nullptr || k->nameText == 0) {
        return name;
    }
    return lookupText(language, k->nameText);
}

int32_t KindSize(int32_t id, std::span<const FrameDataRecord> records, int16_t recordCount,
                 int16_t position, const std::vector<std::string>&) {
    switch (BaseKind(id)) {
    case kind::Checksum:
    case kind::Word:
        return 2;
    case kind::DWord:
        return 4;
    case kind::Data:
    case kind::VariableDataObject: {
        const auto* r = findRecord(records, recordCount, position);
        // A data object without a record counts as one byte, which EncodeValue then leaves at
        // zero.
        return r ? static_cast<int32_t>(usedLength(*r)) : 1;
    }
    default:
        return 1;
    }
}

std::vector<uint8_t> EncodeValue(int32_t id, std::span<const FrameDataRecord> records,
                                 int16_t recordCount, int16_t position,
                                 const std::vector<std::string>& values) {
    // The buffer starts zeroed at the object's size. Kinds without a case below keep it that way,
    // so a checksum yields two zero bytes as a placeholder.
    std::vector<uint8_t> out(
        static_cast<size_t>(KindSize(id, records, recordCount, position, values)), 0);
    switch (BaseKind(id)) {
    case kind::Byte:
        out[0] = qel::ToByte(qel::ParseDecimal(entryAt(values, position)));
        break;
    case kind::Word: {
        // Going back to unsigned keeps the sign out of the shift. The value 4660 (0x1234) gives
        // the bytes 0x12, 0x34.
        const auto w = static_cast<uint16_t>(
            qel::UnsignedToInteger(qel::ParseDecimal(entryAt(values, position))));
        out[0] = static_cast<uint8_t>(w >> 8);
        out[1] = static_cast<uint8_t>(w & 0xFF);
        break;
    }
    case kind::DWord: {
        const auto d = static_cast<uint32_t>(
            qel::UnsignedToLong(qel::ParseDecimal(entryAt(values, position))));
        for (int i = 0; i < 4; ++i) {
            // The shift runs 24, 16, 8, 0, which puts the most significant byte first.
            out[static_cast<size_t>(i)] = static_cast<uint8_t>(d >> (24 - 8 * i));
        }
        break;
    }
    case kind::Data:
    case kind::VariableDataObject: {
        const auto* r = findRecord(records, recordCount, position);
        if (r != nullptr) {
            // A data object uses two neighbouring value entries: the one at position identifies
            // its record, and the next one holds the swap mode. The mode is read only when a
            // record exists.
            const double mode = qel::ParseDecimal(entryAt(values, position + 1));
            std::vector<uint8_t> bytes(r->data.begin(),
                                       r->data.begin() + static_cast<long>(usedLength(*r)));
            out = SwapBytes(std::move(bytes), qel::ToInt32(mode));
        }
        break;
    }
    default:
        break;
    }
    return out;
}

// Modes up to 1 leave the order alone, higher modes swap the bytes of each pair, and mode 3 then
// also swaps the pairs of each group of four. The bytes 1 2 3 4 become 2 1 4 3 in mode 2 and 4 3 2
// 1 in mode 3.
std::vector<uint8_t> SwapBytes(std::vector<uint8_t> bytes, int32_t mode) {
    if (mode <= 1) {
        return bytes;
    }
    // The bound leaves an odd last byte in place; ByteSwapFits tells beforehand whether a length
    // divides evenly.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::swap(bytes[i], bytes[i + 1]);
    }
    if (mode == 3) {
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
            std::swap(bytes[i], bytes[i + 2]);
            std::swap(bytes[i + 1], bytes[i + 3]);
        }
    }
    return bytes;
}

// A length of 6 fits mode 2 but not mode 3. Other modes accept any length.
bool ByteSwapFits(int32_t mode, int16_t length) {
    if (mode == 2) {
        return length % 2 == 0;
    }
    if (mode == 3) {
        return length % 4 == 0;
    }
    return true;
}

// For 0x44332211 the even bytes are 0x11 and 0x33, giving 0x3311, and OddBytesWord gives 0x4422.
// Working on the unsigned copy avoids sign extension when shifting right.
int16_t EvenBytesWord(int32_t number) {
    const auto u = static_cast<uint32_t>(number);
    return static_cast<int16_t>((u & 0xFF) | ((u >> 8) & 0xFF00));
}

int16_t OddBytesWord(int32_t number) {
    const auto u = static_cast<uint32_t>(number);
    return static_cast<int16_t>(((u >> 8) & 0xFF) | ((u >> 16) & 0xFF00));
}

void SetEvenBytesWord(int32_t& number, int16_t entry) {
    const auto e = static_cast<uint16_t>(entry);
    // The mask clears bytes 0 and 2 only, so the entry stored in the odd bytes survives.
    // SetOddBytesWord uses the complementary mask, and the two entries can therefore be set in
    // either order.
    auto u = static_cast<uint32_t>(number) & 0xFF00FF00u;
    u |= static_cast<uint32_t>(e & 0xFF) | (static_cast<uint32_t>(e >> 8) << 16);
    number = static_cast<int32_t>(u);
}

void SetOddBytesWord(int32_t& number, int16_t entry) {
    const auto e = static_cast<uint16_t>(entry);
    auto u = static_cast<uint32_t>(number) & 0x00FF00FFu;
    u |= (static_cast<uint32_t>(e & 0xFF) << 8) | (static_cast<uint32_t>(e >> 8) << 24);
    number = static_cast<int32_t>(u);
}

double IPTextToNumber(const std::string& text) {
    const auto parts = splitText(text, '.');
    if (parts.size() != 4) {
        return 0;
    }
    double sum = 0;
    for (const auto& p : parts) {
        const auto v = qel::TryParseDecimal(p);
        double b = 0;
        if (v && *v >= 0 && *v <= 255 && *v == std::trunc(*v)) {
            b = *v;
        }
        sum = sum * 256 + b;
    }
    return sum;
}

// Reverses IPTextToNumber by taking the four bytes from the top down.
std::string IPNumberToText(double value) {
    const auto u = static_cast<uint32_t>(qel::UnsignedToLong(value));
    return std::to_string(u >> 24) + "." + std::to_string((u >> 16) & 0xFF) + "." +
           std::to_string((u >> 8) & 0xFF) + "." + std::to_string(u & 0xFF);
}

} // namespace kiv
