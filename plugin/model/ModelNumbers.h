#pragma once
// Number conversions the model needs with exactly the rounding and range rules of its files:
// halves round to even, out-of-range values raise the overflow error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiv {

// Hex digits of any length read in 16-bit groups; -1 when the text is not hex, 0 when empty.
double hexTextToDouble(std::string_view text);

// A decimal number: optional blanks, sign, digits with "." or "," as decimal sign, exponent.
// nullopt when the text is no number.
std::optional<double> parseDecimal(std::string_view text);

// Rounded to the nearest whole number, halves to even; overflow error (6) outside the range.
int32_t roundToInt32(double value, const std::string& source);
int16_t roundToInt16(double value, const std::string& source);
uint8_t roundToByte(double value, const std::string& source);

// The shortest decimal text of a number, without exponent and digit grouping.
std::string numberText(double value);

} // namespace kiv

namespace kiv {

// An unsigned 16-bit or 32-bit value held in a double, as the signed integer with the same bits;
// overflow error (6) outside 0..65535 or 0..4294967295.
int16_t unsignedToInteger(double value, const std::string& source);
int32_t unsignedToLong(double value, const std::string& source);

// A decimal number of a value list or a stored text; type-mismatch error (13) when it is none.
double numberOrMismatch(std::string_view text, const std::string& source);

} // namespace kiv
