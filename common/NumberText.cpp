/*
 * Reads and writes decimal text independently of the locale, and narrows doubles to integers.
 * Reading checks the text and copies it into a normal form before converting; ParseDecimal() turns
 * a refusal into an error. The integer conversions share roundHalfEven() and test the range
 * afterwards.
 */
#include "common/NumberText.h"

#include "platform/AutomationError.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qel {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void numberOverflow() {
    throw AutomationError(rterr::Overflow, "NumberText", "Overflow");
}

// 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. NaN and infinities raise here, since NaN would slip
// through the callers' range tests.
double roundHalfEven(double value) {
    if (!std::isfinite(value))
        numberOverflow();
    const double fl = std::floor(value);
    const double diff = value - fl;
    if (diff < 0.5)
        return fl;
    if (diff > 0.5)
        return fl + 1.0;
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

} // namespace

std::optional<double> TryParseDecimal(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    std::string_view t = text.substr(b, e - b);
    // Validate the shape ourselves: strtod would also take hex, "inf" and "nan".
    std::string c;
    c.reserve(t.size());
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        c += t[i++];
    // Counts digits on both sides of the sign, so ".5" passes but a lone "-" or "." does not.
    size_t digits = 0;
    bool point = false;
    // Stops at a second decimal sign, so "1.234,5" is left with unread text and refused below. "
    // 1,5e3 " is copied as "1.5e3" and gives 1500.
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            ++digits;
            c += t[i];
        } else if ((t[i] == '.' || t[i] == ',') && !point) {
            point = true;
            c += '.';
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            c += t[i++];
        size_t expDigits = 0;
        for (; i < t.size() && isDigit(t[i]); ++i, ++expDigits)
            c += t[i];
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    // The text is now in C form; from_chars reads it whatever the process locale says.
    double v = 0.0;
    // from_chars accepts a leading minus but no plus, so a plus is stepped over.
    const char* first = c.c_str() + (c[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, c.c_str() + c.size(), v);
    // A number too large for a double, such as 1e400, counts as no number and not as an overflow.
    if (ec != std::errc() || end != c.c_str() + c.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double ParseDecimal(std::string_view text) {
    if (auto v = TryParseDecimal(text))
        return *v;
    throw AutomationError(rterr::TypeMismatch, "NumberText",
                          "Type mismatch: \"" + std::string(text) + "\" is no number");
}

std::string FormatDouble(double value) {
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    // Also catches negative zero, which would otherwise be written with its sign.
    if (value == 0.0)
        return "0";
    char buf[64];
    // to_chars is locale-independent: documents always take "." whatever the user's locale.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        return std::string(buf, r.ptr);
    }
    // 0.1 reads back unchanged from 15 digits and stays "0.1". One third does not, so it is
    // written again with 17.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    double back = 0.0;
    std::from_chars(buf, r.ptr, back);
    if (back != value)
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buf, r.ptr);
}

int16_t ToInt16(double value) {
    const double r = roundHalfEven(value);
    // Tested after rounding and before the cast, which is undefined for values out of range.
    // 32767.4 rounds to 32767 and fits, while 32767.5 rounds to 32768 and raises.
    if (r < -32768.0 || r > 32767.0)
        numberOverflow();
    return static_cast<int16_t>(r);
}

int32_t ToInt32(double value) {
    const double r = roundHalfEven(value);
    if (r < -2147483648.0 || r > 2147483647.0)
        numberOverflow();
    return static_cast<int32_t>(r);
}

uint8_t ToByte(double value) {
    const double r = roundHalfEven(value);
    // -0.5 rounds to zero and is accepted; 255.5 rounds to 256 and raises.
    if (r < 0.0 || r > 255.0)
        numberOverflow();
    return static_cast<uint8_t>(r);
}

} // namespace qel
