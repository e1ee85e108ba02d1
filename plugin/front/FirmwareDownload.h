#pragma once
// Firmware downloads to the gateway (through its boot loader) and to its fieldbus module. Each
// waits until the link library has finished the whole transfer and raises error 0x80040201,
// source "Config", when it failed: text 1074 when the link was busy with another request, 1059
// for a time-out, a transfer failure, no open port or any other failure, 1220 when the gateway
// answered with an error. Cancelling the file dialog ends a download silently, and so does a file
// that the link library refused with its own box before sending anything.
#include <pugixml.hpp>

namespace kiv {

class PluginState;

// To the gateway, from the protocol's firmware file (its ".a37" beside the product files); with
// askForFile the user chooses the file, starting from that one each time, as it is the one that
// fits the configuration's protocol. Without, the path is used as it is, whether or not the file
// exists: the link library reports a missing file.
void DownloadFirmware(PluginState& state, pugi::xml_node options, bool askForFile);

// To the fieldbus module, from a file the user chooses: the dialog starts at the file of the last
// download to the module that went through (a relative or vanished one: its name in the user's
// folder), before any in the user's folder. Neither download moves the user's folder.
void DownloadFirmwareToModule(PluginState& state);

} // namespace kiv
