#include <gtest/gtest.h>

#include "common/BlankName.h"

namespace qel {
namespace {

// What shows nothing is blank, however it was typed or written; one letter anywhere is a name.
TEST(BlankName, NothingThatShowsIsBlankAndOneLetterIsAName) {
    const struct {
        const char* what;
        const char* text;
        bool blank;
    } cases[] = {
        {"empty", "", true},
        {"blanks", "   ", true},
        {"a tab, as a node file's &#9; gives it", "\t", true},
        {"a tab between blanks", " \t ", true},
        {"line breaks", "\r\n", true},
        {"a no-break space", "\u00A0", true},
        {"an ideographic and an em space", "\u3000\u2003", true},
        {"a zero-width space", "\u200B", true},
        {"a soft hyphen", "\u00AD", true},
        {"a byte order mark", "\uFEFF", true},
        {"a control character", "\x01", true},
        {"a letter after blanks", "                    Pump", false},
        {"a letter between no-break spaces", "\u00A0x\u00A0", false},
        {"a dot", ".", false},
        {"a letter beyond the basic plane", "\U0001D400", false},
        {"a byte that is no UTF-8", "\xFF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBlankName(c.text), c.blank) << c.what;
    }
}

} // namespace
} // namespace qel
