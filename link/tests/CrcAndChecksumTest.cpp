/*
 * Checks the CRC calculator directly, then the exported checksum function through a table of types
 * and refusals. A range is given by pointers to its first and last byte, both included, and a
 * refusal gives value 0 with size 0. Type 1 works only between GWYCOM_Init and GWYCOM_Close.
 */
#include "CrcCalculator.h"
#include "gwycom.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(Crc, CalculatorGivesTheStandardValueByteSwapped) {
    const std::string digits = "123456789";
    const auto* p = reinterpret_cast<const uint8_t*>(digits.data());
    gwycom::CrcCalculator crc;
    // The CRC-16/MODBUS check value for these digits is 0x4B37; swapped, it goes out low byte
    // first when written high byte first.
    EXPECT_EQ(crc.calculate(p, digits.size()), 0x374B);
    EXPECT_EQ(crc.calculate(p, p + digits.size() - 1), 0x374B); // last byte included
    const uint8_t poll[] = {0x00, 0x00};
    EXPECT_EQ(crc.calculate(poll, 2), 0x01B0); // poll frame 02 00 00 01 B0
}

struct ChecksumCase {
    std::vector<uint8_t> bytes;
    uint8_t type;
    uint32_t value;
    uint8_t size;
};

TEST(Checksum, TypesOneToThreeAndRefusals) {
    GWYCOM_Init(nullptr, 0);
    // For type 2, 01 + 02 = 03, negated 0xFD, with one nibble per byte gives 0x0F0D.
    const std::vector<ChecksumCase> cases = {
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 1, 0x374B, 2},
        {{0x01, 0x02}, 2, 0x0F0D, 2},
        {{0x00}, 2, 0x0000, 2},
        {{0xFF, 0x01}, 2, 0x0000, 2}, // the sum wraps
        {{0x01, 0x02, 0x04}, 3, 0x07, 1},
        {{0x01, 0x02}, 4, 0, 0},
        {{0x01, 0x02}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a size of 0 must have been written by the call.
        uint8_t size = 99;
        EXPECT_EQ(GWYCOM_CalculateChecksum(c.bytes.data(), &c.bytes.back(), c.type, &size), c.value)
            << "type " << int(c.type);
        EXPECT_EQ(size, c.size) << "type " << int(c.type);
    }
    // A range whose end lies before its start is refused, never walked.
    const uint8_t two[] = {1, 2};
    uint8_t size = 99;
    EXPECT_EQ(GWYCOM_CalculateChecksum(two + 1, two, 3, &size), 0u);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GWYCOM_CalculateChecksum(nullptr, nullptr, 1, &size), 0u);
    GWYCOM_Close();
    // Type 1 needs the library's calculator: none before GWYCOM_Init.
    size = 99;
    EXPECT_EQ(GWYCOM_CalculateChecksum(two, two + 1, 1, &size), 0u);
    EXPECT_EQ(size, 0);
}

} // namespace
