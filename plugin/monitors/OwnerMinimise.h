#pragma once
// A monitor window does not sit minimised on its own while it holds the program modal: it closes
// and the program's top window (the main window that owns it, directly or through other windows)
// goes down instead, so the program leaves the screen as one and comes back free to use.
// Only that owner-chain decision lives here.
class QWidget;

namespace kiv {

// The window that owns a top-level window (the top-level window of its parent), or null.
QWidget* OwnerOf(const QWidget* window);
// The window to minimise in place of `window`: the end of its chain of owners, the owner that has
// no owner itself; null when the window has no owner and is to be minimised as usual.
QWidget* OwnerToMinimise(const QWidget* window);

} // namespace kiv
