/*
 * Describes an element by the steps leading to it: the constructor climbs from the element to the
 * root and reverses what it noted, and find walks the same steps down, giving up at the first
 * level that no longer fits. Both count siblings with alike, so their numbers can be compared.
 */
#include "host/CommandTarget.h"

#include <algorithm>
#include <string_view>

namespace host {

namespace {

bool alike(pugi::xml_node element, std::string_view tag, std::string_view type,
           std::string_view name) {
    return element.type() == pugi::node_element && tag == element.name() &&
           type == element.attribute("Type").value() && name == element.attribute("Name").value();
}

} // namespace

CommandTarget::CommandTarget(const qel::XmlDocument& config, pugi::xml_node element) {
    if (!config || !element || element.root() != config->root())
        return;
    std::vector<Step> steps;
    // The climb ends at the document node, which is no element; find starts from that node.
    for (pugi::xml_node e = element; e && e.type() == pugi::node_element; e = e.parent()) {
        Step step{e.name(), e.attribute("Type").value(), e.attribute("Name").value(), 0, 0};
        for (pugi::xml_node sibling : e.parent().children()) {
            // Tested before counting, so e is not among those before it: the second of three alike
            // gets alikeBefore 1 and alike 3.
            if (sibling == e)
                step.alikeBefore = step.alike;
            if (alike(sibling, step.tag, step.type, step.name))
                ++step.alike;
        }
        steps.push_back(std::move(step));
    }
    std::ranges::reverse(steps);
    config_ = config;
    steps_ = std::move(steps);
}

pugi::xml_node CommandTarget::find(const qel::XmlDocument& config) const {
    // A configuration already freed locks to null, which never equals the non-null config.
    if (steps_.empty() || !config || config_.lock() != config)
        return {};
    pugi::xml_node at = config->root();
    for (const Step& step : steps_) {
        pugi::xml_node found;
        size_t seen = 0;
        for (pugi::xml_node child : at.children()) {
            if (!alike(child, step.tag, step.type, step.name))
                continue;
            if (seen == step.alikeBefore)
                found = child;
            ++seen;
        }
        // The count runs over all children for this test: with one of three alike removed, seen is
        // 2 and the result is none.
        if (!found || seen != step.alike)
            return {};
        at = found;
    }
    return at;
}

} // namespace host
