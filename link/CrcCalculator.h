#pragma once
// The link's CRC: CRC-16/MODBUS computed with the pair of byte tables. The result is the standard
// value with its two bytes swapped (0x374B for "123456789"): a serial frame sends the result's
// high byte first, which puts the standard CRC's low byte first on the line.
#include <array>
#include <cstddef>
#include <cstdint>

namespace gwycom {

class CrcCalculator {
public:
    CrcCalculator();
    // Over first..last, both included.
    uint16_t calculate(const uint8_t* first, const uint8_t* last) const;
    uint16_t calculate(const uint8_t* data, size_t size) const;

    // Tables shared by everything that needs the CRC without the library's calculator object.
    static const CrcCalculator& tables();

private:
    std::array<uint8_t, 256> hi_{};
    std::array<uint8_t, 256> lo_{};
};

} // namespace gwycom
