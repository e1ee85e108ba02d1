#pragma once
// How the value editor reads, checks and shows one value, without widgets: the property types,
// the hex digit count that follows a value's upper limit, the check that a typed text must pass,
// and the value text handed back to the owner. Values travel as decimal texts; hexadecimal is
// only a way of showing and typing them.
//
// Every typed number must fit 32 bits (-2147483648 to 4294967295): a longer one is refused like
// a text that is no number, so no later conversion can overflow.
#include <cstdint>
#include <optional>
#include <string>

namespace kiv::frame {

// The property types (`iType`) of the value editor.
enum Kind : int16_t {
    Numeric = 1,
    List = 2,
    IndexList = 3,
    Button = 5,
    Text = 6,
    Hex = 7,
    ReadOnlyText = 8,
    ReadOnlyNumeric = 9,
    ReadOnlyHex = 10,
    ReadOnlyList = 11,
    ReadOnlyIndexList = 12,
    HexList = 13,
    FiveDigit = 14,
};

bool IsTextKind(int16_t kind);   // shown in the text box: 1, 6 to 10, 14
bool IsListKind(int16_t kind);   // shown in the pick-only list: 2, 3, 11, 12
bool IsHexKind(int16_t kind);    // shown as "0x" and hex digits: 7, 10, 13
bool IsReadOnly(int16_t kind);   // 8 to 12
bool RaisesChange(int16_t kind); // text kinds that report a commit: 1, 6, 7, 14

// 2, 4 or 8 digits: as many as the upper limit needs in hexadecimal, rounded up to those sizes.
int16_t HexDigits(double max);

// A decimal text as a number; nullopt when it is none or does not fit 32 bits.
std::optional<double> ReadDecimal(const std::string& text);
// Hexadecimal after the first "x" (either case), else decimal; nullopt when the text is no
// number, its hex part is empty or unreadable, or the number does not fit 32 bits.
std::optional<double> ReadTyped(const std::string& text);

// The check of a typed text for one kind: the text to show when it is accepted (hex kinds
// formatted with at least `digits` digits and never cut, the five-digit kind zero-filled),
// nullopt when it is refused. Kinds without a check accept every text unchanged.
std::optional<std::string> CheckedText(int16_t kind, const std::string& text, double min,
                                       double max, int16_t digits);

// The value text of an accepted text kind: numbers as decimal texts, the rest as shown. A text
// that holds no number (a value given to a read-only kind as it is) comes back unchanged.
std::string ValueOfText(int16_t kind, const std::string& shown);

// True when two list values stand for the same value: equal numbers when both read as numbers,
// else equal texts.
bool SameListValue(const std::string& a, const std::string& b);

} // namespace kiv::frame
