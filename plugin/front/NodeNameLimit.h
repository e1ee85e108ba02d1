#pragma once
// The names a node may have: the configuration image, and with it the file and the gateway, keeps
// a node's name in a text field of 18 bytes in the image's code page, and a longer name, or one
// with a character that code page lacks, would come back otherwise from Save + Open and from
// Apply + Scan.
#include <optional>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// For an element the user has just named in the tree: false when the name shows something
// (qel::IsBlankName). A name of nothing but white space, a tab or a no-break space among it, is
// no name, as an empty one: the element gets back the name, and who gave it, it had after the last
// action (the kept snapshot), or where that cannot be found, the name the naming pass gives. True
// then; nothing is said, as for an empty name.
bool BlankNameRefused(PluginState& state, pugi::xml_node element);

// For an element the user has just named in the tree: false when its name fits the image
// (FitImageText), or when it is no node (the names of the other elements are kept whole in the
// names file). A node's name that does not fit is refused: a message names it and the first
// character the image cannot keep, or else the length limit, and the element gets back the name
// it had after the last action (the kept snapshot), or, where that cannot be found or does not
// fit either, the new name as the image would give it back ("?x" for "Ωx" in code page 1252), or
// the longest beginning of it that fits, or the standard node name: never a blank one. The
// message names the name the node keeps. True then.
bool NodeNameRefused(PluginState& state, pugi::xml_node element);

// For a node about to be inserted from the node file at `path`: a name of the user's own that does
// not fit the image is held to the same rule as one typed in the tree. The node gets the name the
// image would give back (never a blank one, as above); a blank name gets the standard node name.
// Gives the message that says so (the file, the name, the first character the image cannot keep
// or else the length limit or its being blank, and the name the node gets), to be told once the
// node is in (TellNodeNameFromFile); nothing when the name stays. A name the naming pass will
// replace is left alone.
std::optional<std::string> FitNodeNameFromFile(PluginState& state, pugi::xml_node node,
                                               const std::string& path);
void TellNodeNameFromFile(const PluginState& state, const std::string& message);

} // namespace kiv
