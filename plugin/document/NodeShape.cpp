/*
 * Checks a node's tree against the layout that reading gives it, in two passes: first the place of
 * each typed element, then the fill of the transaction folders. The insert checks do not predict
 * the result by rules of their own; they carry out the insertion on a scratch copy and run the
 * same check on it. A rule changed in the fault search therefore changes what may be inserted as
 * well.
 */
#include "plugin/document/NodeShape.h"

#include <string_view>
#include <vector>

#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/MessageScheme.h"
#include "plugin/model/FrameObjIDs.h"

namespace kiv {
namespace {

// Whether reading puts an element of this type into that parent. The parent's own place is
// judged when it is met, before its children.
bool placedByReading(std::string_view type, pugi::xml_node parent, bool parentIsNode,
                     int32_t perFolder) {
    if (type == doctype::Transactions) {
        return perFolder > 0 && parentIsNode;
    }
    if (type == doctype::Transaction) {
        // parentIsNode is tested apart from the parent's type because the checked element is
        // treated as a node whatever its own Type says.
        return perFolder > 0 ? !parentIsNode && HasType(parent, doctype::Transactions)
                             : parentIsNode;
    }
    return IsKindName(std::string(type)) && !parentIsNode && HasType(parent, doctype::Transaction);
}

// Null when the position is past the last child. It counts children of every kind, as positionOf
// does, so the two can carry a place from a node to its copy.
pugi::xml_node childAt(pugi::xml_node parent, size_t position) {
    pugi::xml_node c = parent.first_child();
    for (size_t i = 0; c && i < position; ++i) {
        c = c.next_sibling();
    }
    return c;
}

size_t positionOf(pugi::xml_node child) {
    size_t position = 0;
    for (pugi::xml_node s = child.previous_sibling(); s; s = s.previous_sibling()) {
        ++position;
    }
    return position;
}

} // namespace

int32_t TransactionsPerFolder(int32_t messageScheme) {
    return PairsTransactions(messageScheme) ? 2 : 0;
}

std::optional<NodeShapeFault> FindNodeShapeFault(pugi::xml_node node, int32_t messageScheme) {
    const int32_t perFolder = TransactionsPerFolder(messageScheme);
    for (const pugi::xpath_node found : node.select_nodes(".//*[@Type]")) {
        const pugi::xml_node e = found.node();
        const std::string_view type = TypeOf(e);
        // Properties may stand anywhere. Any other typed element has to pass, including one of an
        // unknown type.
        if (type != doctype::Property &&
            !placedByReading(type, e.parent(), e.parent() == node, perFolder)) {
            return NodeShapeFault{NodeShapeFault::Kind::Misplaced, e};
        }
    }
    // Reading fills each folder before it opens the next; only the node's last may stay short,
    // and a folder without transactions leaves nothing in the image to read.
    const std::vector<pugi::xml_node> folders = ChildrenOfType(node, doctype::Transactions);
    for (const pugi::xml_node f : folders) {
        const auto held = static_cast<int32_t>(ChildrenOfType(f, doctype::Transaction).size());
        // With two per folder, 2-2-1 passes; 2-1-2 fails at the second folder, and an empty last
        // folder fails too. Without pairing this loop has nothing to visit, since any folder was
        // already returned as misplaced.
        const bool regrouped =
            f == folders.back() ? held < 1 || held > perFolder : held != perFolder;
        if (regrouped) {
            return NodeShapeFault{NodeShapeFault::Kind::Misgrouped, f, held};
        }
    }
    return std::nullopt;
}

bool ReadsBackWithInsert(pugi::xml_node node, pugi::xml_node element, pugi::xml_node before,
                         int32_t messageScheme) {
    if (!node || !element || (before && before.parent() != node)) {
        return false;
    }
    // The trial runs on a copy so that the caller's tree stays untouched. `before` belongs to the
    // original and cannot be used in the copy, so its position is looked up there instead.
    pugi::xml_document scratch;
    pugi::xml_node copy = scratch.append_copy(node);
    const pugi::xml_node inserted =
        before ? copy.insert_copy_before(element, childAt(copy, positionOf(before)))
               : copy.append_copy(element);
    // A fault the node already had also gives false. Appending a full folder to 2-1 gives 2-1-2
    // and is refused, while inserting it before the last folder gives 2-2-1 and is accepted.
    return inserted && !FindNodeShapeFault(copy, messageScheme);
}

bool ReadsBackWithNewTransactions(pugi::xml_node node, pugi::xml_node before,
                                  int32_t messageScheme) {
    const int32_t perFolder = TransactionsPerFolder(messageScheme);
    pugi::xml_document scratch;
    // Elements with nothing but a Type are enough, as the check looks only at types, places and
    // counts.
    const auto typed = [](pugi::xml_node into, const char* type) {
        pugi::xml_node e = into.append_child(type);
        e.append_attribute("Type").set_value(type);
        return e;
    };
    pugi::xml_node added;
    if (perFolder == 0) {
        added = typed(scratch, doctype::Transaction);
    } else {
        added = typed(scratch, doctype::Transactions);
        for (int32_t i = 0; i < perFolder; ++i) {
            typed(added, doctype::Transaction);
        }
    }
    return ReadsBackWithInsert(node, added, before, messageScheme);
}

} // namespace kiv
