#pragma once
// Decimal numbers as texts in documents and files: written in the C locale (no digit grouping,
// "." as decimal sign), read with "." or "," as decimal sign so files written under a locale
// with a decimal comma still load.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

// Blanks around the number are allowed; an optional sign, digits with at most one "." or ","
// and an optional exponent. Anything else (also an empty text) is no number.
std::optional<double> TryParseDecimal(std::string_view text);
// As TryParseDecimal; a text that is no number raises AutomationError 13 (type mismatch).
double ParseDecimal(std::string_view text);

// Text form of a double: whole numbers below 1e15 without exponent or fraction, others with up
// to 15 significant digits (17 when needed to read back the same value), "." as decimal sign.
std::string FormatDouble(double value);

// Conversions of a double to a signed integer type: halves round to even; a result outside the
// type raises AutomationError 6 (overflow).
int16_t ToInt16(double value);
int32_t ToInt32(double value);
uint8_t ToByte(double value);

} // namespace qel
