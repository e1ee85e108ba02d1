#pragma once
// The element a command was chosen for, taken when it is chosen so that the command can find it
// again when it runs later: by the configuration it belongs to and by the elements on its way
// down from the root. A node key cannot serve (the tree renumbers the keys at every rebuild), nor
// can a handle into the document (an action may remove the element or replace the whole
// configuration meanwhile).
#include "interfaces/ContractTypes.h"

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace host {

class CommandTarget {
public:
    // No element.
    CommandTarget() = default;
    // element of config; no element when element is none or config does not hold it.
    CommandTarget(const qel::XmlDocument& config, pugi::xml_node element);

    // Whether no element was taken.
    bool empty() const { return steps_.empty(); }
    // The element in config: none when config is not the configuration it was taken from (another
    // was opened or made since), or when the element or one above it is gone or has another tag,
    // type or name by now. Among siblings alike (same tag, type and name) it is known by its
    // place; once their number has changed, which one it is can no longer be told: none.
    pugi::xml_node find(const qel::XmlDocument& config) const;

private:
    // One element on the way down: what it is, and its place among its siblings alike.
    struct Step {
        std::string tag;
        std::string type;
        std::string name;
        size_t alikeBefore = 0;
        size_t alike = 1;
    };
    std::weak_ptr<pugi::xml_document> config_;
    // From the root element down to the element.
    std::vector<Step> steps_;
};

} // namespace host
