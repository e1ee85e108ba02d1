#pragma once
// The one rule for which moves of the keyboard end an in-place edit. Every editor that ends its
// edit on a loss of focus asks it (the grid's text box and the grid itself, the frame editor and
// the grid that places it, the tree's name editor, the command editor's ID box), so that they
// cannot come to differ.
//
// Only the person leaving the cell for another control of its window ends the edit: a click on
// another cell or control, Tab, or the program taking the keyboard from the window's controls
// while the window keeps it (it disables or hides them for a command, which then finds the value
// in). Everything else only lends the keyboard, and the edit gets it back as it was, text and
// cursor: another window, a message box of the program, the window manager (a press on the
// frame, a move, a resize, minimising), a popup menu or list, and the menu bar (Alt alone, or a
// menu closed with Escape, keeps the keyboard in the bar until the next Escape).
class QFocusEvent;
class QWidget;

namespace qel {

// For an editor's focus-out, asked while it is delivered: the keyboard has just left `edit` (a
// text box, or a control whose inner controls all serve the one edit) for the event's reason, and
// QApplication::focusWidget() has it now (none when no widget of the program has it).
bool LeavesTheEdit(const QWidget* edit, const QFocusEvent& focusOut);

// For a watcher of QApplication::focusChanged, which comes right after the focus-out and tells no
// reason: the keyboard went from inside `edit` to `now`. The state of the application at that
// moment (its active window, an open popup) tells what the reason would.
bool LeavesTheEdit(const QWidget* edit, const QWidget* now);

// Whether `other` is another control of `edit`'s window that the person can go to from the edit,
// or come to it from: not inside the edit, not the menu bar, and no popup open meanwhile. A move
// of the keyboard from such a control into the edit enters it; one back from a loan does not.
bool IsAnotherControlOfItsWindow(const QWidget* edit, const QWidget* other);

} // namespace qel
