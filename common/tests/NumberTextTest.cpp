/*
 * Checks that number text means the same whatever the user's locale, in both directions, and that
 * doubles narrow to integers by rounding half to even. TryParseDecimal reports bad text as an
 * empty optional, where ParseDecimal raises a type mismatch. The integer conversions raise an
 * overflow when the rounded value does not fit.
 */
#include "common/NumberText.h"
#include "platform/AutomationError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace qel;

TEST(NumberText, ParsesCAndCommaDecimals) {
    struct Case {
        const char* in;
        // The optional keeps the number 0 apart from "not a number". The whole text has to be a
        // number once outer blanks are gone. A comma counts as the decimal point, so "1,000.5" has
        // two and fails, and "1e999" is too large for a double.
        std::optional<double> out;
    } cases[] = {{"0", 0},
                 {"012", 12},
                 {" 7\t", 7},
                 {"+4", 4},
                 {"-4.25", -4.25},
                 {"4,25", 4.25},
                 {".5", 0.5},
                 {"5.", 5},
                 {"1e3", 1000},
                 {"1.5E-1", 0.15},
                 {"", std::nullopt},
                 {"  ", std::nullopt},
                 {"-", std::nullopt},
                 {"1,000.5", std::nullopt},
                 {"0x10", std::nullopt},
                 {"inf", std::nullopt},
                 {"nan", std::nullopt},
                 {"1e", std::nullopt},
                 {"1 2", std::nullopt},
                 {"0-5", std::nullopt},
                 {"1e999", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(TryParseDecimal(c.in), c.out) << '"' << c.in << '"';
    try {
        ParseDecimal("twelve");
        FAIL() << "no error raised";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), rterr::TypeMismatch);
    }
}

TEST(NumberText, FormatsWithoutLocale) {
    // A user locale with a decimal comma must not leak into documents.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale call may overwrite the text the pointer refers to.
    std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        double in;
        const char* out;
    } cases[] = {{0, "0"},     {-0.0, "0"},     {4, "4"},
                 {-17, "-17"}, {2.5, "2.5"},    {4294967295.0, "4294967295"},
                 {0.1, "0.1"}, {1e15, "1e+15"}, {1.0 / 3.0, "0.33333333333333331"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDouble(c.in), c.out) << c.in;
    // Compared exactly and still under the changed locale, so writing and reading must agree to
    // the last bit.
    for (double v : {0.1, 1.0 / 3.0, 123456.789, -2.5e-7})
        EXPECT_EQ(ParseDecimal(FormatDouble(v)), v);
    // The locale belongs to the whole process, so later tests would run with it too.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Rounding comes before the range check: -32768.4 becomes -32768 and fits, 32767.5 becomes 32768
// and does not, and -0.6 becomes -1, which is below a byte's range.
TEST(NumberText, IntegerConversionsRoundHalfEvenAndOverflow) {
    EXPECT_EQ(ToInt16(2.5), 2);
    EXPECT_EQ(ToInt16(-2.5), -2);
    EXPECT_EQ(ToInt16(-32768.4), -32768);
    EXPECT_EQ(ToInt32(1.5), 2);
    EXPECT_EQ(ToByte(254.5), 254);
    // Gives false both when nothing is raised and when the error has another number.
    auto overflows = [](auto f) {
        try {
            f();
        } catch (const AutomationError& e) {
            return e.number() == rterr::Overflow;
        }
        return false;
    };
    EXPECT_TRUE(overflows([] { ToInt16(32767.5); }));
    EXPECT_TRUE(overflows([] { ToInt32(2147483648.0); }));
    EXPECT_TRUE(overflows([] { ToByte(-0.6); }));
    EXPECT_TRUE(overflows([] { ToInt32(NAN); }));
}
