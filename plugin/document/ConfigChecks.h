#pragma once
// The checks made before a configuration is written: nodes sharing a slave address, and fieldbus
// I/O sizes set by the user beyond the memory the sub-network uses.
#include <vector>

#include <pugixml.hpp>

#include "plugin/model/GatewayMemory.h"

namespace kiv {

class PluginState;

// The Node elements anywhere in the configuration whose "[SlaveAddress]" value another Node element
// has too, in document order (a node without the property counts with the definition's Default);
// empty when every address is a node's own. A value that is no number raises AutomationError 13.
std::vector<pugi::xml_node> NodesSharingSlaveAddress(pugi::xml_node config, pugi::xml_node options);

// True when the user sets the I/O sizes (the state's I/O-size editing flag, "[IOSizes]" 2 on the
// Fieldbus device) and "[InIOSize]" exceeds the used input area or "[OutIOSize]" the used output
// area; false without a Fieldbus device.
bool CheckIOSizes(const PluginState& state, pugi::xml_node options, pugi::xml_node config);
// The same for the values of a Fieldbus device against areas already measured: true when its
// "[IOSizes]" is 2 and "[InIOSize]" exceeds the used input area or "[OutIOSize]" the used output
// area.
bool IOSizesBeyondAreas(pugi::xml_node fieldbus, pugi::xml_node options, const UsedAreas& used);

} // namespace kiv
