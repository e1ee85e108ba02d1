/*
 * Keeps the last error of an action and undoes its protocol and interface selection. The
 * constructor notes both indexes, and the exception overload turns what was thrown into a number
 * and a text for the public Record, which stores them and puts the indexes back.
 */
#include "plugin/front/ActionCall.h"

#include "platform/AutomationError.h"
#include "plugin/document/PluginState.h"

namespace kiv {

ActionCall::ActionCall(PluginState& state)
    : state_(state), protocolIndex_(state.ProtocolIndex), interfaceIndex_(state.InterfaceIndex) {}

void ActionCall::Record(int32_t number, std::string description) {
    number_ = number;
    // An error without a description would read as none at the end of the action.
    text_ = description.empty() ? "Error " + std::to_string(number) : std::move(description);
    state_.ProtocolIndex = protocolIndex_;
    state_.InterfaceIndex = interfaceIndex_;
}

void ActionCall::Record(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const qel::AutomationError& e) {
        // The AutomationError handler has to stand before the general one, which would lose its
        // number.
        Record(e.number(), e.description());
    } catch (const std::bad_alloc&) {
        Record(qel::rterr::OutOfMemory, "Out of memory");
    } catch (const std::exception& e) {
        Record(qel::rterr::InvalidCall, e.what());
    } catch (...) {
        Record(qel::rterr::InvalidCall, "Unknown error");
    }
}

} // namespace kiv
