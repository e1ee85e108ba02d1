#pragma once
// The slave-address byte of a node's telegrams. The gateway sends a node's transactions to the
// device that byte names, while the image's block word says which node they belong to; the two
// must agree or the gateway polls another device than the tree shows. The byte stands where the
// protocol's frame layout links the slave address, in an object of the kind the layout has there.
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

struct TelegramAddress {
    pugi::xml_node transaction;
    double telegram = 0; // the slave-address byte the telegram carries
    double node = 0;     // the slave address of the node it belongs to
};

// The transactions below nodes whose slave-address byte differs from their node's slave address,
// in document order. None without a command list or a frame layout that links the slave address.
// Raises the errors of the value look-ups (AutomationError 13).
std::vector<TelegramAddress> TelegramsOffTheirNode(PluginState& state, pugi::xml_node config,
                                                   pugi::xml_node options);

} // namespace kiv
