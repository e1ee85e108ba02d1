#pragma once
// The plain-text listing the host prints: the used size of the three memory areas, then every
// broadcaster and node with their transactions, each data object with address and length, and a
// mark under every data object that shares a byte with one listed before it. Lines end in CR LF,
// indentation is tabs only, numbers are "0x" and four upper-case hex digits.
#include <string>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// The whole listing of config (the configuration's root element) over options; reads the
// state's CurrentPath and texts, changes nothing. Errors of the document access (a property
// value that is no number, an address that overflows 16 bits) pass through as AutomationError.
std::string ConfigurationListing(const PluginState& state, pugi::xml_node config,
                                 pugi::xml_node options);

} // namespace kiv
