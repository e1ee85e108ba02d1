#include "plugin/front/PropertyChange.h"

#include "common/NumberText.h"
#include "common/TextFill.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/document/BroadcastMark.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/NodeSlaveAddress.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/document/PropertyNames.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/ElementChecks.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/MailboxActions.h"
#include "plugin/front/SavePrompt.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/TextUtil.h"

#include <cmath>

namespace kiv {
namespace {

constexpr int32_t kTextOutsideArea = 1067;
constexpr int32_t kTextInterval = 1171;
constexpr int32_t kTextHandshakeUsed = 1173;
constexpr int32_t kTextNoIPAddress = 1650;
constexpr int32_t kTextMessageTitle = 1079;
constexpr int32_t kTextReplaceQuestion = 1351;
constexpr int32_t kTextBroadcastAddress = 1440;
constexpr int32_t kTextBroadcastMark = 1540;

// An address the gateway can take: four decimal parts of 0 to 255 separated by ".". Anything
// else would be sent as a different address than the one shown.
bool IsIPAddress(const std::string& text) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? dot : dot - start);
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string::npos || std::stoi(part) > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string::npos) {
            return parts == 4;
        }
        start = dot + 1;
    }
}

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
    // The replacement agreed at the change before this one, if any.
    std::string agreedProperty;
    int32_t agreedIndex = 0;

    pugi::xml_node opts() const { return options ? options->document_element() : pugi::xml_node(); }

    void fail(int32_t text) { refuse(state.Text(text)); }

    void refuse(const std::string& description) {
        call.Record(qel::kErrAbort, description);
        call.Run([&] { state.RestoreConfigSnapshot(*config); });
        nodeKey = reply::RebuildTB;
    }

    // The change that asks again after the save it asked for: the user has answered every
    // question for it already.
    bool agreedBefore(const char* property, int32_t newIndex) const {
        return agreedProperty == property && agreedIndex == newIndex;
    }

    // The user's word before a new protocol or interface throws the whole configuration away:
    // true for OK. The entry is named as the list shows it.
    bool replacementAgreed(const char* property, int32_t newIndex) {
        if (agreedBefore(property, newIndex)) {
            return true;
        }
        const pugi::xml_node definition = FindOptionDefinition(property, opts());
        const int32_t value = ListIndexToValue(newIndex, property, opts());
        const std::string text =
            filledText(state.Text(kTextReplaceQuestion),
                       {{"%n", "\n"},
                        {"XXXX", qel::ChildText("DisplayName", definition)},
                        {"YYYY", ListText(property, value, opts(), std::to_string(value))}});
        return qel::msgBox(text, qel::mb::OKCancel | qel::mb::Exclamation | qel::mb::DefaultButton2,
                           state.Text(kTextMessageTitle)) == qel::mb::OK;
    }

    // Protocol or interface: a new list position asks whether the configuration may be replaced
    // and about unsaved changes, then makes a new configuration, or answers the host's save or
    // cancel. True when a new one was made; `cancelled` is set when the user kept the old one.
    bool selection(const char* property, int32_t PluginState::*index,
                   const NewConfigurationFn& newConfiguration, bool& cancelled) {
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
            std::string answer;
            if (!call.Run([&] {
                    if (!replacementAgreed(property, newIndex)) {
                        answer = reply::Cancel;
                    }
                })) {
                answer = reply::Cancel;
            }
            // A new configuration reads the mailbox definitions of its own fieldbus type.
            if (answer.empty() && !agreedBefore(property, newIndex)) {
                answer = AskSaveMailboxDefinitions(state, root(config));
            }
            if (answer.empty()) {
                answer = AskSaveChanges(state);
            }
            nodeKey = answer;
            if (answer == reply::Cancel) {
                cancelled = true;
                nodeKey = reply::Rebuild;
            } else if (answer == reply::Save) {
                state.AgreedReplacementProperty = property;
                state.AgreedReplacementIndex = newIndex;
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
        bool cancelled = false;
        bool made =
            selection("[Protocol]", &PluginState::ProtocolIndex, newConfiguration, cancelled);
        made = selection("[PhysicalInterface]", &PluginState::InterfaceIndex, newConfiguration,
                         cancelled) ||
               made;
        // A cancelled choice went back to the value before: nothing changed.
        if (!made && !cancelled) {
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

    // The IP-address fields of the mailbox messages hold dotted texts. One that is no address is
    // a mistyped value like those the grid refuses itself, and is refused the same way: a plain
    // message names it, the form wanted and the value put back, and the configuration is the one
    // before the change. True when refused.
    bool ipAddressRefused(const CmbxCustomFields& fields, pugi::xml_node element) {
        for (int32_t i = 1; i <= fields.Count(); ++i) {
            if (fields.iTypeRoot(i) != mbxgroup::IPAddress) {
                continue;
            }
            const std::string property = fields.XMLIdentifier(i);
            const pugi::xml_node p = qel::FindByAttribute("Name", property.c_str(), element);
            const std::string typed = p.attribute("Value").value();
            if (!p || IsIPAddress(typed)) {
                continue;
            }
            state.RestoreConfigSnapshot(*config);
            const pugi::xml_node before = qel::FindByAttribute(
                "Name", property.c_str(), RequireElement(root(config), nodeKey));
            const std::string reset =
                before ? before.attribute("Value").value()
                       : qel::ChildText("Default", FindOptionDefinition(property.c_str(), opts()));
            const std::string empty = state.Text(qel::kTextEmptyValue);
            qel::msgBox(
                filledText(state.Text(kTextNoIPAddress), {{"XXXX", fields.Caption(i)},
                                                          {"YYYY", qel::namedValue(typed, empty)},
                                                          {"ZZZZ", qel::namedValue(reset, empty)}}),
                qel::mb::OKOnly | qel::mb::Information, state.Text(kTextMessageTitle));
            nodeKey = reply::RebuildTB;
            return true;
        }
        return false;
    }

    // The host stored the node's address where its grid found it: the node's own property, or,
    // for a node without one, the first of its transactions' copies. The node's own property
    // takes it, and every transaction of the node its copy.
    void nodeAddress(pugi::xml_node node) {
        const pugi::xml_node folder = OptionsFolder(opts(), doctype::Node);
        if (PropertyDefinition(folder, "[SlaveAddress]")) {
            SetNodeSlaveAddress(node, qel::GetPropertyValue("[SlaveAddress]", node, opts()),
                                opts());
        }
    }

    // A transaction of a node is sent with the node's address: a new value typed into its copy
    // is the node's new address.
    void addressToNode(pugi::xml_node transaction) {
        const pugi::xml_node node = AddressingNode(transaction);
        if (!node || !OwnProperty(transaction, "[SlaveAddress]")) {
            return;
        }
        const double typed = PropertyValue(transaction, "[SlaveAddress]", opts());
        if (typed != NodeSlaveAddress(node, opts())) {
            SetNodeSlaveAddress(node, typed, opts());
        }
    }

    // A transaction of the broadcaster reaches every device by the value of its broadcast mark,
    // which an edit cannot change: another value typed there is refused, naming what the mark
    // follows. True when refused.
    bool broadcastMarkTyped(pugi::xml_node transaction) {
        bool inBroadcaster = false;
        for (pugi::xml_node e = transaction.parent(); e && !inBroadcaster; e = e.parent()) {
            inBroadcaster = TypeOf(e) == doctype::Broadcaster;
        }
        if (!inBroadcaster) {
            return false;
        }
        const BroadcastMark mark = BroadcastMarkOf(state.Commands.get(), transaction, opts());
        if (mark.property.empty() || !OwnProperty(transaction, mark.property)) {
            return false;
        }
        const double typed = PropertyValue(transaction, mark.property, opts());
        if (typed == mark.broadcastValue) {
            return false;
        }
        const std::string broadcast = qel::FormatDouble(mark.broadcastValue);
        if (mark.property == kSlaveAddress) {
            refuse(filledText(state.Text(kTextBroadcastAddress),
                              {{"XXXX", broadcast}, {"YYYY", qel::FormatDouble(typed)}}));
            return true;
        }
        const pugi::xml_node definition =
            PropertyDefinition(OptionsFolder(opts(), doctype::Transaction), mark.property);
        std::string shown = definition ? qel::ChildText("DisplayName", definition) : std::string();
        if (shown.empty()) {
            shown = mark.property;
        }
        refuse(
            filledText(state.Text(kTextBroadcastMark),
                       {{"XXXX", shown}, {"YYYY", broadcast}, {"ZZZZ", qel::FormatDouble(typed)}}));
        return true;
    }

    // The I/O-size definitions show where the sizes are chosen by hand and the mailbox definitions
    // allow it.
    void showIOSizes(pugi::xml_node element) {
        const bool visible =
            qel::GetPropertyValue("[IOSizes]", element, opts()) == 2 && state.IOSizeEditing;
        for (const char* name : {"[InIOSize]", "[OutIOSize]"}) {
            if (const pugi::xml_node def = FindOptionDefinition(name, opts())) {
                qel::SetElementVisible(visible, def);
            }
        }
    }

    void fieldbus(pugi::xml_node element) {
        // The host has stored the value already, and every fieldbus property reaches the image:
        // the edit is offered for saving whatever the follow-up work does, unless it is refused.
        const bool changedBefore = state.Changed;
        state.Changed = true;
        const int32_t newType = static_cast<int32_t>(
            std::lround(qel::GetPropertyValue("[FieldbusType]", element, opts())));
        if (newType != state.FieldbusType) {
            // Another fieldbus type reads its own definitions: changed ones not written yet would
            // be gone, so they are asked about first, and Cancel keeps the type as it was.
            if (AskSaveMailboxDefinitions(state, root(config)) == reply::Cancel) {
                SetPropertyValue(element, "[FieldbusType]", state.FieldbusType);
                state.Changed = changedBefore;
            } else if (ApplyFieldbusType(state, newType, opts(), root(config))) {
                state.MailboxDefinitionsChanged = false;
            } else {
                // Cancelled: the type went back, and nothing else changed.
                state.Changed = changedBefore;
            }
            nodeKey = reply::Rebuild;
            return;
        }
        showIOSizes(element);
        // A message that may no longer be switched keeps its row only while it is switched off.
        FollowMessageSwitches(state, root(config), opts());
        // The plug-in's own fields and messages, which the mailbox editors may have changed since
        // the mailbox file was read.
        if (state.CustomFields) {
            if (ipAddressRefused(*state.CustomFields, element)) {
                state.Changed = changedBefore;
                return;
            }
            RefreshCustomFieldProperties(state, opts(), root(config));
        } else {
            CmbxHandler handler = LoadMailboxHandler(state, state.FieldbusType);
            if (ipAddressRefused(handler.CustomMessages(), element)) {
                state.Changed = changedBefore;
                return;
            }
            AddCustomFieldProperties(handler, opts(), root(config));
        }
        nodeKey = reply::RebuildTB;
    }
};

} // namespace

void PropertyChanged(PluginState& state, ActionCall& call, std::string& nodeKey, XmlDoc& config,
                     XmlDoc& options, const NewConfigurationFn& newConfiguration) {
    Change c{state,
             call,
             nodeKey,
             config,
             options,
             state.AgreedReplacementProperty,
             state.AgreedReplacementIndex};
    state.AgreedReplacementProperty.clear();
    state.AgreedReplacementIndex = 0;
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
        // A refused edit leaves the configuration as it was: nothing to offer for saving.
        bool refused = false;
        call.Run([&] { refused = c.broadcastMarkTyped(element); });
        if (refused) {
            return;
        }
        // Before the check: a failed one puts the node's address back with everything else.
        call.Run([&] { c.addressToNode(element); });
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
        if (type == doctype::Node) {
            call.Run([&] { c.nodeAddress(element); });
        }
        state.Changed = true;
    }
}

void ReapplyFieldbusType(PluginState& state, std::string& nodeKey, XmlDoc& config,
                         XmlDoc& options) {
    if (ApplyFieldbusType(state, state.FieldbusType,
                          options ? options->document_element() : pugi::xml_node(), root(config))) {
        state.Changed = true;
    }
    nodeKey = reply::Rebuild;
}

} // namespace kiv
