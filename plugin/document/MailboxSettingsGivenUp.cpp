/*
 * Compares a configuration's mailbox messages and the Fieldbus device's own values with their
 * definitions and defaults, and turns each difference into a line of text for the user. The
 * messages come first, then the custom fields, then the I/O sizes, all appended to one list.
 * Listing changes nothing in the document; dropping is the step that removes the values from the
 * device. The lines are read from those same values, so they have to be gathered before the drop.
 */
#include "plugin/document/MailboxSettingsGivenUp.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

constexpr int32_t kTextAdded = 1701;
constexpr int32_t kTextSwitchedOff = 1702;
constexpr int32_t kTextEdited = 1703;
constexpr int32_t kTextValue = 1704;
// Splits both the captions and the values of a list field, which belong together by position.
constexpr char kChoiceSeparator = '\x01';
constexpr const char* kIOSizes[] = {"[InIOSize]", "[OutIOSize]"};

bool holdsIgnoringCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               // The cast matters: std::tolower is undefined for a negative char, which a byte
               // above 0x7F can be.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// The stored definitions of the state's type; none when its mailbox file cannot be read, so that
// no message counts as changed for want of them.
std::optional<CmbxHandler> definitionsInUse(const PluginState& state) {
    try {
        return LoadMailboxHandler(state, state.FieldbusType);
    } catch (const qel::AutomationError&) {
        return std::nullopt;
    }
}

// A record as the message editor leaves it, without the mark of whether a message uses it.
MbxMessageRecord recordAsEdited(MbxMessageRecord record) {
    // The record is a by-value copy, so clearing the mark leaves the state's record alone. Without
    // this, two records differing only in Removed would count as an edited message.
    record.Removed = false;
    return record;
}

// The text of choice `value` of a list field; the number when no choice has it.
std::string choiceText(const std::string& items, const std::string& data, double value) {
    const auto list = splitText(items, kChoiceSeparator);
    const auto values = splitText(data, kChoiceSeparator);
    // Stops at the shorter list, so a caption without a value, or the reverse, is never matched.
    for (size_t i = 0; i < list.size() && i < values.size(); ++i) {
        if (qel::TryParseDecimal(values[i]) == value) {
            return list[i];
        }
    }
    return qel::FormatDouble(value);
}

// Hex as the grid shows it.
std::string hexShown(double value, double max) {
    return qel::FormatHex(qel::HexDigitsShown(max), value);
}

// A field's value as the grid shows it, when it is not the field's default.
std::optional<std::string> changedValue(const CmbxCustomFields& fields, int32_t i,
                                        const std::string& typed) {
    const int32_t group = fields.iTypeRoot(i);
    if (group == mbxgroup::IPAddress) {
        // Addresses are compared as text: the default is first written in its shown form.
        return typed == IPNumberToText(fields.Value(i)) ? std::nullopt
                                                        : std::optional<std::string>(typed);
    }
    // The leading "0" makes an empty value read as 0, so it counts as changed only when the
    // default is not 0.
    const std::optional<double> value = qel::TryParseDecimal("0" + typed);
    if (!value) {
        return typed;
    }
    // Compared as numbers, so "010" typed over a default of 10 gives no line.
    if (*value == fields.Value(i)) {
        return std::nullopt;
    }
    if (group == mbxgroup::Hex) {
        return hexShown(*value, fields.Max(i));
    }
    if (group == mbxgroup::Choice) {
        return choiceText(fields.ListItems(i), fields.ListData(i), *value);
    }
    return qel::FormatDouble(*value);
}

void fieldLines(const PluginState& state, pugi::xml_node fieldbus,
                std::vector<std::string>& lines) {
    if (!state.CustomFields) {
        return;
    }
    const CmbxCustomFields& fields = *state.CustomFields;
    for (int32_t i = 1; i <= fields.Count(); ++i) {
        const pugi::xml_node own = OwnProperty(fieldbus, fields.XMLIdentifier(i));
        // Without a value of its own on the device, the field stands at its default and nothing is
        // lost.
        if (!own) {
            continue;
        }
        if (const auto shown = changedValue(fields, i, own.attribute("Value").value())) {
            lines.push_back(filledText(state.Text(kTextValue),
                                       {{"XXXX", fields.Caption(i)}, {"YYYY", *shown}}));
        }
    }
}

