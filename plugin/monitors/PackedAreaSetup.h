#pragma once
// The packed-area model of a configuration: its used area sizes, whether the fieldbus handshake
// is in use, and the addresses of the sub-network counters the "GWY" element enables.
#include <pugixml.hpp>

#include "plugin/monitors/PackedAreaModel.h"

namespace kiv {

// A configuration without a "GWY" element uses no area and has no counters.
PackedAreaModel PackedAreaOf(pugi::xml_node options, pugi::xml_node config);

} // namespace kiv
