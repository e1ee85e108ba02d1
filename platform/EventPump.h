#pragma once
// Letting window events run during a wait.
namespace qel {

// Runs pending window events when an application object exists and the caller is on its thread;
// otherwise does nothing.
void pumpEvents();

// True while pumpEvents() runs on this thread, so a request started from inside such a wait can be
// refused instead of run.
bool insideEventPump();

} // namespace qel
