#pragma once
// Forms placed in twips were designed for a narrower Windows font: their sizes are minimums here.
// When a window shows, every label, button, check box and group box caption of the parts of it
// that are placed by hand (no Qt layout) grows to its text, and what lies beyond it moves along,
// as if a strip as wide (or high) as the growth were put into the form at the control's old edge:
// controls right of (below) that line move, and so do controls across it that begin after the
// grown one (a button at the end of its row); those that begin with it or before stretch (a box
// under a caption). The container grows by the strip.
// The window itself grows to hold its controls and its caption. Parts with a Qt layout are left
// to the layout. A window whose texts fit is left exactly as placed.
//
// Every process with a QApplication gets this at its start (the platform library installs it);
// fitToText() also fits one window on demand.
class QWidget;

namespace qel {

// Fits the window (and the hand-placed containers inside it) to its texts now.
void fitToText(QWidget* window);

// Width a window's title bar needs for its caption beside the icon and the buttons its flags ask
// for, in pixels of the application font (bold, as title bars show it).
int titleBarWidth(const QWidget* window);

} // namespace qel
