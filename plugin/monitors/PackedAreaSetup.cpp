#include "plugin/monitors/PackedAreaSetup.h"

#include <cmath>

#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {

PackedAreaModel PackedAreaOf(pugi::xml_node options, pugi::xml_node config) {
    int32_t receive = -1;
    int32_t transmit = -1;
    const pugi::xml_node gwy = qel::FindByAttribute("Type", "GWY", config);
    auto location = [&](const char* name) -> int32_t {
        try {
            return static_cast<int32_t>(std::lround(qel::GetPropertyValue(name, gwy, options)));
        } catch (const qel::AutomationError&) {
            return -1;
        }
    };
    if (gwy) {
        if (CounterEnabled(gwy, options, 2)) {
            receive = location("[ReceiveCounterLocation]");
        }
        if (CounterEnabled(gwy, options, 1)) {
            transmit = location("[TransmitCounterLocation]");
        }
    }
    UsedAreas sizes;
    bool handshake = false;
    try {
        sizes = UsedAreaSizes(options, config);
        handshake = IsHandshakeNot3(options, config);
    } catch (const qel::AutomationError&) {
        // No gateway element: no area is used.
    }
    return PackedAreaModel(sizes, handshake, receive, transmit);
}

} // namespace kiv
