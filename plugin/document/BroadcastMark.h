#pragma once
// What a broadcast is. The protocol's command list names a position in a query frame (its
// broadcast reference) and a value (its broadcast value): a transaction whose frame holds that
// value there goes to every device at once. The frame that decides is the query of the command
// the transaction matches, or the frame layout when it matches none; its entry at the position
// either binds a property of the transaction (the slave address, in the shipped protocols), whose
// value then decides, or holds a fixed value.
//
// Reading a configuration places a transaction in the Broadcaster by this rule, so every other
// part that makes, marks or checks a broadcast asks it too: the inserts give a new Broadcaster
// transaction its mark, the naming pass marks whatever stands in the Broadcaster, the grid refuses
// another value in the mark, and the warnings before writing compare telegrams with it. What
// shows as a broadcast then reads back as one.
#include <string>

#include <pugixml.hpp>

namespace kiv {

class CModbusCommands;
class CModbusTransaction;

struct BroadcastMark {
    // False when the frame marks no broadcast: the protocol names no position, has no frame
    // layout, or the frame is shorter than the position. Such a transaction is never a broadcast.
    bool marked = false;
    // The transaction's property whose value decides; empty when the frame fixes the value.
    std::string property;
    // The value the frame holds at the position when it binds no property (-1: none, the value
    // is typed into each transaction's object and the frame marks nothing fixed).
    double fixedValue = -1;
    // The value that makes a broadcast.
    double broadcastValue = 0;

    // True when a transaction with these values is a broadcast. slaveAddress, when not negative,
    // stands for the transaction's "[SlaveAddress]": a node's transactions go out with their
    // node's address whatever their own property says. A bound property the transaction lacks
    // reads its definition's default; a value that is no number raises AutomationError 13.
    bool Holds(pugi::xml_node transaction, pugi::xml_node options, double slaveAddress = -1) const;
};

// The mark of a query frame (a command's, or the frame layout).
BroadcastMark BroadcastMarkOfFrame(const CModbusCommands& commands,
                                   const CModbusTransaction& query);
// The mark of a command's query (command 1 to Count), or of the frame layout (command 0). An
// index outside the list raises the subscript error (9).
BroadcastMark BroadcastMarkOfCommand(CModbusCommands& commands, int32_t command);
// The mark of a transaction: that of the query of the command it matches, else the frame
// layout's. No mark without a command list. A frame value that is no number raises
// AutomationError 13.
BroadcastMark BroadcastMarkOf(CModbusCommands* commands, pugi::xml_node transaction,
                              pugi::xml_node options);

} // namespace kiv
