#pragma once
// The program's start: one instance per user, the main window's start-up, then the event loop.

namespace host {

// Returns the program's exit code: 0 after a normal end or when another instance runs, 1 when
// the start was abandoned.
int Main(int argc, char** argv);

} // namespace host
