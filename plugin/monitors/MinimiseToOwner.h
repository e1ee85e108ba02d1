#pragma once
// The monitors' minimise rule: a monitor with an owner closes on minimise and minimises the top
// window of its owners instead (the main window), so it is never left minimised while it blocks
// a hidden main window. A window without an owner minimises the ordinary way.
#include "plugin/monitors/OwnerMinimise.h"

namespace kiv {

// On the window's minimise: applies the rule (closes the window, minimises the top owner) and
// returns true, or returns false and leaves the window alone: a window without an owner, or one
// with a modal window open above it, which goes down with the program's other windows. A window
// that refuses the close is shown again in its normal state.
bool MinimiseToOwner(QWidget* window);

} // namespace kiv
