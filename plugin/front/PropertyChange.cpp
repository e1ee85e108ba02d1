#include "plugin/front/PropertyChange.h"

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/ElementChecks.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/MailboxActions.h"
#include "plugin/front/SavePrompt.h"
#include "plugin/model/GatewayMemory.h"

#include <cmath>

namespace kiv {
namespace {

constexpr int32_t kTextOutsideArea = 1067;
constexpr int32_t kTextInterval = 1171;
constexpr int32_t kTextHandshakeUsed = 1173;

pugi::xml_node root(const XmlDoc& config) {
    if (!config) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action", "There is no configuration");
    }
    return RootElement(*config);
}

struct Change {
    PluginState& state;
    ActionCall& call;
    std::string& nodeKey;
    XmlDoc& config;
    XmlDoc& options;

    pugi::xml_node opts() const { return options ? options->document_element() : pugi::xml_node(); }

    void fail(int32_t text) {
        call.Record(qel::kErrAbort, state.Text(text));
        call.Run([&] { state.RestoreConfigSnapshot(*config); });
        nodeKey = reply::RebuildTB;
    }

    // Protocol or interface: a new list position asks about unsaved changes and then makes a
    // new configuration, or answers the host's save or cancel. True when a new one was made.
    bool selection(const char* property, int32_t PluginState::*index,
                   const NewConfigurationFn& newConfiguration) {
        bool made = false;
        int32_t newIndex = 0;
        if (!call.Run([&] {
                const pugi::xml_node p = qel::FindByAttribute("Name", property, root(config));
                if (!p) {
                    throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action",
                                               std::string("The configuration has no ") + property);
                }
                newIndex = ListValueToIndex(qel::ToInt32(qel::ParseDecimal(
                                                "0" + std::string(p.attribute("Value").value()))),
                                            property, opts());
            })) {
            return false;
        }
        if (newIndex != state.*index) {
            // A new configuration reads the mailbox definitions of its own fieldbus type.
            std::string answer = AskSaveMailboxDefinitions(state, root(config));
            if (answer.empty()) {
                answer = AskSaveChanges(state);
            }
            nodeKey = answer;
            if (answer == reply::Cancel) {
                nodeKey = reply::Rebuild;
            } else if (answer == reply::Save) {
                // The host writes this value into the property and sends -12 again, which reads
                // it back as a value: the list value goes here, not its position.
                call.Run([&] {
                    nodeKey = answer + "*" + property + "*" +
                              std::to_string(ListIndexToValue(newIndex, property, opts())) + "*";
                });
            } else {
                call.Run([&] {
                    state.*index = newIndex;
                    newConfiguration(config, options);
                    state.Changed = false;
                    state.ClipboardElement.Clear();
                    made = true;
                    nodeKey = std::string(reply::Rebuild) + reply::NewCfg + reply::BackInTree;
                });
            }
        }
        call.Run([&] {
            pugi::xml_node p = qel::FindByAttribute("Name", property, root(config));
            const std::string value =
                std::to_string(ListIndexToValue(state.*index, property, opts()));
            p.attribute("Value") ? p.attribute("Value").set_value(value.c_str())
                                 : p.append_attribute("Value").set_value(value.c_str());
        });
        return made;
    }

    void counter(int32_t which, const char* location) {
        call.Run([&] {
            const pugi::xml_node gateway = FirstDescendantOfType(root(config), doctype::Gateway);
            if (!gateway || !CounterEnabled(gateway, opts(), which)) {
                return;
            }
            const pugi::xml_node p = qel::FindByAttribute("Name", location, root(config));
            if (p && AreaOverflow(which == 2 ? 2 : 1,
                                  qel::ToInt16(qel::ParseDecimal(p.attribute("Value").value())), 1,
                                  opts(), root(config))) {
                fail(kTextOutsideArea);
            }
        });
    }

    void gateway(const NewConfigurationFn& newConfiguration) {
        bool made = selection("[Protocol]", &PluginState::ProtocolIndex, newConfiguration);
        made = selection("[PhysicalInterface]", &PluginState::InterfaceIndex, newConfiguration) ||
               made;
        if (!made) {
            state.Changed = true;
        }
        counter(2, "[ReceiveCounterLocation]");
        counter(1, "[TransmitCounterLocation]");
        call.Run([&] {
            if (IsHandshakeNot3(opts(), root(config)) && HandshakeCollision(opts(), root(config))) {
                fail(kTextHandshakeUsed);
            }
        });
        call.Run([&] { SetAddressDefaults(state, opts(), root(config), false); });
    }

    void fieldbus(pugi::xml_node element) {
        const int32_t newType = static_cast<int32_t>(
            std::lround(qel::GetPropertyValue("[FieldbusType]", element, opts())));
        if (newType == state.FieldbusType) {
            const bool visible =
                qel::GetPropertyValue("[IOSizes]", element, opts()) == 2 && state.IOSizeEditing;
            for (const char* name : {"[InIOSize]", "[OutIOSize]"}) {
                if (const pugi::xml_node def = FindOptionDefinition(name, opts())) {
                    qel::SetElementVisible(visible, def);
                }
            }
            CmbxHandler handler = LoadMailboxHandler(state, state.FieldbusType);
            AddCustomFieldProperties(handler, opts(), root(config));
            nodeKey = reply::RebuildTB;
        } else {
            ApplyFieldbusType(state, newType, opts(), root(config));
            state.Changed = true;
            nodeKey = reply::Rebuild;
        }
    }
};

} // namespace

void PropertyChanged(PluginState& state, ActionCall& call, std::string& nodeKey, XmlDoc& config,
                     XmlDoc& options, const NewConfigurationFn& newConfiguration) {
    Change c{state, call, nodeKey, config, options};
    pugi::xml_node element;
    if (!call.Run([&] { element = RequireElement(root(config), nodeKey); })) {
        return;
    }
    const std::string type(TypeOf(element));
    if (type == doctype::Gateway) {
        c.gateway(newConfiguration);
    } else if (type == "Data" || type == "VariableDataObject") {
        call.Run([&] {
            if (CheckDataObjectPlacement(element, c.opts())) {
                c.fail(kTextOutsideArea);
            }
        });
        state.Changed = true;
    } else if (type == "ByteInterval" || type == "WordInterval" || type == "DWordInterval") {
        call.Run([&] {
            if (qel::GetPropertyValue("[MaxValue]", element, c.opts()) <
                qel::GetPropertyValue("[MinValue]", element, c.opts())) {
                c.fail(kTextInterval);
            }
        });
        state.Changed = true;
    } else if (type == doctype::Transaction) {
        call.Run([&] {
            const pugi::xml_node trigger =
                qel::FindByAttribute("Name", "[TriggerAddress]", element);
            if (trigger && CheckAddressValue(trigger, c.opts())) {
                c.fail(kTextOutsideArea);
            }
        });
        state.Changed = true;
    } else if (type == doctype::Fieldbus) {
        call.Run([&] { c.fieldbus(element); });
    } else {
        state.Changed = true;
    }
}

void ReapplyFieldbusType(PluginState& state, std::string& nodeKey, XmlDoc& config,
                         XmlDoc& options) {
    ApplyFieldbusType(state, state.FieldbusType,
                      options ? options->document_element() : pugi::xml_node(), root(config));
    state.Changed = true;
    nodeKey = reply::Rebuild;
}

} // namespace kiv
