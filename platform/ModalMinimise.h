#pragma once
// A modal window blocks every other window of the program; left minimised on its own it leaves
// the program unusable with nothing on the screen to bring it back by. Modal windows get no
// minimise button, but a window manager may minimise one all the same. Then the program's other
// windows go down with it, and whichever of them comes back (or the modal window itself) brings
// the others back with it: the program minimises and restores as one.
//
// A window that handles its own minimise (it closes, or hands the minimise to its owner) is left
// to that: the guard only looks at a modal window still minimised once its own handling is done.
//
// Every process with a QApplication gets this at its start (the platform library installs it).
class QWidget;

namespace qel {

// Takes the program's other windows down with a minimised modal window, as the guard does when a
// window manager minimises one; returns false (and does nothing) when `window` is no shown, modal,
// minimised window.
bool minimiseTogether(QWidget* window);

} // namespace qel
