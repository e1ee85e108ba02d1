#pragma once
// The plug-in's side of the host's poll cycle: starting a status poll, collecting its answer into
// the words "Success", "Busy" or "TimeOut" (noticing a complete or active sub-network log on the
// way), and what the host tells the plug-in it saw of the link.
#include <string>

namespace kiv {

class ActionCall;
struct FrontContext;

// Starts a status poll unless polling is held off (the node monitor is open). Offline nothing is
// sent, and the next collection reports "TimeOut".
void StartPoll(FrontContext& front);

// Collects the answer of the poll started last, or reports the last collected one again. The
// reply words go into nodeKey; a gateway error answer and a failed collection leave it as it
// came. A collection that fails outright (status 6) ends the pending poll and raises.
void CollectPoll(FrontContext& front, ActionCall& call, std::string& nodeKey);

// The host saw the link go down: a link still online goes offline and a reconnect is offered.
void LinkWentDown(FrontContext& front, ActionCall& call, std::string& nodeKey);

// The host saw the link come up.
void LinkCameUp(FrontContext& front, std::string& nodeKey);

} // namespace kiv
