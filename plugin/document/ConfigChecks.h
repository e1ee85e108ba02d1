#pragma once
// The checks made before a configuration is written: nodes sharing a slave address, and fieldbus
// I/O sizes set by the user beyond the memory the sub-network uses.
#include <pugixml.hpp>

namespace kiv {

class PluginState;

// True when two different Node elements anywhere in the configuration have equal
// "[SlaveAddress]" values (a node without the property counts with the definition's Default).
// A value that is no number raises AutomationError 13.
bool HasDuplicateSlaveAddress(pugi::xml_node config, pugi::xml_node options);

// True when the user sets the I/O sizes (the state's I/O-size editing flag, "[IOSizes]" 2 on the
// Fieldbus device) and "[InIOSize]" exceeds the used input area or "[OutIOSize]" the used output
// area; false without a Fieldbus device.
bool CheckIOSizes(const PluginState& state, pugi::xml_node options, pugi::xml_node config);

} // namespace kiv
