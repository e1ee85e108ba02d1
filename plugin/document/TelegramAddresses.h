#pragma once
// The slave-address byte of a node's telegrams. The gateway sends a node's transactions to the
// device that byte names, while the image's block word says which node they belong to; the two
// must agree or the gateway polls another device than the tree shows. The Broadcaster's telegrams
// carry the protocol's broadcast address there, or one device gets what was meant for all. The
// byte stands where the protocol's frame layout links the slave address, in an object of the kind
// the layout has there.
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

struct TelegramAddress {
    pugi::xml_node transaction;
    double telegram = 0;    // the slave-address byte the telegram carries
    double node = 0;        // the slave address of the node it belongs to, or the broadcast address
    bool broadcast = false; // a telegram of the Broadcaster
};

// The transactions below nodes whose slave-address byte differs from their node's slave address,
// then those of the Broadcaster whose byte is not the broadcast address (where the protocol marks
// broadcasts in the slave address), each in document order. None without a command list or a
// frame layout that links the slave address. Raises the errors of the value look-ups
// (AutomationError 13).
std::vector<TelegramAddress> TelegramsOffTheirNode(PluginState& state, pugi::xml_node config,
                                                   pugi::xml_node options);

} // namespace kiv
