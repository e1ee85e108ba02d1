/*
 * Turns the objects of one frame into the bytes of a telegram and cuts a finished telegram into
 * pieces for the link. BuildTelegram encodes the objects in order through objectBytes, takes the
 * checksum over the bytes gathered so far, and adds the checksum and the end character last.
 * Nothing is kept between calls, and a refused value gives no telegram at all rather than a
 * partial one.
 */
#include "plugin/monitors/TelegramBuilder.h"

#include <algorithm>
#include <array>

#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "plugin/model/FrameObjIDs.h"

namespace kiv {

namespace {

// The largest count that fits the uint8_t length TelegramSender passes with a piece.
constexpr size_t kPiece = 255;

std::vector<uint8_t> objectBytes(const TelegramObject& object) {
    std::array<FrameDataRecord, 1> record{};
    record[0].id = 0;
    // Bounds the copy below: of 600 data bytes the first 512 are taken.
    record[0].length = static_cast<int16_t>(std::min<size_t>(object.data.size(), 512));
    std::copy_n(object.data.begin(), record[0].length, record[0].data.begin());
    return EncodeValue(object.kind, record, 1, 0, object.values);
}

} // namespace

std::optional<std::vector<uint8_t>> BuildTelegram(const TelegramFrame& frame,
                                                  const ChecksumFunction& checksum) {
    std::vector<uint8_t> head;
    if (frame.startCharacter) {
        head.push_back(*frame.startCharacter);
    }
    const size_t bodyStart = head.size();
    std::vector<uint8_t> sum;
    try {
        for (const TelegramObject& object : frame.objects) {
            if (object.kind != kind::Checksum) {
                const std::vector<uint8_t> bytes = objectBytes(object);
                head.insert(head.end(), bytes.begin(), bytes.end());
                continue;
            }
            if (object.values.size() < 2) {
                return std::nullopt;
            }
            const uint8_t type = qel::ToByte(qel::ParseDecimal(object.values[0]));
            const int16_t start = qel::ToInt16(qel::ParseDecimal(object.values[1]));
            if (start < 0) {
                // A range starting before the telegram would cover bytes that are not in it.
                return std::nullopt;
            }
            const size_t body = head.size() - bodyStart;
            if (static_cast<size_t>(start) < body && checksum) {
                uint8_t size = 0;
                const uint32_t value =
                    checksum(&head[static_cast<size_t>(start)], &head.back(), type, &size);
                // High byte first: value 0x1234 with size 2 appends 0x12, then 0x34. A size
                // outside 1 to 4 starts the loop at -1, so no checksum bytes are added.
                for (int i = size >= 1 && size <= 4 ? size - 1 : -1; i >= 0; --i) {
                    sum.push_back(static_cast<uint8_t>(value >> (8 * i)));
                }
            }
            break; // objects after the checksum are not sent
        }
    } catch (const qel::AutomationError&) {
        return std::nullopt;
    }
    // A start character alone does not count as content.
    if (head.size() == bodyStart) {
        return std::nullopt;
    }
    head.insert(head.end(), sum.begin(), sum.end());
    if (frame.endCharacter) {
        head.push_back(*frame.endCharacter);
    }
    return head;
}

std::vector<std::vector<uint8_t>> TelegramPieces(const std::vector<uint8_t>& telegram) {
    std::vector<std::vector<uint8_t>> pieces;
    // 600 bytes give pieces of 255, 255 and 90. An empty telegram gives no pieces, so a caller
    // that takes the last piece must rule that out first.
    for (size_t at = 0; at < telegram.size(); at += kPiece) {
        const size_t n = std::min(kPiece, telegram.size() - at);
        pieces.emplace_back(telegram.begin() + static_cast<long>(at),
                            telegram.begin() + static_cast<long>(at + n));
    }
    return pieces;
}

} // namespace kiv
