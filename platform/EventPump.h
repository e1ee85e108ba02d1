#pragma once
// Letting window events run during a wait, and handing window work to the GUI thread.
#include <functional>

namespace qel {

// Runs pending window events when an application object exists and the caller is on its thread;
// otherwise does nothing.
void pumpEvents();

// True while pumpEvents() runs on this thread, so a request started from inside such a wait can be
// refused instead of run.
bool insideEventPump();

// Queues work to run on the application's thread (also when called from that thread: it runs
// when events are next processed). False, and nothing is run, when there is no application.
bool postToGuiThread(std::function<void()> work);

// True on the thread of the widget application, the only thread that may touch windows; false on
// other threads and when there is no widget application (none at all, or a console one).
bool onGuiThread();

} // namespace qel
