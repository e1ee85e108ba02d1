#pragma once
// Writing a configuration (the contract member Config set): into a ".cfg" file with its names file
// beside it, or into the gateway. A download checks the configuration, brings the link up, makes
// sure the gateway is the right product and fieldbus, unlocks it, encodes the configuration with
// the passwords and downloads it, with the protocol's firmware when the gateway needs it. The
// order of the checks and questions is fixed; a question answered No or a window cancelled ends
// it silently.
//
// Errors are AutomationError 0x80040201 with the source and description of the failure (also kept
// as the state's last error text). A failed file write leaves the old files as they were.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class IPluginFront;
class PluginState;

// device: DevDisk (path: the file to write) or DevModule (path: the current file, may be empty).
// Answers whether the configuration was stored: false when a question answered No or a window
// cancelled stopped it, or when the link library could not write the file (it names the file and
// the reason in its own box), so that the caller's command can stop too. A file written becomes
// the plug-in's current file.
bool ConfigSet(PluginState& state, IPluginFront& front, int16_t device, pugi::xml_node options,
               std::string& path, pugi::xml_node config);

} // namespace kiv
