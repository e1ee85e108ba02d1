#pragma once
// How many nodes a configuration may hold: the protocol's "[NumberOfNodes]" maximum, capped by
// the product's node limit (the state's MaxNodes, valid once the options document is built). The
// menus offer a new node, and every action that adds nodes takes them, only while the
// configuration stays within it; a configuration read from a file or the gateway is taken as it
// comes.
#include <cstdint>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// The Node elements below the configuration's root, as the naming pass counts them.
int32_t NodesIn(pugi::xml_node config);

// Whether a configuration of `nodes` nodes stays within the limit.
bool NodeLimitAllows(const PluginState& state, int32_t nodes);

// True when adding `adding` nodes to the configuration would pass the limit; then the information
// box (language text 1551, "XXXX" the count the action would give, "YYYY" the limit; title 1079)
// has been shown, and the caller adds nothing.
bool NodeLimitRefused(PluginState& state, pugi::xml_node config, int32_t adding);

} // namespace kiv
