#pragma once
// Input refused while a command runs. The program whose window refuses it tells the person in its
// own way (a beep and a notice in its status bar); the windows a library shows during a command
// (a wait box, a progress window) refuse alike and tell it through this one function.
#include <functional>

class QWidget;

namespace qel {

// Tells the person that their click, key or close was not taken: through the installed handler,
// or with a beep when none is installed.
void tellInputRefused();
// Installs the program's way of telling (empty: back to the beep).
void setInputRefusedHandler(std::function<void()> handler);

// Keeps a window that shows a command's wait on the screen until the command closes it itself.
// A close asked for by the person (the title bar's X, Alt+F4) is refused: with onClose, the
// window's own answer is called instead (a wait that can stop cancels there); without it, the
// refusal is told. A minimised window comes back at once. The guard is a child of window.
void keepShownUntilDone(QWidget* window, std::function<void()> onClose = {});

} // namespace qel
