#pragma once
// Where a node's elements may stand: where reading a configuration back (opening its file,
// scanning the gateway) puts them. The image keeps a node's transactions in order and nothing of
// its folders, so the reading makes the folders anew: with a message scheme that pairs, it puts
// them two by two into Transactions folders, a node's odd last one into a folder of its own; with
// scheme 3 straight into the node. Frame objects stand in their transactions.
//
// The decoder groups by this rule; the node-file reader refuses a node that it would not bring
// back as it stands, and the menus offer no insert and no paste that would give such a node. So
// every node the tree holds is one that a node file can carry and load again.
#include <cstdint>
#include <optional>

#include <pugixml.hpp>

namespace kiv {

// How many transactions reading puts into one Transactions folder; 0 when the scheme puts them
// straight into the node.
int32_t TransactionsPerFolder(int32_t messageScheme);

// An element of a node that reading back would not bring back where it stands.
struct NodeShapeFault {
    enum class Kind {
        // It stands where reading never puts its type: a transaction outside a folder where the
        // scheme pairs, a folder where it does not, a folder in a folder, a frame object outside
        // a transaction, a node or a mailbox in a node, an element of no type reading knows.
        Misplaced,
        // A Transactions folder that holds other than TransactionsPerFolder transactions while it
        // is not the node's last folder, or none while it is: reading would regroup or drop it.
        Misgrouped,
    };
    Kind kind = Kind::Misplaced;
    pugi::xml_node element;
    int32_t transactions = 0; // Misgrouped: how many the folder holds
};

// The node's first misplaced element in document order, else its first misgrouped folder
// (elements without a "Type" and properties are not placed and never count); nullopt when the node
// reads back as it stands. An element that is no node is looked at as if it were one.
std::optional<NodeShapeFault> FindNodeShapeFault(pugi::xml_node node, int32_t messageScheme);

// Whether the node still reads back as it stands with a copy of `element` inserted in front of
// `before` (one of the node's children) or, with a null `before`, as the node's last child. False
// when `element` is null or `before` no child of the node. Neither is changed.
bool ReadsBackWithInsert(pugi::xml_node node, pugi::xml_node element, pugi::xml_node before,
                         int32_t messageScheme);

// The same for the transactions that the menus add to a node at once: a full folder of new
// transactions where the scheme pairs, one transaction where it does not.
bool ReadsBackWithNewTransactions(pugi::xml_node node, pugi::xml_node before,
                                  int32_t messageScheme);

} // namespace kiv
