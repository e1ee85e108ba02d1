#pragma once
#include <cstdint>

namespace qel {

// The value of one hex digit of either case, or -1 when c is no hex digit. Usable in constant
// expressions, so compile-time identifiers and run-time parsers read digits alike.
constexpr int hexDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}

} // namespace qel
