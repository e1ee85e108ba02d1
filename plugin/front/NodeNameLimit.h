#pragma once
// The names a node may have: the configuration image, and with it the file and the gateway, keeps
// a node's name in a text field of 18 bytes in the image's code page, and a longer name, or one
// with a character that code page lacks, would come back otherwise from Save + Open and from
// Apply + Scan.
#include <pugixml.hpp>

namespace kiv {

class PluginState;

// For an element the user has just named in the tree: false when its name fits the image
// (FitImageText), or when it is no node (the names of the other elements are kept whole in the
// names file). A node's name that does not fit is refused: a message names it and the first
// character the image cannot keep, or else the length limit, and the element gets back the name
// it had after the last action (the kept snapshot), or, where that cannot be found, the longest
// beginning of the new name that fits, which the message names as well. True then.
bool NodeNameRefused(PluginState& state, pugi::xml_node element);

} // namespace kiv
