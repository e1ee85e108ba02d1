#pragma once
// The slave address of a node and of its transactions. A node's transactions reach the gateway
// with the node's slave address: the image writes the node's into every one of their blocks, and
// reading a file gives them that one back. A transaction's own "[SlaveAddress]" property below a
// node is therefore only a copy of the node's, kept equal to it so that the grid shows for the
// transaction what is saved; an edit of it is an edit of the node's.
#include <pugixml.hpp>

namespace kiv {

// The node whose address the element's transactions take: the nearest "Node" at or above the
// element; null for the broadcaster, the error handler and everything outside the sub-network.
pugi::xml_node AddressingNode(pugi::xml_node element);

// The node's slave address as it is saved: its own property, else the node folder's default.
// A value that is no number raises AutomationError 13.
double NodeSlaveAddress(pugi::xml_node node, pugi::xml_node options);

// Copies the node's slave address into the "[SlaveAddress]" property of each of its transactions
// that shows another value (a transaction without the property shows the transaction folder's
// default). Nothing is made when the options show no slave address for transactions. True when a
// value was written.
bool MirrorNodeSlaveAddress(pugi::xml_node node, pugi::xml_node options);

// Makes value the node's slave address: its own property (made before its transactions when it
// has none), then copied to its transactions.
void SetNodeSlaveAddress(pugi::xml_node node, double value, pugi::xml_node options);

} // namespace kiv
