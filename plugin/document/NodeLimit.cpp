/*
 * Counts a configuration's nodes, compares the count with the state's limit and tells the user
 * when an addition would pass it.
 */
#include "plugin/document/NodeLimit.h"

#include <string>

#include "platform/Prompts.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {
constexpr int32_t kTextPastNodeLimit = 1551;
constexpr int32_t kTextLimitTitle = 1079;
} // namespace

int32_t NodesIn(pugi::xml_node config) {
    return static_cast<int32_t>(CountDescendantsOfType(RootElement(config), doctype::Node));
}

bool NodeLimitAllows(const PluginState& state, int32_t nodes) {
    return nodes <= state.MaxNodes;
}

bool NodeLimitRefused(PluginState& state, pugi::xml_node config, int32_t adding) {
    const int32_t count = NodesIn(config) + adding;
    // Adding nothing is never refused, even when the configuration is already past the limit. With
    // a limit of 32, 31 nodes plus 1 pass, while 31 plus 2 show the box with 33 and 32.
    if (adding <= 0 || NodeLimitAllows(state, count)) {
        return false;
    }
    qel::msgBox(
        filledText(state.Text(kTextPastNodeLimit),
                   {{"XXXX", std::to_string(count)}, {"YYYY", std::to_string(state.MaxNodes)}}),
        qel::mb::Information, state.Text(kTextLimitTitle));
    return true;
}

} // namespace kiv
