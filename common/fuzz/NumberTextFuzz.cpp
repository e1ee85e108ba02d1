// Number and hex texts: whatever a file or a user types must either be refused cleanly or read
// back to the same value after writing it out again.
#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "testing/fuzz/FuzzCheck.h"

#include <cctype>
#include <cmath>
#include <cstring>

using namespace qel;

namespace {

// Gives the form that DoubleToHex writes: capitals and no leading zeros, so "00fF" becomes "FF",
// while "000" and an empty text become "0". It filters nothing; the caller has already made sure
// that only hex digits are in the text.
std::string hexDigitsOnly(std::string_view text) {
    std::string upper;
    for (char c : text)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t first = upper.find_first_not_of('0');
    return first == std::string::npos ? "0" : upper.substr(first);
}

// The two parsers must agree: ParseDecimal returns exactly what TryParseDecimal holds, and raises
// TypeMismatch just where the other comes back empty. An accepted text is then written and parsed
// again, and must give an equal double.
void checkDecimalText(std::string_view text) {
    const auto parsed = TryParseDecimal(text);
    try {
        const double v = ParseDecimal(text);
        QEL_FUZZ_CHECK(parsed && *parsed == v, std::string(text));
    } catch (const AutomationError& e) {
        QEL_FUZZ_CHECK(!parsed && e.number() == rterr::TypeMismatch, std::string(text));
    }
    if (!parsed)
        return;
    QEL_FUZZ_CHECK(std::isfinite(*parsed), std::string(text));
    const std::string written = FormatDouble(*parsed);
    const auto back = TryParseDecimal(written);
    QEL_FUZZ_CHECK(back && *back == *parsed, std::string(text) + " -> " + written);
}

void checkHexText(std::string_view text) {
    const double v = HexToDouble(text);
    // An empty text counts as all hex, since all_of holds for an empty range. HexToDouble must
    // therefore give it a value of at least 0, not the -1 that marks a refused text.
    const bool allHex = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c));
    });
    QEL_FUZZ_CHECK(allHex ? v >= 0.0 : v == -1.0, std::string(text));
    // Below 2^53 every whole number is exact, so the hex text comes back digit for digit. A read
    // value below 2^53 means the text's value is below it too: rounding never goes down past it.
    if (!allHex || v >= 9007199254740992.0)
        return;
    QEL_FUZZ_CHECK(DoubleToHex(v) == hexDigitsOnly(text),
                   std::string(text) + " -> " + DoubleToHex(v));
    try {
        const double n = ParseNumber("0x" + std::string(text));
        QEL_FUZZ_CHECK(n == v, std::string(text));
    } catch (const AutomationError&) {
        QEL_FUZZ_CHECK(false, "hex text refused: " + std::string(text));
    }
}

// Takes any double, NaN and infinities included, so each conversion is checked for its refusals as
// well as its results.
void checkValue(double value, int16_t digits) {
    if (std::isfinite(value)) {
        const std::string written = FormatDouble(value);
        const auto back = TryParseDecimal(written);
        QEL_FUZZ_CHECK(back && *back == value, written);
    }
    const std::string hex = DoubleToHex(value);
    // From 0 to 2^53 inclusive the text holds the whole part: 10.7 is written as "A" and reads
    // back as 10. Everything else, NaN included, must give an empty text.
    if (std::isfinite(value) && value >= 0.0 && value <= 9007199254740992.0) {
        QEL_FUZZ_CHECK(HexToDouble(hex) == std::floor(value), hex);
    } else {
        QEL_FUZZ_CHECK(hex.empty(), hex);
    }
    // The width depends on digits alone, whatever the value: 4 digits make 6 characters, and a
    // negative count is taken as 0, leaving the 2 of the prefix.
    const std::string formatted = FormatHex(digits, value);
    QEL_FUZZ_CHECK(formatted.size() == 2 + static_cast<size_t>(std::max<int16_t>(digits, 0)),
                   formatted);

    try {
        const int32_t l = UnsignedToLong(value);
        QEL_FUZZ_CHECK(value >= 0.0 && value < 4294967296.0, FormatDouble(value));
        // Halves round to even, so only whole numbers come back unchanged.
        if (value == std::trunc(value))
            QEL_FUZZ_CHECK(LongToUnsigned(l) == value, FormatDouble(value));
    } catch (const AutomationError& e) {
        QEL_FUZZ_CHECK(e.number() == rterr::Overflow, e.what());
    }
    try {
        const int16_t i = UnsignedToInteger(value);
        QEL_FUZZ_CHECK(value >= 0.0 && value < 65536.0, FormatDouble(value));
        if (value == std::trunc(value))
            QEL_FUZZ_CHECK(IntegerToUnsigned(i) == value, FormatDouble(value));
    } catch (const AutomationError& e) {
        QEL_FUZZ_CHECK(e.number() == rterr::Overflow, e.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const auto value = in.pod<double>();
    // Gives -4 to 35, so negative widths and ones beyond a double's 16 hex digits both occur.
    const auto digits = static_cast<int16_t>(in.byte() % 40) - 4;
    checkValue(value, static_cast<int16_t>(digits));
    // Whole numbers in the 32-bit and 16-bit unsigned ranges are made on purpose, as the random
    // double above seldom is one.
    checkValue(LongToUnsigned(in.pod<int32_t>()), 8);
    checkValue(IntegerToUnsigned(in.pod<int16_t>()), 4);
    const std::string_view text = in.rest();
    checkDecimalText(text);
    checkHexText(text);
    return 0;
}
