/*
 * Turns the property definitions of the options document into offsets and sizes, and decides where
 * a transaction is placed. The constructor reads the transaction folder at once, while Kind reads
 * a frame-object folder on first request and remembers the outcome, found or not. StoredValue and
 * PlacementOf read an element's values with the definitions as fallback. The LinkImageWords
 * methods only pass word reads and writes on to the plug-in state's image.
 */
#include "plugin/document/ImageLayout.h"
#include "plugin/document/PropertyNames.h"

#include <algorithm>

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/BroadcastMark.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {

namespace {

constexpr const char* kErrorType = "[ErrorType]";

} // namespace

uint16_t LinkImageWords::GetImageWord(int32_t offset) {
    return static_cast<uint16_t>(kiv::GetImageWord(state_, offset));
}

void LinkImageWords::SetImageWord(int32_t offset, uint16_t value) {
    kiv::SetImageWord(state_, offset, value);
}

ImageLayout::ImageLayout(pugi::xml_node options) : options_(options) {
    transaction_ = StoredDefinitions(OptionsFolder(options, doctype::Transaction));
    for (const StoredDefinition& d : transaction_) {
        if (d.name == kNumberOfFrameObjects) {
            countOffset_ = d.offset;
        }
    }
}

std::vector<StoredDefinition> ImageLayout::StoredDefinitions(pugi::xml_node folder) {
    std::vector<StoredDefinition> out;
    for (const pugi::xml_node d : ChildrenOfType(folder, doctype::Property)) {
        const int32_t offset = DefinitionOffset(d);
        if (offset == -1) {
            continue;
        }
        StoredDefinition stored{d, d.attribute("Name").value(), offset};
        const std::string type = qel::ChildText("Type", d);
        stored.min = qel::ChildNumber("Min", d);
        stored.max = qel::ChildNumber("Max", d);
        // Min and Max both 0 count as no range; otherwise Passes would refuse every value but 0. A
        // Numeric definition with 0 and 247 is ranged, so 248 does not pass. Types other than
        // these three are unranged whatever their limits.
        stored.ranged = (type == "Numeric" || type == "Hex" || type == "List") &&
                        (stored.min != 0 || stored.max != 0);
        out.push_back(std::move(stored));
    }
    return out;
}

// Answers from the two caches first, so a kind's folder is read at most once per layout. The
// returned pointer stays valid while the layout lives, because map entries do not move when others
// are added.
const KindLayout* ImageLayout::Kind(const std::string& kindName) const {
    if (const auto at = kinds_.find(kindName); at != kinds_.end()) {
        return &at->second;
    }
    if (missing_.count(kindName) != 0) {
        return nullptr;
    }
    const pugi::xml_node folder = OptionsFolder(options_, kindName);
    if (!folder || !IsKindName(kindName)) {
        missing_[kindName] = true;
        return nullptr;
    }
    KindLayout k;
    k.id = KindID(kindName);
    k.fourBytes = k.id == kind::DWord || k.id == kind::DWordInterval;
    k.definitions = StoredDefinitions(folder);
    int32_t largest = 0;
    for (const StoredDefinition& d : k.definitions) {
        largest = std::max(largest, d.offset);
    }
    // The object ends after its last value: with a largest offset of 6, a four-byte kind takes 10
    // bytes and a two-byte kind 8. Without stored definitions the size is 4 or 2.
    k.size = largest + (k.fourBytes ? 4 : 2);
    return &kinds_.emplace(kindName, std::move(k)).first->second;
}

double StoredValue(pugi::xml_node element, const StoredDefinition& definition,
                   pugi::xml_node options) {
    if (const pugi::xml_node p = qel::FindByAttribute("Name", definition.name, element)) {
        // The leading zero makes an empty value read as 0 and leaves plain digits unchanged in
        // value: "12" is parsed as "012".
        if (const auto v = qel::TryParseDecimal("0" + std::string(p.attribute("Value").value()))) {
            return *v;
        }
        // Raises the type mismatch that names element, property and text.
        return LookupPropertyValue(element, definition.name, options);
    }
    return qel::ChildNumber("Default", definition.node);
}

Placement PlacementOf(PluginState& state, pugi::xml_node transaction, pugi::xml_node options,
                      double slaveAddress) {
    CModbusCommands* commands = state.Commands.get();
    // Without a command list the broadcast test is skipped and the command stays 0, so under
    // scheme 2 the stored error type decides.
    const int32_t command =
        commands != nullptr ? IdentifyCommand(commands, transaction, options, false) : 0;
    // Tested before the message scheme, so a broadcast goes to the broadcaster under every scheme,
    // while the error handler is possible only under scheme 2.
    if (commands != nullptr &&
        BroadcastMarkOfCommand(*commands, command).Holds(transaction, options, slaveAddress)) {
        return Placement::Broadcaster;
    }
    if (state.MessageScheme != 2) {
        return Placement::Node;
    }
    // A transaction of a known command belongs where its command does. Otherwise its stored
    // error type decides, but only where the definition's range has room for "no error type":
    // a range starting at an error type would send every node transaction to the handler.
    if (command > 0) {
        return IsErrorHandlerType(commands->TypeOfCommand(command)) ? Placement::ErrorHandler
                                                                    : Placement::Node;
    }
    const pugi::xml_node errorType =
        PropertyDefinition(OptionsFolder(options, doctype::Transaction), kErrorType);
    if (errorType && IsStoredDefinition(errorType) &&
        !IsErrorHandlerType(qel::ToInt32(qel::ChildNumber("Min", errorType))) &&
        IsErrorHandlerType(qel::ToInt32(LookupPropertyValue(transaction, kErrorType, options)))) {
        return Placement::ErrorHandler;
    }
    return Placement::Node;
}

} // namespace kiv
