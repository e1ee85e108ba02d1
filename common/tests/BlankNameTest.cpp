#include <gtest/gtest.h>

#include "common/BlankName.h"

namespace qel {
namespace {

// What shows nothing is blank, however it was typed or written; one letter anywhere is a name. An
// element's name is judged as the tree shows it, each numbering mark "####" as one blank; the
// configuration's own name shows as it stands.
TEST(BlankName, NothingThatShowsIsBlankAndOneLetterIsAName) {
    const struct {
        const char* what;
        const char* text;
        bool blank;     // as an element's name
        bool blankText; // as a text shown as it stands
    } cases[] = {
        {"empty", "", true, true},
        {"blanks", "   ", true, true},
        {"a tab, as a node file's &#9; gives it", "\t", true, true},
        {"a tab between blanks", " \t ", true, true},
        {"line breaks", "\r\n", true, true},
        {"a no-break space", "\u00A0", true, true},
        {"an ideographic and an em space", "\u3000\u2003", true, true},
        {"a zero-width space", "\u200B", true, true},
        {"a soft hyphen", "\u00AD", true, true},
        {"a byte order mark", "\uFEFF", true, true},
        {"a control character", "\x01", true, true},
        {"the numbering mark", "####", true, false},
        {"two marks", "########", true, false},
        {"marks between blanks and a tab", " #### \t####", true, false},
        {"five hashes: a mark and one that shows", "#####", false, false},
        {"three hashes", "###", false, false},
        {"a number behind the mark", "####1", false, false},
        {"a name before the mark", "Pump####", false, false},
        {"a letter after blanks", "                    Pump", false, false},
        {"a letter between no-break spaces", "\u00A0x\u00A0", false, false},
        {"a dot", ".", false, false},
        {"a letter beyond the basic plane", "\U0001D400", false, false},
        {"a byte that is no UTF-8", "\xFF", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBlankName(c.text), c.blank) << c.what;
        EXPECT_EQ(IsBlankText(c.text), c.blankText) << c.what;
    }
}

} // namespace
} // namespace qel
