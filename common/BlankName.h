#pragma once
// The one rule for a name that shows nothing: the tree, the menus, the messages and the gateway's
// display would show such a name as none, so whoever takes a name (renaming in the tree, the name
// window, a node file, a configuration read) takes it as no name. A name is judged as it will be
// shown.
#include <string>
#include <string_view>

namespace qel {

// A name of the configuration's elements as the tree, the menus and the messages show it: every
// "####", the mark the numbering puts between a name and its number, shows as one blank.
std::string NameAsShown(std::string_view name);

// True for a UTF-8 text that is empty or holds nothing but white space of any kind (blanks, tabs,
// line breaks, the no-break space and the other spaces of Unicode), control characters and the
// invisible format characters (the soft hyphen, the zero-width space, the byte order mark). A
// text that is no valid UTF-8 shows its replacement characters, so it is not blank. For a text
// shown as it stands, such as the configuration's own name in the caption.
bool IsBlankText(std::string_view utf8);

// True for an element's name that shows nothing once shown (NameAsShown): "####" alone, or
// between blanks, is such a name.
bool IsBlankName(std::string_view name);

} // namespace qel
