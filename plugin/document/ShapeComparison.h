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

// A mailbox message as the tree shows it and the image holds it.
struct MessageShape {
    pugi::xml_node element;
    std::string name; // as the tree shows it
    // Its 288 bytes as the encoder writes them; empty when the image does not hold it (its
    // preloaded message disabled, or it stands after the message that ends the initialisation).
    std::string bytes;
    // The message ending the initialisation that this one stands after, so the image leaves it
    // out; null for every other.
    pugi::xml_node endedBy;
    // For a message switched off: the 288 bytes it would send switched on, with the values the
    // configuration holds now (empty when it could not be packed).
    std::string offBytes;
};

// The configuration's mailbox messages in document order, the bytes from the state's records as
// the encoder packs them. Raises the mailbox encoder's errors (AutomationError 6 and 9).
std::vector<MessageShape> MessageShapes(PluginState& state, pugi::xml_node config,
                                        pugi::xml_node options);

// The messages of `built` that `other` does not hold with the same name and bytes, and those only
// `other` holds: those the image holds paired along the longest run both hold in the same order,
// those switched off by name and record in order. Each message of `built` listed says why, with
// its name and place: left out after the message ending the initialisation (text 1522);
// switched off and put back elsewhere (1524), without its values (1630), both (1631), or not at
// all (1632); held by the image and put back under another name (1633), at another place
// (1637), with other values (1634), or not at all (1635). One only `other` holds is listed with
// `onlyInOther` and the built configuration's Fieldbus device (`builtConfig`), labelled with its
// own name and place: switched off (1523), as a reading puts back a missing message that users
// may switch, or added (1636).
std::vector<ShapeDifference> CompareMessages(const PluginState& state,
                                             const std::vector<MessageShape>& built,
                                             const std::vector<MessageShape>& other,
                                             pugi::xml_node builtConfig);

} // namespace kiv
