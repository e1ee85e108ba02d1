#include "plugin/monitors/PackedAreaSetup.h"

#include <cmath>
#include <utility>

#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {

namespace {

// The failure path returns its own zero sizes: with an object assigned inside the try block, the
// compiler of the supported platform (GCC 12, -O2) dropped the object's zero start and left the
// failure path reading stack bytes.
std::pair<UsedAreas, bool> usedAreasOf(pugi::xml_node options, pugi::xml_node config) {
    try {
        return {UsedAreaSizes(options, config), IsHandshakeNot3(options, config)};
    } catch (const qel::AutomationError&) {
        // No gateway element, or a place that is no number: no area is used.
        return {UsedAreas{}, false};
    }
}

} // namespace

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
    const auto [sizes, handshake] = usedAreasOf(options, config);
    return PackedAreaModel(sizes, handshake, receive, transmit);
}

} // namespace kiv
