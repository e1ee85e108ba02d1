#pragma once
// Unsigned gateway values (16-bit words, 32-bit values) are held in doubles, where the whole
// unsigned range fits, and become signed integers with the same bits only when stored. Hex texts
// of wider values are handled in groups of four digits so no step needs more than 32 bits.
#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

// 0 <= value < 2^32, else AutomationError 6; values above 2^31-1 wrap to negative; halves round
// to even.
int32_t UnsignedToLong(double value);
double LongToUnsigned(int32_t value);
// 0 <= value < 2^16, else AutomationError 6; values above 32767 wrap to negative.
int16_t UnsignedToInteger(double value);
double IntegerToUnsigned(int16_t value);

// Upper-case hex of a whole number without prefix or leading zeros ("0" for 0); empty when the
// value is not a finite number (or negative, or beyond 2^53).
std::string DoubleToHex(double value);
// value - DoubleDiv(value, divisor) * divisor when value >= divisor, else value.
double DoubleMod(double value, double divisor);
// trunc(floor(value) / floor(divisor)) when value >= divisor, else 0.
double DoubleDiv(double value, double divisor);
// The number of a hex text of any length (either case, no prefix); 0 for an empty text, -1 when
// the text is not hex. Never raises.
double HexToDouble(std::string_view text);
// Hex after the first "x" (either case; what stands before it is ignored), else a decimal
// number (ParseDecimal), which raises AutomationError 13 for a text that is no number.
double ParseNumber(std::string_view text);
// "0x" and the last `digits` characters of the zero-padded hex text: FormatHex(4, 255) = "0x00FF".
std::string FormatHex(int16_t digits, double value);
// The hex digits every value of a field whose largest value is `max` is shown with, by the grid's
// editor and display and by every message that names such values: 2 when `max` has two hex
// digits, 4 when it has one, three or four, 8 when it has more (4 for a `max` that is no hex
// number). So 15 shows as 0x000F, and 0x0F is never seen beside it.
int16_t HexDigitsShown(double max);

} // namespace qel
