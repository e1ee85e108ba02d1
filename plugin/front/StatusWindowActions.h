#pragma once
// The actions that open the gateway's status and information windows and the about box.
#include <cstdint>
#include <functional>

#include <pugixml.hpp>

#include "interfaces/ContractTypes.h"

namespace kiv {

struct FrontContext;

// True for the indexes of these windows (-27, 56, -35, 55, -10).
bool IsStatusWindowAction(int32_t index);
// Opens the window of one of those indexes with the plug-in's icon 0; picture gives the plug-in's
// picture for the windows that show it.
void OpenStatusWindow(const FrontContext& front, int32_t index, pugi::xml_node options,
                      const std::function<qel::PicturePtr()>& picture);

} // namespace kiv
