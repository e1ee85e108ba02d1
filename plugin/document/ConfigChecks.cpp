/*
 * Finds settings worth a warning before a configuration is written. One check collects nodes with
 * equal slave addresses, the other compares the user's I/O sizes with the memory in use.
 */
#include "plugin/document/ConfigChecks.h"

#include <map>

#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {

std::vector<pugi::xml_node> NodesSharingSlaveAddress(pugi::xml_node config,
                                                     pugi::xml_node options) {
    const std::vector<pugi::xml_node> nodes = DescendantsOfType(RootElement(config), doctype::Node);
    std::vector<double> addresses;
    std::map<double, int> users;
    for (const pugi::xml_node node : nodes) {
        addresses.push_back(LookupPropertyValue(node, "[SlaveAddress]", options));
        ++users[addresses.back()];
    }
    std::vector<pugi::xml_node> sharing;
    // A second pass, because the first node of a pair is known to share its address once the later
    // one has been counted. Addresses 1, 2, 1 give the first and third node.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (users[addresses[i]] > 1) {
            sharing.push_back(nodes[i]);
        }
    }
    return sharing;
}

bool CheckIOSizes(const PluginState& state, pugi::xml_node options, pugi::xml_node config) {
    const pugi::xml_node fieldbus = DeviceElement(config, doctype::Fieldbus);
    // Tested before the areas are measured, so that work is skipped when the user does not set the
    // sizes.
    if (state.IOSizeEditing == 0 || !fieldbus ||
        LookupPropertyValue(fieldbus, "[IOSizes]", options) != 2) {
        return false;
    }
    return IOSizesBeyondAreas(fieldbus, options, UsedAreaSizes(options, config));
}

bool IOSizesBeyondAreas(pugi::xml_node fieldbus, pugi::xml_node options, const UsedAreas& used) {
    if (LookupPropertyValue(fieldbus, "[IOSizes]", options) != 2) {
        return false;
    }
    const double in = used.inUse;
    // inOutUse covers both areas. With inUse 100 and inOutUse 160 the output has 60, so an
    // "[OutIOSize]" of 61 is too large and 60 still fits.
    const double out = used.inOutUse - used.inUse;
    return LookupPropertyValue(fieldbus, "[InIOSize]", options) > in ||
           LookupPropertyValue(fieldbus, "[OutIOSize]", options) > out;
}

} // namespace kiv
