#pragma once
// The monitors' minimise rule: a monitor opened from a window that itself belongs to a top window
// (window, owner, top window) closes on minimise and minimises its owner instead, so it is never
// left minimised behind a hidden owner. Any other chain minimises the window the ordinary way.
#include "plugin/monitors/OwnerMinimise.h"

namespace kiv {

// On the window's minimise: applies the rule (hides the window, minimises the owner) and returns
// true, or returns false and leaves the window alone.
bool MinimiseToOwner(QWidget* window);

} // namespace kiv
