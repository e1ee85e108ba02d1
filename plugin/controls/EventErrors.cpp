/*
 * Keeps a handler's std::exception from unwinding through Qt's event dispatch by catching it,
 * showing its text and returning false.
 */
#include "plugin/controls/EventErrors.h"

#include "platform/Prompts.h"

namespace kiv {

void showEventError(const std::exception& error) {
    qel::msgBox(error.what(), qel::mb::OKOnly | qel::mb::Critical);
}

bool raiseEvent(const std::function<void()>& raise) {
    try {
        raise();
        return true;
    } catch (const std::exception& error) {
        showEventError(error);
        return false;
    }
}

} // namespace kiv
