#pragma once
// What reading a configuration back brings (opening the file it was saved to, or scanning the
// gateway it was applied to): the image keeps only the transactions, the node names in their
// slots and the device values, and the reading rebuilds nodes and folders from them; the names
// file gives back the user's names. The forecast follows the encoder's plan and the decoder's
// placing without touching the image, so the writing can warn before anything is written.
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "plugin/document/ShapeComparison.h"

namespace kiv {

class PluginState;

// The configuration as reading it back would make it, named as the tree would show it. Changes
// nothing of the state but what the naming pass computes anyway. Raises the errors of the value
// look-ups (AutomationError 13).
std::shared_ptr<pugi::xml_document> ForecastReadBack(PluginState& state, pugi::xml_node config,
                                                     pugi::xml_node options);

// The elements of the configuration that reading it back would not bring back as built: those it
// would lose or change, and those that would take in what they do not hold now (unless something
// below them is listed). No element only the forecast has: each follows from one listed here.
std::vector<ShapeDifference> ElementsNotReadBack(PluginState& state, pugi::xml_node config,
                                                 pugi::xml_node options);

} // namespace kiv
