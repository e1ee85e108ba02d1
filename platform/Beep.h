#pragma once
// The system's warning sound, one function in the layer so that a test can hear it: a handler
// installed with setBeepHandler() is called in place of the sound.
#include <functional>

namespace qel {

// Sounds the bell (nothing without a QApplication), or calls the installed handler.
void beep();
// Installs a handler for every beep of the process (empty: back to the real sound).
void setBeepHandler(std::function<void()> handler);

} // namespace qel
