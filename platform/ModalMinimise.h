#pragma once
// A modal window blocks every other window of the program; left minimised on its own it leaves
// the program unusable with nothing on the screen to bring it back by, and a main window shown
// without the modal windows above it takes no click or key. Modal windows get no minimise button,
// but a window manager may minimise one all the same, or the main window below it. Then all the
// program's windows go down with it, however many modal windows are open one above the other, and
// whichever of them comes back brings the others back with it: the program minimises and restores
// as one. Each window comes back in the state it had (a maximised window maximised), and the
// topmost modal window is put on top with the keyboard.
//
// A window that handles its own minimise (it closes, or hands the minimise to its owner) is left
// to that: the guard only looks at a window still minimised once its own handling is done.
//
// Every process with a QApplication gets this at its start (the platform library installs it).
class QWidget;

namespace qel {

// Takes the program's other windows down with a minimised window while a modal window is open, as
// the guard does when a window manager minimises one; returns false (and does nothing) when
// `window` is no shown, minimised window or no modal window is open.
bool minimiseTogether(QWidget* window);

} // namespace qel
