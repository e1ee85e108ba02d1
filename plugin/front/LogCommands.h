#pragma once
// The gateway's sub-network log as the plug-in front drives it: starting it in a chosen mode,
// reading it out and showing it, changing the length of its buffer, and collecting the final
// status of a request that is running (the poll's among others).
#include <cstddef>
#include <cstdint>
#include <string>

namespace kiv {

class ActionCall;
class gwycfgDecl;
struct FrontContext;

// LogMode when no log runs.
inline constexpr int32_t kNoLogMode = 99;

// The largest log read out in one go, in bytes: four times the biggest buffer the gateway can be
// given (512 entries of 5 bytes). A gateway that never sends the empty answer that ends its log
// stops being read here, and what came so far is shown.
inline constexpr size_t kLogReadLimit = 4 * 512 * 5;

// The status of the running request, collected once (1 while it still runs). Status 6 raises
// 0x80040201, source "GetResponse", "GWYCOM Other Error"; every other status is returned.
int16_t GetCommandResponse(gwycfgDecl& link);

// Reads the log out piece by piece (stopping the log) and shows it in the log monitor; with no
// byte read, the information message 1234. A link that fails on the way ends the read without
// a message of its own (the link wrappers report a lost link once). Raises what the monitor
// window raises.
void ReadModuleLog(FrontContext& front);

// The log-length dialog on the plug-in's LogLength; nothing is sent to the gateway.
void EditLogLength(FrontContext& front, bool toBig);

// Starts the log in the mode the user chooses. A start the gateway refuses with an error answer
// puts LogMode to 99 and records error 1220 on the call; a refused length opens the length
// dialog and starts again with the new length, until the dialog leaves the length as it was,
// which ends the start without a log and puts LogMode back. Connected becomes true in any case.
void StartLog(FrontContext& front, ActionCall& call);

// Ends the log mode and reads the log out; the reply asks the host to rebuild.
void StopLog(FrontContext& front, ActionCall& call, std::string& nodeKey);

} // namespace kiv
