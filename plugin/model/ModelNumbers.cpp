/*
 * Converts between text, doubles and fixed-width integers, with double as the common form in
 * between. Text is parsed to a double first, and the rounding functions then narrow it, raising an
 * overflow error that carries the caller's source name. The unsigned conversions shift the upper
 * half of their range below zero and then use the same rounding functions. The functions share no
 * state, so they can be called in any order.
 */
#include "plugin/model/ModelNumbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/AutomationError.h"

namespace kiv {

// The first group takes the odd digits, so the later ones are full groups of four. "1ABCD" has
// five digits: group 1 gives 1, group ABCD gives 43981, and 1 * 65536 + 43981 = 109517. Above 2^53
// a double can no longer hold every value, so low bits of longer texts may be rounded away.
double hexTextToDouble(std::string_view text) {
    const size_t n = text.size();
    size_t group = n % 4 == 0 ? 4 : n % 4;
    double sum = 0;
    size_t i = 0;
    while (i < n) {
        double g = 0;
        for (size_t k = 0; k < group; ++k) {
            const char c = text[i + k];
            int d;
            if (c >= '0' && c <= '9') {
                d = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                d = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                d = c - 'A' + 10;
            } else {
                return -1;
            }
            g = g * 16 + d;
        }
        sum = sum * 65536 + g;
        i += group;
        group = 4;
    }
    return sum;
}

// Checks the form by hand before converting, because from_chars and strtod would also take texts
// such as "inf" or stop early at trailing characters. Digits may be missing on one side of the
// decimal sign but not on both: ".5" and "5." pass, "." does not.
std::optional<double> parseDecimal(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) {
        ++b;
    }
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) {
        --e;
    }
    std::string s(text.substr(b, e - b));
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        ++digits;
    }
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        // A comma is always the decimal sign, never a grouping mark: "1,234" is 1.234, and
        // "1,234.5" fails because the second sign is left over.
        s[i] = '.';
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            ++j;
        }
        size_t expDigits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            ++j;
            ++expDigits;
        }
        if (expDigits == 0) {
            return std::nullopt;
        }
        i = j;
    }
    if (i != s.size()) {
        return std::nullopt;
    }
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        return std::nullopt;
    }
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        // from_chars does not take a leading "+".
        char* end = nullptr;
        v = std::strtod(s.c_str(), &end);
        if (end != s.c_str() + s.size()) {
            return std::nullopt;
        }
    }
    return v;
}

namespace {
[[noreturn]] void overflow(const std::string& source, double value) {
    throw qel::AutomationError(qel::rterr::Overflow, source,
                               "Overflow: " + numberText(value) + " does not fit");
}
// nearbyint follows the current rounding mode, by default nearest with halves to even: 2.5 gives 2
// and 3.5 gives 4.
double roundEven(double value) {
    return std::nearbyint(value);
}
} // namespace

// The range is tested after rounding, so 2147483647.4 still fits while 2147483647.5 rounds up and
// overflows. NaN would pass both comparisons, hence isfinite; casting a value outside the range
// would be undefined.
int32_t roundToInt32(double value, const std::string& source) {
    const double r = roundEven(value);
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) {
        overflow(source, value);
    }
    return static_cast<int32_t>(r);
}

int16_t roundToInt16(double value, const std::string& source) {
    const double r = roundEven(value);
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0) {
        overflow(source, value);
    }
    return static_cast<int16_t>(r);
}

// A value of -0.5 rounds to negative zero, which is not below 0 and so gives 0; 255.5 rounds to
// 256 and overflows.
uint8_t roundToByte(double value, const std::string& source) {
    const double r = roundEven(value);
    if (!std::isfinite(r) || r < 0 || r > 255.0) {
        overflow(source, value);
    }
    return static_cast<uint8_t>(r);
}

std::string numberText(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    if (value == 0) {
        return "0";
    }
    // Fixed notation of the tiniest doubles needs well over 300 characters, which is why the
    // buffer is this large and the result code is not tested.
    char buf[400];
    std::to_chars_result res;
    const auto f = static_cast<float>(value);
    // For example, 0.1 stored in single precision widens to 0.10000000149011612, but this branch
    // writes "0.1".
    if (std::fabs(value) < 3.0e38 && static_cast<double>(f) == value &&
        value != std::trunc(value)) {
        // A single-precision number: its own shortest text, not that of the widened double.
        res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    } else {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    }
    return std::string(buf, res.ptr);
}

} // namespace kiv

namespace kiv {

// Values above 32767 drop by 65536, so 40000 becomes -25536 and 65535 becomes -1. The negated
// range test also turns NaN away.
int16_t unsignedToInteger(double value, const std::string& source) {
    if (!(value >= 0 && value < 65536.0)) {
        overflow(source, value);
    }
    double v = value;
    if (v > 32767) {
        v -= 65536;
    }
    return roundToInt16(v, source);
}

int32_t unsignedToLong(double value, const std::string& source) {
    if (!(value >= 0 && value < 4294967296.0)) {
        overflow(source, value);
    }
    double v = value;
    if (v > 2147483647) {
        v -= 4294967296.0;
    }
    return roundToInt32(v, source);
}

double numberOrMismatch(std::string_view text, const std::string& source) {
    const auto d = parseDecimal(text);
    if (!d) {
        throw qel::AutomationError(qel::rterr::TypeMismatch, source,
                                   "Type mismatch: \"" + std::string(text) + "\" is no number");
    }
    return *d;
}

} // namespace kiv
