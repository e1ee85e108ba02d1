/*
 * Decides whether a transaction goes to every device at once. A mark is first built from a query
 * frame, found through the transaction's command or given directly. Holds then compares the marked
 * entry with the broadcast value, for a bound property or a fixed value.
 */
#include "plugin/document/BroadcastMark.h"

#include <memory>

#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/PropertyNames.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"

namespace kiv {

bool BroadcastMark::Holds(pugi::xml_node transaction, pugi::xml_node options,
                          double slaveAddress) const {
    if (!marked) {
        return false;
    }
    if (property.empty()) {
        return fixedValue == broadcastValue;
    }
    // A given node address wins over the transaction's own property, but just when the mark is
    // bound to the slave address. Any other property is looked up as usual.
    if (property == kSlaveAddress && slaveAddress >= 0) {
        return slaveAddress == broadcastValue;
    }
    return LookupPropertyValue(transaction, property, options) == broadcastValue;
}

BroadcastMark BroadcastMarkOfFrame(const CModbusCommands& commands,
                                   const CModbusTransaction& query) {
    BroadcastMark mark;
    // The reference counts from 0, the frame's entries from 1. With 8 entries, reference 7 means
    // entry 8, and reference 8 gives no mark.
    const int32_t position = commands.BroadcastReference + 1;
    if (commands.BroadcastReference < 0 || position > query.Count()) {
        return mark;
    }
    const auto entry = static_cast<int16_t>(position);
    mark.marked = true;
    mark.property = query.Link(entry);
    mark.fixedValue = query.Value(entry);
    mark.broadcastValue = commands.BroadcastValue;
    return mark;
}

BroadcastMark BroadcastMarkOfCommand(CModbusCommands& commands, int32_t command) {
    if (commands.BroadcastReference < 0) {
        return {};
    }
    std::shared_ptr<CModbusTransaction> query;
    try {
        query = commands.Query(command);
    } catch (const qel::AutomationError& e) {
        // No frame layout: nothing marks a broadcast.
        if (e.number() != qel::rterr::ObjectNotSet) {
            throw;
        }
    }
    // The query is null here after the error caught above.
    return query ? BroadcastMarkOfFrame(commands, *query) : BroadcastMark{};
}

BroadcastMark BroadcastMarkOf(CModbusCommands* commands, pugi::xml_node transaction,
                              pugi::xml_node options) {
    if (commands == nullptr || commands->BroadcastReference < 0) {
        return {};
    }
    // The command as reading identifies it, whatever element holds the transaction: reading
    // has only the transaction to go by.
    return BroadcastMarkOfCommand(*commands,
                                  IdentifyCommand(commands, transaction, options, false));
}

} // namespace kiv
