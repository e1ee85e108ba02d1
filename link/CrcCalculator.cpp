#include "CrcCalculator.h"

namespace gwycom {

CrcCalculator::CrcCalculator() {
    // Both tables follow from the reflected polynomial 0xA001: the "high" register holds the
    // standard CRC's low byte, the "low" register its high byte.
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(crc >> 1);
        hi_[i] = static_cast<uint8_t>(crc & 0xFF);
        lo_[i] = static_cast<uint8_t>(crc >> 8);
    }
}

uint16_t CrcCalculator::calculate(const uint8_t* data, size_t size) const {
    uint8_t hi = 0xFF;
    uint8_t lo = 0xFF;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t index = hi ^ data[i];
        hi = hi_[index] ^ lo;
        lo = lo_[index];
    }
    return static_cast<uint16_t>(hi << 8 | lo);
}

uint16_t CrcCalculator::calculate(const uint8_t* first, const uint8_t* last) const {
    if (!first || !last || last < first)
        return calculate(first, size_t{0});
    return calculate(first, static_cast<size_t>(last - first) + 1);
}

const CrcCalculator& CrcCalculator::tables() {
    static const CrcCalculator shared;
    return shared;
}

} // namespace gwycom
