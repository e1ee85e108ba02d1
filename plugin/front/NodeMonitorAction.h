#pragma once
// The node menu's monitor: opens the node monitor window on one node, unless the link library
// still works on a request that is not the status poll's. While the window is open the status
// poll starts no request.
#include <cstdint>
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "interfaces/ContractTypes.h"

namespace kiv {

class ActionCall;
struct FrontContext;

// Collects the link library's current answer; true when a request other than the status poll's
// still runs, so the monitor must not open.
bool NodeMonitorBlocked(FrontContext& front, ActionCall& call);
// Shows the monitor of the element nodeKey with the plug-in's icons (icon(n) is icon n).
void OpenNodeMonitor(FrontContext& front, const std::function<qel::PicturePtr(int32_t)>& icon,
                     pugi::xml_node options, pugi::xml_node config, const std::string& nodeKey);

} // namespace kiv
