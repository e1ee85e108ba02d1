/*
 * Collects the transactions whose slave-address byte differs from the address they ought to carry.
 * The frame layout of command 0 says where the address object stands and what kind it has; that
 * place is then looked up among each transaction's own frame objects and the value there is
 * compared. Nodes are walked first, against their own slave address, then Broadcasters against the
 * broadcast value, both adding to one list.
 */
#include "plugin/document/TelegramAddresses.h"
#include "plugin/document/PropertyNames.h"

#include <memory>

#include "platform/AutomationError.h"
#include "plugin/document/BroadcastMark.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/NodeSlaveAddress.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {
namespace {

// The position (from 0) and kind of the object the layout links to the slave address; a negative
// position when the layout links none.
struct AddressPlace {
    // Stays negative until a link is found; addOffTransactions tests for that before it indexes
    // with it.
    int32_t position = -1;
    int32_t kind = 0;
};

AddressPlace addressPlace(CModbusCommands& commands, int32_t direction) {
    std::shared_ptr<CModbusTransaction> layout;
    try {
        layout = direction == kDirectionResponse ? commands.Response(0) : commands.Query(0);
    } catch (const qel::AutomationError& e) {
        // Only an object that is not set counts as having no layout; any other error goes on to
        // the caller.
        if (e.number() != qel::rterr::ObjectNotSet) {
            throw;
        }
        return {};
    }
    for (int16_t j = 1; j <= layout->Count(); ++j) {
        if (layout->Link(j) == kSlaveAddress) {
            // Links count from 1, the frame objects from 0: a link found at j = 2 gives position
            // 1.
            return {j - 1, layout->ID(j)};
        }
    }
    return {};
}

// Adds the holder's transactions whose slave-address byte is not `address`.
void addOffTransactions(CModbusCommands& commands, pugi::xml_node holder, double address,
                        bool broadcast, pugi::xml_node options, std::vector<TelegramAddress>& off) {
    for (const pugi::xml_node t : DescendantsOfType(holder, doctype::Transaction)) {
        const auto direction = static_cast<int32_t>(LookupPropertyValue(t, kInstanceType, options));
        const AddressPlace place = addressPlace(commands, direction);
        const std::vector<pugi::xml_node> objects = FrameObjects(t);
        // A transaction too short to reach the position is passed over, not reported: position 1
        // needs at least two objects.
        if (place.position < 0 || static_cast<size_t>(place.position) >= objects.size()) {
            continue;
        }
        const pugi::xml_node object = objects[static_cast<size_t>(place.position)];
        // An object of another kind, or one without a value of its own, gives no address byte to
        // compare.
        if (KindID(std::string(TypeOf(object))) != place.kind || !OwnProperty(object, kValue)) {
            continue;
        }
        const double telegram = LookupPropertyValue(object, kValue, options);
        if (telegram != address) {
            off.push_back({t, telegram, address, broadcast});
        }
    }
}

} // namespace

std::vector<TelegramAddress> TelegramsOffTheirNode(PluginState& state, pugi::xml_node config,
                                                   pugi::xml_node options) {
    std::vector<TelegramAddress> off;
    if (!state.Commands) {
        return off;
    }
    CModbusCommands& commands = *state.Commands;
    const pugi::xml_node root = RootElement(config);
    for (const pugi::xml_node node : DescendantsOfType(root, doctype::Node)) {
        addOffTransactions(commands, node, NodeSlaveAddress(node, options), false, options, off);
    }
    // Where the protocol's frame marks broadcasts by the slave address, a telegram of the
    // Broadcaster addresses every device.
    if (const BroadcastMark mark = BroadcastMarkOfCommand(commands, 0);
        mark.property == kSlaveAddress) {
        // Here the expected address is the protocol's broadcast value, not that of any node, and
        // the entries are flagged as broadcast.
        for (const pugi::xml_node b : DescendantsOfType(root, doctype::Broadcaster)) {
            addOffTransactions(commands, b, mark.broadcastValue, true, options, off);
        }
    }
    return off;
}

} // namespace kiv
