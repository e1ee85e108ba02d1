/*
 * Spreads a command's query frame over the value cells of the frame editor and later gathers the
 * flat list of edited values back into objects. LoadQueryFrame adds a section and its cells for
 * each object and notes the object's kind and cell count in a LoadedQuery. FrameOf needs the
 * record of that same load, since only the counts tell where one object's values end and the next
 * one's begin. LoadResponseFrame fills the response view with object names and keeps no record.
 */
#include "plugin/monitors/QueryFrameLoad.h"

#include <QString>

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "plugin/editors/frame/FrameEdit.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/monitors/ResponseMonitor.h"

namespace kiv {

namespace {

constexpr int16_t kDataButton = 5;

// The options element defining a kind: the root's child whose Type is the kind's name.
pugi::xml_node definitionOf(pugi::xml_node options, int32_t kindId) {
    // The search goes by the base kind's name, so kinds sharing a base share a definition. Without
    // a match the node is null and has no children, which leaves an ordinary object with a section
    // but no cells.
    const std::string name = KindName(BaseKind(kindId));
    for (pugi::xml_node c : options.root().first_child().children()) {
        if (c.type() == pugi::node_element && name == c.attribute("Type").value()) {
            return c;
        }
    }
    return {};
}

int16_t editingType(const std::string& type) {
    if (type == "Numeric") {
        return 1;
    }
    if (type == "Hex") {
        return 7;
    }
    return type == "List" ? 2 : 0;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string caption(const CModbusCommands& commands, int32_t commandIndex,
                    const std::string& frameName) {
    return "  " + commands.Name(commandIndex) + "  " + frameName;
}

} // namespace

LoadedQuery LoadQueryFrame(FrameEdit& edit, const CModbusCommands& commands, int32_t commandIndex,
                           const CModbusTransaction& query, const std::string& frameName,
                           int32_t instanceType, pugi::xml_node options, pugi::xml_node config,
                           pugi::xml_node node) {
    LoadedQuery out;
    edit.ClearFrames();
    edit.NewCaption(q(caption(commands, commandIndex, frameName)));
    for (int16_t i = 1; i <= query.Count(); ++i) {
        const int32_t id = query.ID(i);
        edit.AddSection(q(query.Name(i)));
        const pugi::xml_node definition = definitionOf(options, id);
        int added = 0;
        // Picks a cell's value from three sources, the later overruling the earlier: the
        // property's default, the inherited value if the object has a link, and the command's ID.
        // The last two depend on the object alone, so they apply to every property added for it.
        auto addProperty = [&](pugi::xml_node p) {
            std::string value = qel::ChildText("Default", p);
            if (!query.Link(i).empty()) {
                value = qel::FormatDouble(InheritedValue(query.Link(i), node, options));
            }
            // CommandIDRef counts objects from 0 while i counts from 1: a reference of 0 means the
            // first object.
            if (i == commands.CommandIDRef() + 1) {
                value = std::to_string(commands.CommandID(commandIndex));
            }
            edit.AddFrameObject(q(qel::ChildText("DisplayName", p)), q(p.attribute("Name").value()),
                                editingType(qel::ChildText("Type", p)), q(value),
                                qel::ChildNumber("Min", p), qel::ChildNumber("Max", p),
                                q(qel::ChildText("List", p)), q(qel::ChildText("ListData", p)), id);
            ++added;
        };
        // A data object gets one data cell, then at most one byte-swap cell, so its count is 1 or
        // 2 and the data cell's value comes first in FrameOf. Loading sets only the record's id.
        if (id == kind::Data || id == kind::VariableDataObject) {
            FrameDataRecord record;
            record.id = i;
            out.dataRecords.push_back(record);
            edit.AddFrameObject("Data", "[Data]", kDataButton, "0", 0, 0, {}, {}, kind::Data);
            ++added;
            for (pugi::xml_node p : definition.children()) {
                if (std::string("Property") == p.attribute("Type").value() &&
                    std::string("[ByteSwap]") == p.attribute("Name").value()) {
                    addProperty(p);
                    break;
                }
            }
        } else {
            for (pugi::xml_node p : definition.children()) {
                if (std::string("Property") == p.attribute("Type").value()) {
                    addProperty(p);
                }
            }
        }
        // Both lists grow once per object, even when no cell was added, so entry i - 1 of each
        // belongs to object i. The kind kept is the object's own, although its data cell was added
        // as kind::Data.
        out.kinds.push_back(id);
        out.valueCounts.push_back(added);
    }
    edit.Paint(instanceType, config, options);
    return out;
}

void LoadResponseFrame(ResponseMonitor& view, const CModbusCommands& commands, int32_t commandIndex,
                       const CModbusTransaction& response, const std::string& frameName) {
    // AddFrameSection appends columns, so those of the previous command must go first; the bytes
    // of its answer go with them.
    view.ClearFrame();
    view.setCaption(caption(commands, commandIndex, frameName));
    for (int16_t i = 1; i <= response.Count(); ++i) {
        view.AddFrameSection(response.Name(i));
    }
}

// Deals the values out by the counts noted at loading. With counts 1 and 2 and the values "", "5",
// "0", "1", the first object takes "5" and the second "0" and "1".
TelegramFrame FrameOf(const LoadedQuery& loaded, const std::vector<std::string>& values,
                      std::optional<uint8_t> startCharacter, std::optional<uint8_t> endCharacter) {
    TelegramFrame frame;
    frame.startCharacter = startCharacter;
    frame.endCharacter = endCharacter;
    size_t next = 1; // element 0 of the editor's values is empty
    for (size_t i = 0; i < loaded.kinds.size(); ++i) {
        TelegramObject object;
        object.kind = loaded.kinds[i];
        const size_t n = static_cast<size_t>(loaded.valueCounts[i]);
        // A list shorter than the counts leaves the last objects with fewer values or none,
        // instead of reading past its end.
        for (size_t k = 0; k < n && next + k < values.size(); ++k) {
            object.values.push_back(values[next + k]);
        }
        next += n;
        // Record ids count from 1 and i from 0, hence the i + 1. An object without a record keeps
        // empty data.
        for (const FrameDataRecord& r : loaded.dataRecords) {
            if (static_cast<size_t>(r.id) == i + 1) {
                // The length is held to 0 to 512 before it bounds the copy, so a negative one
                // copies nothing.
                const auto used = static_cast<size_t>(std::clamp<int>(r.length, 0, 512));
                object.data.assign(r.data.begin(), r.data.begin() + static_cast<long>(used));
            }
        }
        frame.objects.push_back(std::move(object));
    }
    return frame;
}

} // namespace kiv
