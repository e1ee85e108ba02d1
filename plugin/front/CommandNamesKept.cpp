/*
 * Takes two readings of the same elements: the constructor stores each system-named element with
 * the serial of the command it resolves to, and Keep resolves it again and marks it user-named
 * where the serial differs. Across must build the object before it calls visit, since the first
 * reading has to come from the unedited list.
 */
#include "plugin/front/CommandNamesKept.h"

#include <exception>

#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/CModbusCommands.h"

namespace kiv {

CommandNamesKept::CommandNamesKept(PluginState& state, pugi::xml_node config,
                                   pugi::xml_node options)
    : state_(state), options_(options) {
    if (!config || !state_.Commands) {
        return;
    }
    for (const pugi::xml_node element : CommandNamedElements(config, state_.MessageScheme)) {
        if (UserNameOf(element) != namedby::System) {
            continue;
        }
        if (const int32_t command = commandOf(element); command > 0) {
            noted_.push_back({element, state_.Commands->Serial(command)});
        }
    }
}

int32_t CommandNamesKept::commandOf(pugi::xml_node element) const {
    try {
        return CommandOfNamedElement(state_.Commands.get(), element, options_);
    } catch (const std::exception&) {
        // An exception counts as no command: the constructor then skips the element, while Keep
        // turns one noted earlier into a user-named one.
        return 0;
    }
}

void CommandNamesKept::Keep() const {
    if (!state_.Commands) {
        return;
    }
    for (const Noted& n : noted_) {
        // An element that stopped being system-named during the visit is left as it is.
        if (UserNameOf(n.element) != namedby::System) {
            continue;
        }
        const int32_t now = commandOf(n.element);
        if (now == 0 || state_.Commands->Serial(now) != n.command) {
            SetUserName(n.element, namedby::User);
        }
    }
}

int32_t CommandNamesKept::Across(PluginState& state, pugi::xml_node config, pugi::xml_node options,
                                 const std::function<int32_t()>& visit) {
    const CommandNamesKept names(state, config, options);
    int32_t chosen = 0;
    try {
        chosen = visit();
    } catch (...) {
        names.Keep();
        throw;
    }
    names.Keep();
    return chosen;
}

} // namespace kiv
