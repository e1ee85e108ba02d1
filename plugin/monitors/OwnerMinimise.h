#pragma once
// A monitor window opened from a window that is itself owned by the main window does not sit
// minimised on its own: it closes and its owner goes down instead, so the program leaves the screen
// as one. Only that owner-chain decision lives here.
class QWidget;

namespace kiv {

// The window that owns a top-level window (the top-level window of its parent), or null.
QWidget* OwnerOf(const QWidget* window);
// The owner to minimise in place of `window`: its owner O when O has an owner O2 and O2 has none;
// null when the window is to be minimised as usual.
QWidget* OwnerToMinimise(const QWidget* window);

} // namespace kiv
