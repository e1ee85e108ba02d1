/*
 * Keeps the slave address of a node and the copies in its transactions equal. The node's value is
 * the source: setting it writes the node's own property first and then runs the mirror, which
 * reads it back and corrects the transactions that differ. Writes create a missing property, while
 * look-ups fall back to the options.
 */
#include "plugin/document/NodeSlaveAddress.h"
#include "plugin/document/PropertyNames.h"

#include <string>

#include "common/NumberText.h"
#include "plugin/document/ConfigurationDocument.h"

namespace kiv {
namespace {

// The element's own address property; a new one stands after its other properties and before
// its child elements, so that a look-up in document order meets it before theirs.
pugi::xml_node ownAddress(pugi::xml_node element) {
    if (pugi::xml_node p = OwnProperty(element, kSlaveAddress)) {
        return p;
    }
    pugi::xml_node before;
    for (pugi::xml_node c : element.children()) {
        // Stops at the first child element that is no property; text and comments are passed over.
        // Without such a child the new property goes to the end.
        if (c.type() == pugi::node_element && std::string_view(c.name()) != doctype::Property) {
            before = c;
            break;
        }
    }
    pugi::xml_node p = before ? element.insert_child_before(doctype::Property, before)
                              : element.append_child(doctype::Property);
    p.append_attribute("Name").set_value(kSlaveAddress);
    return p;
}

void setValue(pugi::xml_node property, double value) {
    pugi::xml_attribute v = property.attribute("Value");
    if (!v) {
        v = property.append_attribute("Value");
    }
    v.set_value(qel::FormatDouble(value).c_str());
}

} // namespace

pugi::xml_node AddressingNode(pugi::xml_node element) {
    // The walk ends at the document itself, which is no element, so an element outside any node
    // gives null.
    for (pugi::xml_node e = element; e && e.type() == pugi::node_element; e = e.parent()) {
        if (HasType(e, doctype::Node)) {
            return e;
        }
    }
    return {};
}

double NodeSlaveAddress(pugi::xml_node node, pugi::xml_node options) {
    return PropertyValue(node, kSlaveAddress, options);
}

bool MirrorNodeSlaveAddress(pugi::xml_node node, pugi::xml_node options) {
    if (!PropertyDefinition(OptionsFolder(options, doctype::Transaction), kSlaveAddress)) {
        return false;
    }
    const double address = NodeSlaveAddress(node, options);
    bool written = false;
    for (const pugi::xml_node t : DescendantsOfType(node, doctype::Transaction)) {
        // Compares numbers, not texts, so "05" is left alone when the address is 5. A transaction
        // whose default already equals the address gets no property of its own.
        if (PropertyValue(t, kSlaveAddress, options) != address) {
            setValue(ownAddress(t), address);
            written = true;
        }
    }
    return written;
}

void SetNodeSlaveAddress(pugi::xml_node node, double value, pugi::xml_node options) {
    // Has to precede the mirroring, which takes the address from the node and would otherwise
    // spread the old one.
    setValue(ownAddress(node), value);
    MirrorNodeSlaveAddress(node, options);
}

} // namespace kiv
