#include "plugin/document/ConfigChecks.h"

#include <set>

#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {

bool HasDuplicateSlaveAddress(pugi::xml_node config, pugi::xml_node options) {
    std::set<double> seen;
    for (const pugi::xml_node node : DescendantsOfType(RootElement(config), doctype::Node)) {
        if (!seen.insert(LookupPropertyValue(node, "[SlaveAddress]", options)).second) {
            return true;
        }
    }
    return false;
}

bool CheckIOSizes(const PluginState& state, pugi::xml_node options, pugi::xml_node config) {
    const pugi::xml_node fieldbus = DeviceElement(config, doctype::Fieldbus);
    if (state.IOSizeEditing == 0 || !fieldbus ||
        LookupPropertyValue(fieldbus, "[IOSizes]", options) != 2) {
        return false;
    }
    const UsedAreas used = UsedAreaSizes(options, config);
    const double in = used.inUse;
    const double out = used.inOutUse - used.inUse;
    return LookupPropertyValue(fieldbus, "[InIOSize]", options) > in ||
           LookupPropertyValue(fieldbus, "[OutIOSize]", options) > out;
}

} // namespace kiv
