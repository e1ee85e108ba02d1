#pragma once
// Builds the options document for one physical interface and one protocol from "radova.ini" and
// the protocol's ".opt" and ".cmd" files, and replaces its Ports folder when the port list changed.
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace kiv {

class PluginState;

// Base: the protocol file base without extension, or empty for the document without protocol.
// Errors are AutomationError 0x80040201 with source "Opt2XML"; a failed build leaves every value
// of the state as it was.
std::shared_ptr<pugi::xml_document> BuildOptionsDocument(PluginState& state,
                                                         const std::string& base,
                                                         int32_t protocolIndex,
                                                         int32_t interfaceIndex);

// Replaces the options document's Ports folder by one made from the current port list and marks
// the current port.
void RebuildPortsMenu(const PluginState& state, pugi::xml_document& options);

} // namespace kiv
