#pragma once
// Forms placed in twips were designed for a narrower Windows font: their sizes are minimums here.
// When a window shows, every label, button, check box and group box caption of the parts of it
// that are placed by hand (no Qt layout) grows to its text, and what lies beyond it moves along,
// as if a strip as wide (or high) as the growth were put into the form at the control's old edge:
// controls right of (below) that line move, and so do controls across it that begin after the
// grown one (a button at the end of its row); those that begin with it or before stretch (a box
// under a caption). The container grows by the strip.
// The window itself grows to hold its controls and its caption; a layout that fixes its window's
// size keeps room for the caption among its items. Parts with a Qt layout are otherwise left to
// the layout. A window whose texts fit is left exactly as placed.
//
// Every process with a QApplication gets this at its start (the platform library installs it);
// fitToText() also fits one window on demand.
class QFont;
class QWidget;

namespace qel {

// Fits the window (and the hand-placed containers inside it) to its texts now.
void fitToText(QWidget* window);

// The font window managers draw captions in: the application font, bold and one point larger.
QFont titleBarFont();

// Width a window's title bar needs for its caption in titleBarFont() beside the window icon and
// three title buttons. Every window is at least this wide: the form fitting, the message boxes and
// the text-fits check all measure titles with it.
int titleBarWidth(const QWidget* window);

} // namespace qel
