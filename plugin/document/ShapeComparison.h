#pragma once
// Compares a configuration as the user built it with another one (the same configuration read
// back from a file or the gateway, or the forecast of that reading) the way the tree shows them:
// the nodes with their names and slave addresses, the Broadcaster and the Error Handler, and the
// elements below them with their names, in order.
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

struct ShapeDifference {
    // The element of the built configuration that the other one lacks or holds otherwise; for an
    // element only the other one has, the built element it sits in (null: the sub-network).
    pugi::xml_node element;
    bool onlyInOther = false;
    // How the user tells the element apart in the tree: a node by its name and slave address, an
    // element below a node by the node's label and its own name, joined by " / ".
    std::string label;
};

// The differences, in the built configuration's order. Elements are paired along the longest run
// that both hold in the same order, so one missing node or folder leaves the rest paired. Raises
// the errors of the value look-ups (AutomationError 13).
std::vector<ShapeDifference> CompareShapes(const PluginState& state, pugi::xml_node built,
                                           pugi::xml_node other, pugi::xml_node options);

// The label of an element of the built configuration as CompareShapes gives it.
std::string ShapeLabel(const PluginState& state, pugi::xml_node element, pugi::xml_node options);

} // namespace kiv
