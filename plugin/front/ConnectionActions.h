#pragma once
// Connecting to the gateway and leaving it, and the serial port the link uses: the user's connect
// and disconnect, the host's reconnect after a lost link, the Ports menu's port choice and the
// refresh of the port list behind it.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class ActionCall;
struct FrontContext;

// True when index is the Ports menu's item of a port of the current list.
bool IsPortChoice(const FrontContext& front, int32_t index);

// Goes online and reads the gateway's status until it answers or the user cancels (then the
// link stays offline). A pending reconnect is done with.
void Connect(FrontContext& front);

// Goes offline for as long as the user wants; the reply asks the host to rebuild.
void Disconnect(FrontContext& front, ActionCall& call, std::string& nodeKey);

// Makes the port of a Ports menu index the one in use and marks it in the options' Ports menu.
// Offline it is only remembered; online the link moves to it and reads the fieldbus type until
// the gateway gives one or the user cancels.
void ChoosePort(FrontContext& front, int32_t index, pugi::xml_node options);

// Lists the serial ports again ("dev" among the start options lists them with their attributes
// too) and rebuilds the options' Ports menu. Never raises.
void RefreshPortList(FrontContext& front, pugi::xml_document* options);

} // namespace kiv
