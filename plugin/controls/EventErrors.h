#pragma once
// No exception crosses Qt's event dispatch: a control that raises its events from a mouse or key
// handler runs them through raiseEvent, which shows an error of the owner's handler in a message
// box and lets the control go on.
#include <exception>
#include <functional>

namespace kiv {

// Shows the error's text in a critical message box.
void showEventError(const std::exception& error);

// Calls raise; an exception it throws is shown and goes no further. False when one was thrown.
bool raiseEvent(const std::function<void()>& raise);

} // namespace kiv
