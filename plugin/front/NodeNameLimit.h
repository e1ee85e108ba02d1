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
// it had after the last action (the kept snapshot), or, where that cannot be found or does not
// fit either, the new name as the image would give it back ("?x" for "Ωx" in code page 1252), or
// the longest beginning of it that fits, or the standard node name: never an empty one. The
// message names the name the node keeps. True then.
bool NodeNameRefused(PluginState& state, pugi::xml_node element);

// For a node about to be inserted from the node file at `path`: a name of the user's own that does
// not fit the image is held to the same rule as one typed in the tree. The node gets the name the
// image would give back (never an empty one, as above), and a message names the file, the name,
// the first character the image cannot keep or else the length limit, and the name the node
// gets. An empty name, or one of blanks, is changed to the standard node name, with a message
// naming the file and that name. A name the naming pass will replace is left alone.
void FitNodeNameFromFile(PluginState& state, pugi::xml_node node, const std::string& path);

} // namespace kiv
