#pragma once
// The node monitor's frames: the selected command's query frame as value cells of the frame
// editor (with one data record per data object), the response frame's object names in the
// response view, and the edited values regrouped into the telegram builder's frame objects.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "plugin/model/FrameObjIDs.h"
#include "plugin/monitors/TelegramBuilder.h"

namespace kiv {

class CModbusCommands;
class CModbusTransaction;
class FrameEdit;
class ResponseMonitor;

// What loading a query frame put into the frame editor, object by object.
struct LoadedQuery {
    std::vector<int32_t> kinds;               // each object's own kind
    std::vector<int> valueCounts;             // the cells added for each object
    std::vector<FrameDataRecord> dataRecords; // id: the data object's 1-based position
};

LoadedQuery LoadQueryFrame(FrameEdit& edit, const CModbusCommands& commands, int32_t commandIndex,
                           const CModbusTransaction& query, const std::string& frameName,
                           int32_t instanceType, pugi::xml_node options, pugi::xml_node config,
                           pugi::xml_node node);
void LoadResponseFrame(ResponseMonitor& view, const CModbusCommands& commands, int32_t commandIndex,
                       const CModbusTransaction& response, const std::string& frameName);

// The builder's frame from the editor's values (element 0 empty, then one per cell): each object
// takes the values of its own cells, so no object's count shifts another's values.
TelegramFrame FrameOf(const LoadedQuery& loaded, const std::vector<std::string>& values,
                      std::optional<uint8_t> startCharacter, std::optional<uint8_t> endCharacter);

} // namespace kiv
