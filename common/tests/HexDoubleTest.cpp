/*
 * Checks conversions that carry unsigned values in doubles, which hold whole numbers up to 2 to
 * the power of 53 exactly. One group maps them to signed 16-bit and 32-bit integers with the same
 * bits and back, another to and from hex text, and the rest split, parse and format numbers.
 * Failures come in two forms, an error number or a special result such as -1 or an empty text, and
 * the tables fix which one applies.
 */
#include "common/HexDouble.h"
#include "platform/AutomationError.h"
#include "testing/TestErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qel;
using qel::test::errorNumberOf;

TEST(HexDouble, UnsignedToInteger) {
    struct Case {
        double in;
        int16_t out;
    } cases[] = {{0, 0},   {32767, 32767}, {32768, -32768}, {65535, -1},
                 {2.5, 2}, {3.5, 4},       {65534.5, -2},   {32766.6, 32767}};
    for (const auto& c : cases)
        EXPECT_EQ(UnsignedToInteger(c.in), c.out) << c.in;
    // The range applies before rounding, since -0.1 is rejected although it would round to 0. NaN
    // is in the list because it compares false with both bounds.
    for (double bad : {65536.0, -1.0, -0.1, 1e20, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(errorNumberOf([&] { UnsignedToInteger(bad); }), rterr::Overflow) << bad;
}

// The same rule with 32 bits: 4294967294.5 rounds to 4294967294, and less 4294967296 that is -2.
TEST(HexDouble, UnsignedToLong) {
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {0, 0},   {2147483647, 2147483647}, {2147483648.0, INT32_MIN}, {4294967295.0, -1}, {2.5, 2},
        {3.5, 4}, {4294967294.5, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(UnsignedToLong(c.in), c.out) << c.in;
    for (double bad : {4294967296.0, -1.0, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(errorNumberOf([&] { UnsignedToLong(bad); }), rterr::Overflow) << bad;
}

TEST(HexDouble, SignedBackToUnsigned) {
    EXPECT_EQ(IntegerToUnsigned(-1), 65535);
    EXPECT_EQ(IntegerToUnsigned(-32768), 32768);
    EXPECT_EQ(IntegerToUnsigned(7), 7);
    EXPECT_EQ(LongToUnsigned(INT32_MIN), 2147483648.0);
    EXPECT_EQ(LongToUnsigned(-1), 4294967295.0);
    // 40000 passes through -25536 on its way and comes back whole.
    for (double v : {0.0, 1.0, 40000.0, 65535.0})
        EXPECT_EQ(IntegerToUnsigned(UnsignedToInteger(v)), v);
}

// The digits are not limited to 32 bits: 281474976710656 is 2 to the power of 48 and gives a 1
// with twelve zeros. Values that are not finite give an empty text instead of an error.
TEST(HexDouble, DoubleToHex) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {{0, "0"},
                 {255, "FF"},
                 {65535, "FFFF"},
                 {65536, "10000"},
                 {4294967295.0, "FFFFFFFF"},
                 {4294967296.0, "100000000"},
                 {281474976710656.0, "1000000000000"},
                 {9007199254740991.0, "1FFFFFFFFFFFFF"},
                 {std::numeric_limits<double>::quiet_NaN(), ""},
                 {std::numeric_limits<double>::infinity(), ""}};
    for (const auto& c : cases)
        EXPECT_EQ(DoubleToHex(c.in), c.out) << c.in;
}

// -1 can serve as the failure mark because hex text without a sign is never negative. A prefix, a
// blank or a sign makes the text invalid, while an empty text counts as 0.
TEST(HexDouble, HexToDouble) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {{"", 0},
                 {"0", 0},
                 {"ffff", 65535},
                 {"10000", 65536},
                 {"FFFFFFFF", 4294967295.0},
                 {"1FFFFFFFFFFFFF", 9007199254740991.0},
                 {"12G4", -1},
                 {"0x10", -1},
                 {" 1", -1},
                 {"-1", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(HexToDouble(c.in), c.out) << c.in;
    for (double v : {0.0, 1.0, 4096.0, 65535.0, 65536.0, 123456789012.0})
        EXPECT_EQ(HexToDouble(DoubleToHex(v)), v) << v;
}

TEST(HexDouble, DivAndMod) {
    EXPECT_EQ(DoubleMod(5, 65536), 5);
    EXPECT_EQ(DoubleDiv(5, 65536), 0);
    // 131073 is 2 * 65536 + 1, so Div gives the upper part 2 and Mod the lower part 1.
    EXPECT_EQ(DoubleMod(131073, 65536), 1);
    EXPECT_EQ(DoubleDiv(131073, 65536), 2);
    EXPECT_EQ(DoubleMod(65536, 65536), 0);
    EXPECT_EQ(DoubleDiv(65536, 65536), 1);
}

// What follows the first x is read as hex with the same results as HexToDouble: "0x0x10" leaves
// "0x10" and gives -1, "0x" leaves nothing and gives 0. Text without an x is decimal, with blanks
// around it and a decimal comma allowed, and raises an error when it is malformed.
TEST(HexDouble, ParseNumber) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {{"0x1F", 31}, {"X1F", 31},  {"kx1F", 31}, {"0x0x10", -1}, {"0x", 0},
                 {"12", 12},   {" 12 ", 12}, {"2.5", 2.5}, {"2,5", 2.5},   {"-3", -3}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseNumber(c.in), c.out) << c.in;
    for (const char* bad : {"", "abc", "12abc", "1.2.3", "--1"})
        EXPECT_EQ(errorNumberOf([&] { ParseNumber(bad); }), rterr::TypeMismatch) << bad;
}

TEST(HexDouble, FormatHex) {
    EXPECT_EQ(FormatHex(4, 255), "0x00FF");
    // The number of digits is exact, not a minimum: 256 is 100 in hex, and two digits keep the
    // lower "00". A negative count acts like 0.
    EXPECT_EQ(FormatHex(2, 256), "0x00");
    EXPECT_EQ(FormatHex(0, 5), "0x");
    EXPECT_EQ(FormatHex(8, 4294967295.0), "0xFFFFFFFF");
    EXPECT_EQ(FormatHex(-3, 5), "0x");
}

// The digits follow the largest value's: one or three widen to four, more than four to eight.
TEST(HexDouble, HexDigitsShown) {
    // Two digits are the one width below four that is kept: 255 is FF and stays at two, 256 is 100
    // and widens to four, 65536 is 10000 and widens to eight. Nine digits are still cut to eight,
    // and a negative maximum or NaN gives four.
    struct Case {
        double max;
        int16_t digits;
    } cases[] = {{0, 4},
                 {1, 4},
                 {15, 4},
                 {16, 2},
                 {255, 2},
                 {256, 4},
                 {4095, 4},
                 {4096, 4},
                 {65535, 4},
                 {65536, 8},
                 {0xFFFFF, 8},
                 {4294967295.0, 8},
                 {4294967296.0, 8},
                 {-1, 4},
                 {NAN, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(HexDigitsShown(c.max), c.digits) << c.max;
}
