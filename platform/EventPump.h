#pragma once
// Letting window events run during a wait, and handing window work to the GUI thread.
#include <chrono>
#include <functional>

namespace qel {

// Runs pending window events but the person's input (clicks, keys), which waits for the event
// loop, when an application object exists and the caller is on its thread; otherwise does
// nothing.
void pumpEvents();

// True while pumpEvents() or an event-running waitUntil() runs events on this thread, so a request
// started from inside such a wait can be refused instead of run.
bool insideEventPump();

enum class WaitEvents {
    Run,  // window events run while waiting (when the caller is on the application's thread)
    Hold, // the thread only sleeps
};

// Waits until `done` answers true, asking it first at once and then whenever the thread wakes:
// on an event (Run), on wakeWaits(), or at the latest after `recheck`. The thread sleeps in
// between instead of spinning, so a long wait costs next to no CPU.
void waitUntil(const std::function<bool()>& done, WaitEvents events,
               std::chrono::milliseconds recheck = std::chrono::milliseconds(50));

// Wakes every waitUntil() so that it asks its condition again at once; callable from any thread
// (a worker that has just stored a result calls it).
void wakeWaits();

// Queues work to run on the application's thread (also when called from that thread: it runs
// when events are next processed). False, and nothing is run, when there is no application.
bool postToGuiThread(std::function<void()> work);

// True on the thread of the widget application, the only thread that may touch windows; false on
// other threads and when there is no widget application (none at all, or a console one).
bool onGuiThread();

} // namespace qel