// The I/O sizes count only while the messages carry them and the user sets them.
void sizeLines(const PluginState& state, pugi::xml_node fieldbus, pugi::xml_node options,
               std::vector<std::string>& lines) {
    if (state.IOSizeEditing == 0 || LookupPropertyValue(fieldbus, "[IOSizes]", options) != 2) {
        return;
    }
    for (const char* name : kIOSizes) {
        const pugi::xml_node own = OwnProperty(fieldbus, name);
        const pugi::xml_node definition = FindOptionDefinition(name, options);
        // Default, caption and Max all come from the definition, so without one there is nothing
        // to compare or show.
        if (!own || !definition) {
            continue;
        }
        const std::optional<double> value =
            qel::TryParseDecimal("0" + std::string(own.attribute("Value").value()));
        if (!value || *value == qel::ChildNumber("Default", definition)) {
            continue;
        }
        lines.push_back(
            filledText(state.Text(kTextValue),
                       {{"XXXX", qel::ChildText("DisplayName", definition)},
                        {"YYYY", hexShown(*value, qel::ChildNumber("Max", definition))}}));
    }
}

} // namespace

std::vector<std::string> MailboxSettingsGivenUp(const PluginState& state,
                                                pugi::xml_node configuration,
                                                pugi::xml_node options) {
    std::vector<std::string> lines;
    const pugi::xml_node fieldbus = DeviceElement(configuration, doctype::Fieldbus);
    if (!fieldbus) {
        return lines;
    }
    // The outer optional tells whether loading was tried, the inner one whether it worked. A file
    // that cannot be read is therefore tried once, not again for each message.
    std::optional<std::optional<CmbxHandler>> read; // read once, when a message needs it
    const auto definitions = [&]() -> const std::optional<CmbxHandler>& {
        if (!read) {
            read.emplace(definitionsInUse(state));
        }
        return *read;
    };
    size_t place = 0;
    for (const pugi::xml_node m : DescendantsOfType(RootElement(configuration), doctype::Mailbox)) {
        // Counted before the index check, so a skipped element still takes a place: if the second
        // of three is out of range, the third is still shown as 3.
        ++place;
        const int32_t index = MailboxIndexOf(m);
        if (index < 1 || index > kMbxMaxMessages) {
            continue;
        }
        int32_t text = 0;
        // One line per message at most, the first matching case winning. With PreloadedCount 3, a
        // message of index 4 is reported as added even if it is also switched off, and a
        // switched-off preloaded one is not compared for edits.
        if (index > state.PreloadedCount) {
            text = kTextAdded;
        } else if (MessageSwitchedOff(configuration, options, index)) {
            // The file may define fewer messages than PreloadedCount says, so the index is checked
            // before its definition is fetched.
            text = kTextSwitchedOff;
        } else if (definitions() && index <= definitions()->Count() &&
                   recordAsEdited(state.MailboxRecord(index)) !=
                       recordAsEdited(definitions()->GetMessageRecord(index))) {
            text = kTextEdited;
        }
        if (text != 0) {
            lines.push_back(filledText(state.Text(text),
                                       {{"XXXX", ShownName(m)}, {"YYYY", std::to_string(place)}}));
        }
    }
    fieldLines(state, fieldbus, lines);
    sizeLines(state, fieldbus, options, lines);
    return lines;
}

void DropMailboxSettings(pugi::xml_node fieldbus) {
    // Gathered first and removed afterwards, because removing a child during the loop would
    // invalidate the iterator standing on it.
    std::vector<pugi::xml_node> values;
    for (const pugi::xml_node p : fieldbus.children(doctype::Property)) {
        const std::string_view name = p.attribute("Name").value();
        if (holdsIgnoringCase(name, CmbxCustomFields::XMLSearchString()) ||
            std::ranges::find(kIOSizes, name) != std::end(kIOSizes)) {
            values.push_back(p);
        }
        // Runs over all 14 numbers, not just the preloaded ones, since added messages can have
        // switches too. Whole names are compared, so number 1 does not match the switch of number
        // 12.
        for (int32_t i = 1; i <= kMbxMaxMessages; ++i) {
            if (name == PreloadedMailboxName(i)) {
                values.push_back(p);
            }
        }
    }
    for (const pugi::xml_node p : values) {
        fieldbus.remove_child(p);
    }
}

} // namespace kiv
