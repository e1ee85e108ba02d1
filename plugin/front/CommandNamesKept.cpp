#include "plugin/front/CommandNamesKept.h"

#include <exception>

#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/PluginState.h"

namespace kiv {

CommandNamesKept::CommandNamesKept(PluginState& state, pugi::xml_node config,
                                   pugi::xml_node options)
    : state_(state), options_(options) {
    // With message scheme 3 the transactions stand under the node without folders.
    if (!config || !state_.Commands || state_.MessageScheme == 3) {
        return;
    }
    for (const pugi::xml_node node : DescendantsOfType(config, doctype::Node)) {
        for (const pugi::xml_node folder : ChildrenOfType(node, doctype::Transactions)) {
            if (UserNameOf(folder) == namedby::System && matchedCommand(folder) > 0) {
                matched_.push_back(folder);
            }
        }
    }
}

int32_t CommandNamesKept::matchedCommand(pugi::xml_node folder) const {
    int32_t command = 0;
    bool first = true;
    try {
        for (const pugi::xml_node t : ChildrenOfType(folder, doctype::Transaction)) {
            const int32_t identified = IdentifyCommand(state_.Commands.get(), t, options_, false);
            if (!first && identified != command) {
                return 0;
            }
            command = identified;
            first = false;
        }
    } catch (const std::exception&) {
        // A value that is no number: the naming pass tells of it; no name is kept for it here.
        return 0;
    }
    return command;
}

void CommandNamesKept::Keep() const {
    if (!state_.Commands) {
        return;
    }
    for (const pugi::xml_node folder : matched_) {
        if (UserNameOf(folder) == namedby::System && matchedCommand(folder) == 0) {
            SetUserName(folder, namedby::User);
        }
    }
}

} // namespace kiv
