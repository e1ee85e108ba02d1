/*
 * Writes a configuration tree front to back with one CXMLWriter: the fieldbus, gateway and
 * sub-network devices, each filled from the Property definitions of its options folder. The
 * fieldbus type is picked while the first device is written, which may query the gateway, and its
 * text is kept until the tree is complete. Only then is the type applied to the document and the
 * state, because that step works on the finished document. The mailbox records past the preloaded
 * ones are marked last, when the preloaded count of the chosen type is known.
 */
#include "plugin/document/NewDefaultDocument.h"

#include <string>

#include "common/CXMLWriter.h"
#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "plugin/controls/frmMessage.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/TextUtil.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {

namespace {

constexpr const char* kFieldbusType = "[FieldbusType]";
constexpr const char* kProtocol = "[Protocol]";
constexpr const char* kPhysicalInterface = "[PhysicalInterface]";

// One Property per stored definition of the folder, its Default as the value; `value` may give
// another text for a definition by name.
template <typename ValueFor>
void defaultProperties(qel::CXMLWriter& w, pugi::xml_node folder, ValueFor value) {
    for (const pugi::xml_node def : ChildrenOfType(folder, doctype::Property)) {
        // An offset of -1 marks a definition that is not stored, so it gets no Property in the
        // document.
        if (DefinitionOffset(def) == -1) {
            continue;
        }
        const std::string name = def.attribute("Name").value();
        // The callback runs once for each stored definition, so a special value such as the
        // fieldbus type is worked out only when the options define it.
        w.SetPropertyString(name, value(name, def.child("Default").text().get()));
    }
}

// Compares as text: the value 3 matches the entry "3" but not "03". A null definition has no list
// text and so matches nothing.
bool inListData(pugi::xml_node definition, int32_t value) {
    for (const std::string& entry :
         splitText(definition.child("ListData").text().get(), kListSeparator)) {
        if (entry == std::to_string(value)) {
            return true;
        }
    }
    return false;
}

// The fieldbus type a new configuration gets.
std::string chooseFieldbusType(PluginState& state, pugi::xml_node options,
                               const std::string& fallback) {
    const pugi::xml_node root = OptionsRoot(options);
    int32_t read = 0;
    if (state.LastPollStatus == 0) {
        gwycfgDecl& link = state.Link();
        if (!link.IsOffline()) {
            PleaseWait box(state.Text(doctext::SearchCaption),
                           state.Text(doctext::SearchingFieldbus), "FindFieldbus");
            read = link.ReadFieldbusType();
        }
        // A type that was read settles the choice here: with 1 and 3 listed, reading 3 gives "3",
        // while reading 7 gives the definition's default and not the preset. A read of 0, as when
        // the link is offline, goes on to the preset below.
        if (read != 0) {
            const pugi::xml_node def =
                PropertyDefinition(OptionsFolder(options, doctype::Fieldbus), kFieldbusType);
            return inListData(def, read) ? std::to_string(read) : fallback;
        }
    }
    const int32_t preset = DefaultFieldbus(root);
    return preset > 0 ? std::to_string(preset) : fallback;
}

} // namespace

std::shared_ptr<pugi::xml_document> NewDefaultDocument(PluginState& state, pugi::xml_node options) {
    const pugi::xml_node fieldbusFolder = OptionsFolder(options, doctype::Fieldbus);
    std::string fieldbusType;
    qel::CXMLWriter w;
    w.Create("Config", "Config");

    w.AddFolder("Device", "Type", doctype::Fieldbus, "Name", state.Text(doctext::FieldbusName));
    defaultProperties(w, fieldbusFolder, [&](const std::string& name, const std::string& dflt) {
        if (name != kFieldbusType) {
            return dflt;
        }
        // Kept outside the callback because ApplyFieldbusType needs the same type after the
        // writing is done.
        fieldbusType = chooseFieldbusType(state, options, dflt);
        return fieldbusType;
    });

    w.MoveBack();

    w.AddFolder("Device", "Type", doctype::Gateway, "Name", state.ProductName);
    defaultProperties(
        w, OptionsFolder(options, doctype::Gateway),
        [&](const std::string& name, const std::string& dflt) {
            if (name == kProtocol) {
                // The state holds a 1-based list position while the document holds the value: with
                // a Min of 0, position 3 is written as 2.
                return std::to_string(ListIndexToValue(state.ProtocolIndex, name, options));
            }
            if (name == kPhysicalInterface) {
                return std::to_string(ListIndexToValue(state.InterfaceIndex, name, options));
            }
            return dflt;
        });
    w.MoveBack();

    w.AddFolder("Device", "Type", doctype::SubNetwork, "Name", state.Text(doctext::SubNetworkName));
    defaultProperties(w, OptionsFolder(options, doctype::SubNetwork),
                      [](const std::string&, const std::string& dflt) { return dflt; });
    if (state.MessageScheme == 2) {
        w.AddFolder(doctype::ErrorHandler, "Type", doctype::ErrorHandler, "Name",
                    state.Text(doctext::ErrorHandlerName));
        w.MoveBack();
    }
    for (int32_t i = 0; i < state.DefaultNodes; ++i) {
        // These nodes get a Type but no Name; a default count of 0 adds none.
        w.AddFolder(doctype::Node, "Type", doctype::Node);
        w.MoveBack();
    }
    w.MoveBack();

    // The preloaded messages of the chosen type. A new configuration has no user mailboxes, so
    // the switch asks nothing.
    const auto doc = w.Document();
    // Must come before the switch, so that the count covers no mailbox of the configuration that
    // was open before.
    state.MailboxCount = state.PreloadedCount;
    // The leading zero leaves a number to parse when no fieldbus type was written: "" becomes "0",
    // and "5" becomes "05", still 5.
    ApplyFieldbusType(state, qel::ToInt32(qel::ParseDecimal("0" + fieldbusType)), options, *doc);
    // Reads PreloadedCount again because the switch may have changed it; records count from 1, so
    // the last slot is included.
    for (int32_t i = state.PreloadedCount + 1; i <= PluginState::kMailboxSlots; ++i) {
        state.MailboxRecord(i).Removed = true;
    }
    return doc;
}

} // namespace kiv
