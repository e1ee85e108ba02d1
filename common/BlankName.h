#pragma once
// The one rule for a name that shows nothing: the tree, the menus, the messages and the gateway's
// display would show such a name as none, so whoever takes a name (renaming in the tree, the name
// window, a node file, a configuration read) takes it as no name.
#include <string_view>

namespace qel {

// True for a UTF-8 text that is empty or holds nothing but white space of any kind (blanks, tabs,
// line breaks, the no-break space and the other spaces of Unicode), control characters and the
// invisible format characters (the soft hyphen, the zero-width space, the byte order mark). A
// text that is no valid UTF-8 shows its replacement characters, so it is not blank.
bool IsBlankName(std::string_view utf8);

} // namespace qel
