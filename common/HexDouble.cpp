/*
 * Moves unsigned values between doubles, signed integers of the same bits, and hex text. Hex is
 * built from the lowest four digits upwards by DoubleMod() and DoubleDiv(), and read from the
 * highest group down. The fixed-width and digit-count functions build on DoubleToHex(), while
 * ParseNumber() picks hex or decimal reading.
 */
#include "common/HexDouble.h"

#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "platform/HexDigit.h"

#include <cmath>

namespace qel {

namespace {

[[noreturn]] void overflow() {
    throw AutomationError(rterr::Overflow, "HexDouble", "Overflow");
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The width is a minimum: 31 at width 4 gives "001F". The loop runs at least once, so 0 still
// gives one digit.
std::string hexOf(uint32_t v, int width) {
    std::string s;
    do {
        s.insert(s.begin(), kHexDigits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

} // namespace

int32_t UnsignedToLong(double value) {
    // Written as a negated range so that NaN, which fails each comparison, also overflows.
    if (!(value >= 0.0 && value < 4294967296.0))
        overflow();
    // 4294967295 becomes -1, and 2147483648 becomes the lowest int32_t.
    return ToInt32(value > 2147483647.0 ? value - 4294967296.0 : value);
}

double LongToUnsigned(int32_t value) {
    return value < 0 ? static_cast<double>(value) + 4294967296.0 : static_cast<double>(value);
}

int16_t UnsignedToInteger(double value) {
    if (!(value >= 0.0 && value < 65536.0))
        overflow();
    return ToInt16(value > 32767.0 ? value - 65536.0 : value);
}

double IntegerToUnsigned(int16_t value) {
    return value < 0 ? static_cast<double>(value) + 65536.0 : static_cast<double>(value);
}

// 70000 by 65536 gives 1 here and 4464 from DoubleMod().
double DoubleDiv(double value, double divisor) {
    if (value >= divisor)
        return std::trunc(std::floor(value) / std::floor(divisor));
    return 0.0;
}

double DoubleMod(double value, double divisor) {
    if (value >= divisor)
        return value - DoubleDiv(value, divisor) * divisor;
    return value;
}

std::string DoubleToHex(double value) {
    // Negative values and values beyond 2^53 are not used by any caller; they give the empty
    // text rather than a wrong number or an endless loop.
    if (!std::isfinite(value) || value < 0.0 || value > 9007199254740992.0)
        return {};
    double w = std::floor(value);
    std::string t;
    while (w > 65535.0) {
        const double g = DoubleMod(w, 65536.0);
        // Lower groups keep their leading zeros, and only the top group goes without. 70000 first
        // yields "1170", then "1" in front: "11170".
        t.insert(0, hexOf(static_cast<uint32_t>(g), 4));
        w = DoubleDiv(w, 65536.0);
    }
    t.insert(0, hexOf(static_cast<uint32_t>(w), 0));
    return t.empty() ? "0" : t;
}

double HexToDouble(std::string_view text) {
    const size_t n = text.size();
    if (n == 0)
        return 0.0;
    // The first group takes the odd digits so that the rest are full fours. "11170" splits into
    // "1" and "1170", giving 1 * 65536 + 4464 = 70000.
    size_t r = n % 4;
    if (r == 0)
        r = 4;
    double sum = 0.0;
    size_t pos = 0;
    size_t group = r;
    while (pos < n) {
        uint32_t g = 0;
        for (size_t i = 0; i < group; ++i) {
            const int d = hexDigitValue(text[pos + i]);
            if (d < 0)
                return -1.0;
            g = g * 16 + static_cast<uint32_t>(d);
        }
        sum = sum * 65536.0 + g;
        pos += group;
        group = 4;
    }
    return sum;
}

// "0x1F" gives 31. Bad hex digits come back as -1 and do not raise, unlike bad decimal text.
double ParseNumber(std::string_view text) {
    const size_t x = text.find_first_of("xX");
    if (x != std::string_view::npos)
        return HexToDouble(text.substr(x + 1));
    return ParseDecimal(text);
}

std::string FormatHex(int16_t digits, double value) {
    if (digits <= 0)
        return "0x";
    const size_t d = static_cast<size_t>(digits);
    // Padding by the full width guarantees enough characters for the cut below. Higher digits are
    // dropped, so 511 at 2 digits gives "0xFF", and a value DoubleToHex() refuses shows as zeros.
    std::string padded = std::string(d, '0') + DoubleToHex(value);
    return "0x" + padded.substr(padded.size() - d);
}

int16_t HexDigitsShown(double max) {
    const size_t digits = DoubleToHex(max).size();
    if (digits == 2)
        return 2;
    return digits > 4 ? 8 : 4;
}

} // namespace qel
