#pragma once
// The start options the host hands over once at its start: kept for later actions, the switches
// "UseRegistry" (any letter case) and "dev" (exactly so; the link library's debug window and the
// port listing), each recognised only as a whole argument. The link library is initialised and
// the link left offline; the port opens only when the user connects.
#include <string>

namespace kiv {

class ActionCall;
struct FrontContext;

// Without any serial port, records error 0x80040200 (text 1057) on the call and goes on.
void ApplyStartOptions(FrontContext& front, ActionCall& call, const std::string& options);

} // namespace kiv
