#pragma once
// The telegram a node monitor sends for one query frame: the start character, the bytes of the
// frame objects before the first checksum object, that checksum and the end character. Pure: the
// checksum algorithm is handed in (the link library's).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kiv {

// One frame object with the texts of its own values (grouped by the object, so that an object
// with more or fewer values than its kind counts never shifts the values of the objects after it).
struct TelegramObject {
    int32_t kind = 0;
    std::vector<std::string> values;
    std::vector<uint8_t> data; // data objects: their valid bytes, before the swap
};

struct TelegramFrame {
    std::vector<TelegramObject> objects;
    std::optional<uint8_t> startCharacter;
    std::optional<uint8_t> endCharacter;
};

// The checksum over first..last (both included) of a checksum type; size receives its byte count.
using ChecksumFunction =
    std::function<uint32_t(const uint8_t* first, const uint8_t* last, uint8_t type, uint8_t* size)>;

// The telegram, or none when a value is no number or does not fit its kind, a checksum starts
// below 0, or nothing comes before the first checksum object.
std::optional<std::vector<uint8_t>> BuildTelegram(const TelegramFrame& frame,
                                                  const ChecksumFunction& checksum);

// The pieces a telegram goes out in: 255 bytes each, the rest last.
std::vector<std::vector<uint8_t>> TelegramPieces(const std::vector<uint8_t>& telegram);

} // namespace kiv
