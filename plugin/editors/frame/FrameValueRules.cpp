/*
 * Checks and converts the texts of one edited value without keeping any state. A typed text enters
 * through CheckedText, which reads it as a number, holds it against the limits and returns the
 * text to show; ValueOfText later turns a shown text back into a decimal text. Both read the hex
 * kinds through ReadTyped, so a shown "0x1F" comes back as "31". A refusal travels as nullopt from
 * the reading helpers up to the caller.
 */
#include "plugin/editors/frame/FrameValueRules.h"

#include "common/HexDouble.h"
#include "common/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kiv::frame {
namespace {

constexpr double kLowest32 = -2147483648.0;
constexpr double kHighest32 = 4294967295.0;

std::optional<double> fits32(double n) {
    // The isfinite test is needed because NaN compares false with both limits and would pass them.
    if (!std::isfinite(n) || n < kLowest32 || n > kHighest32) {
        return std::nullopt;
    }
    return n;
}

std::optional<double> inRange(std::optional<double> n, double min, double max) {
    // Both limits are inclusive, and an empty n is caught before it is dereferenced.
    if (!n || *n < min || *n > max) {
        return std::nullopt;
    }
    return n;
}

} // namespace

bool IsTextKind(int16_t kind) {
    // The range relies on kinds 6 to 10 staying consecutive in the enum.
    return kind == Numeric || (kind >= Text && kind <= ReadOnlyHex) || kind == FiveDigit;
}

bool IsListKind(int16_t kind) {
    return kind == List || kind == IndexList || kind == ReadOnlyList || kind == ReadOnlyIndexList;
}

bool IsHexKind(int16_t kind) {
    return kind == Hex || kind == ReadOnlyHex || kind == HexList;
}

bool IsReadOnly(int16_t kind) {
    return kind >= ReadOnlyText && kind <= ReadOnlyIndexList;
}

bool RaisesChange(int16_t kind) {
    return kind == Numeric || kind == Text || kind == Hex || kind == FiveDigit;
}

int16_t HexDigits(double max) {
    const size_t n = qel::DoubleToHex(max).size();
    if (n <= 2) {
        return 2;
    }
    // Three digits round up to 4 and five to 8; 8 is also the answer for anything longer.
    return n <= 4 ? 4 : 8;
}

std::optional<double> ReadDecimal(const std::string& text) {
    const std::optional<double> n = qel::TryParseDecimal(text);
    return n ? fits32(*n) : std::nullopt;
}

std::optional<double> ReadTyped(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return ReadDecimal(text);
    }
    const std::string digits = text.substr(x + 1);
    // Hex that cannot be read comes back as -1; a bare "x" has no digits at all. Neither is a
    // number, whatever the limits allow.
    if (digits.empty()) {
        return std::nullopt;
    }
    const double n = qel::HexToDouble(digits);
    return n < 0 ? std::nullopt : fits32(n);
}

std::optional<std::string> CheckedText(int16_t kind, const std::string& text, double min,
                                       double max, int16_t digits) {
    switch (kind) {
    case Numeric:
    case ReadOnlyNumeric:
        if (!inRange(ReadDecimal(text), min, max)) {
            return std::nullopt;
        }
        return text;
    case FiveDigit: {
        if (!inRange(ReadDecimal(text), min, max)) {
            return std::nullopt;
        }
        // "42" becomes "0000042", whose last five characters are "00042".
        const std::string filled = "00000" + text;
        return filled.substr(filled.size() - 5);
    }
    case Hex:
    case ReadOnlyHex:
    case HexList: {
        // A text without an "x" is read as decimal even here: "31" is accepted as 31 and shown in
        // hexadecimal.
        const std::optional<double> n = inRange(ReadTyped(text), min, max);
        if (!n) {
            return std::nullopt;
        }
        // A number wider than the digits asked for shows whole: cut, it would read as another.
        return qel::FormatHex(std::max(digits, HexDigits(*n)), *n);
    }
    default:
        return text;
    }
}

std::string ValueOfText(int16_t kind, const std::string& shown) {
    std::optional<double> n;
    switch (kind) {
    case Numeric:
    case ReadOnlyNumeric:
        // The limits are not applied again; this only converts a text.
        n = qel::TryParseDecimal(shown);
        break;
    case Hex:
    case ReadOnlyHex:
    case HexList:
        n = ReadTyped(shown);
        break;
    default:
        return shown;
    }
    return n ? qel::FormatDouble(*n) : shown;
}

bool SameListValue(const std::string& a, const std::string& b) {
    const std::optional<double> na = qel::TryParseDecimal(a);
    const std::optional<double> nb = qel::TryParseDecimal(b);
    // Comparing as numbers lets "007" match "7", which differ as texts.
    if (na && nb) {
        return *na == *nb;
    }
    return a == b;
}

} // namespace kiv::frame
