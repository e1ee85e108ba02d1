/*
 * Checks that filledText replaces markers in a text in one pass from left to right. An inserted
 * value goes to the output as it is and is not searched again, so user text that looks like a
 * marker stays unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/TextFill.h"

namespace qel {
namespace {

struct FillCase {
    const char* what;
    const char* text;
    // Pairs of a marker and its value. Their order does not decide which is filled first; the
    // position in the text does.
    std::vector<TextFill> fills;
    const char* expected;
};

TEST(TextFill, FillsEveryPlaceHolderOnceLeavingInsertedValuesAsTheyAre) {
    // In "XXXXXX" the first four characters become "XX" and the two left over are too short to
    // match, giving "XXXX". Searching the result again would find the marker once more and shrink
    // it to "XX".
    const FillCase cases[] = {
        {"a name holding the next place holder",
         "XXXX (slave address YYYY)",
         {{"XXXX", "Pump YYYY"}, {"YYYY", "5"}},
         "Pump YYYY (slave address 5)"},
        {"a value holding an earlier place holder",
         "The choice value \"XXXX\" lies from 0 to YYYY",
         {{"XXXX", "255"}, {"YYYY", "XXXX"}},
         "The choice value \"255\" lies from 0 to XXXX"},
        {"a value holding its own place holder",
         "XXXX and XXXX",
         {{"XXXX", "XXXX!"}},
         "XXXX! and XXXX!"},
        {"place holders filled in text order, not list order",
         "ZZZZ/YYYY/XXXX",
         {{"XXXX", "x"}, {"YYYY", "y"}, {"ZZZZ", "z"}},
         "z/y/x"},
        {"a place holder used twice",
         "only YYYY of XXXX; the first YYYY",
         {{"XXXX", "60"}, {"YYYY", "50"}},
         "only 50 of 60; the first 50"},
        {"line breaks with the values",
         "A:%nXXXX%nB",
         {{"%n", "\n"}, {"XXXX", "one%ntwo"}},
         "A:\none%ntwo\nB"},
        {"a value that completes a place holder with the text after it",
         "XXXXXX",
         {{"XXXX", "XX"}},
         "XXXX"},
        {"no place holder in the text", "plain", {{"XXXX", "x"}}, "plain"},
        {"an empty value", "[XXXX]", {{"XXXX", ""}}, "[]"},
        {"a place holder cut at the end", "ends XXX", {{"XXXX", "x"}}, "ends XXX"},
        {"an empty marker fills nothing", "abc", {{"", "x"}}, "abc"},
    };
    for (const FillCase& c : cases) {
        EXPECT_EQ(filledText(c.text, c.fills), c.expected) << c.what;
    }
}

} // namespace
} // namespace qel
