#include "plugin/document/MailboxRecords.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "common/CXMLWriter.h"
#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/document/ConfigChecks.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ErrorRows.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/MailboxSettingsGivenUp.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

constexpr const char* kMailboxSource = "Mailbox";
constexpr const char* kPreloadedPrefix = "PreloadedMailbox";
constexpr char kListSeparator = '\x01';

// Language texts.
constexpr int32_t kTextAskGiveUp = 1700;
constexpr int32_t kTextAskTitle = 1128;
constexpr int32_t kTextUserMessage = 1134;
constexpr int32_t kTextValueReplaced = 1350;
constexpr int32_t kTextEarlyEnd = 1194;

constexpr int32_t kEnableDisabled = 1;

using RecordBytes = std::array<uint8_t, mbximage::RecordSize>;

// One property definition per field in the options' "Fieldbus" folder, in place of the older
// ones; a field not needed, or not visible, is hidden.
void writeCustomFieldDefinitions(CmbxCustomFields& fields, pugi::xml_node options);

[[noreturn]] void subscriptError(const std::string& what) {
    throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kMailboxSource, what);
}

void appendProperty(pugi::xml_node element, const std::string& name, const std::string& value) {
    pugi::xml_node p = element.append_child(doctype::Property);
    p.append_attribute("Name").set_value(name.c_str());
    p.append_attribute("Value").set_value(value.c_str());
}

pugi::xml_node appendMailboxElement(pugi::xml_node parent, const std::string& name, int32_t index) {
    pugi::xml_node m = parent.append_child(doctype::Mailbox);
    m.append_attribute("Type").set_value(doctype::Mailbox);
    m.append_attribute("Name").set_value(name.c_str());
    m.append_attribute("MailBoxIndex").set_value(std::to_string(index).c_str());
    return m;
}

bool containsNoCase(std::string_view text, std::string_view part) {
    const auto it =
        std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    return it != text.end();
}

// The areas a configuration's sub-network uses, measured on the first reference that needs them:
// the measuring walks the whole configuration.
class AreasMeasured {
public:
    AreasMeasured(pugi::xml_node options, pugi::xml_node configuration)
        : options_(options), configuration_(configuration) {}

    const UsedAreas& get() {
        if (!known_) {
            areas_ = UsedAreaSizes(options_, configuration_);
            known_ = true;
        }
        return areas_;
    }

private:
    pugi::xml_node options_;
    pugi::xml_node configuration_;
    UsedAreas areas_;
    bool known_ = false;
};

// Builds the 288 bytes of one record: header words, extended words and data bytes. The values
// under references come from `configuration` (its Fieldbus device `fieldbus`), the area lengths
// from `areas`.
class RecordPacker {
public:
    RecordPacker(const CmbxCustomFields& fields, pugi::xml_node configuration,
                 pugi::xml_node options, pugi::xml_node fieldbus, AreasMeasured& areas)
        : fields_(fields), configuration_(configuration), options_(options), fieldbus_(fieldbus),
          areas_(areas) {}

    RecordBytes pack(const MbxMessageRecord& record, int32_t index) {
        RecordBytes out{};
        for (int w = 0; w < mbxword::Count; ++w) {
            out[static_cast<size_t>(2 * w)] = static_cast<uint8_t>(record.Header[w] >> 8);
            out[static_cast<size_t>(2 * w + 1)] = static_cast<uint8_t>(record.Header[w] & 0xFF);
        }
        const int dataSize = record.DataSize();
        if (dataSize > kMbxMaxDataSize)
            subscriptError("mailbox " + std::to_string(index) + ": Data size " +
                           std::to_string(dataSize) + " is more than " +
                           std::to_string(kMbxMaxDataSize));
        RecordBytes data{};
        int k = 0;
        while (k < dataSize) {
            // An entry list shorter than the data reads as zero bytes.
            const int16_t e = static_cast<size_t>(k) < record.Entries.size()
                                  ? record.Entries[static_cast<size_t>(k)]
                                  : int16_t{0};
            if (e >= 0) {
                data[static_cast<size_t>(k)] = static_cast<uint8_t>(e & 0xFF);
                k += 1;
            } else if (e >= mbxref::IOSizeOut) {
                put(data, k, referenceValue(e), 2, index);
            } else {
                const int32_t f = fields_.IndexFromType(e);
                if (f == 0) {
                    k += 1;
                    continue;
                }
                put(data, k, fields_.bytes(e, configuration_, options_), fields_.NumOfBytes(f),
                    index);
            }
        }
        std::copy(data.begin(), data.begin() + kMbxMaxDataSize, out.begin() + mbximage::DataOffset);
        return out;
    }

private:
    // Stores the value under a reference at data byte k and moves k past it.
    void put(RecordBytes& data, int& k, double value, int count, int32_t index) {
        // A width of 0 would never move on.
        if (count < 1 || k + count > kMbxMaxDataSize)
            subscriptError("mailbox " + std::to_string(index) + ": a reference at data byte " +
                           std::to_string(k) + " passes the data area");
        PutValueBytes(std::span<uint8_t>(data.data(), kMbxMaxDataSize), k, value, count);
    }

    double referenceValue(int16_t e) {
        const bool ioSizes = (e == mbxref::IOSizeIn || e == mbxref::IOSizeOut) &&
                             qel::GetPropertyValue("[IOSizes]", fieldbus_, options_) == 2;
        if (ioSizes)
            return qel::GetPropertyValue(e == mbxref::IOSizeIn ? "[InIOSize]" : "[OutIOSize]",
                                         fieldbus_, options_);
        const UsedAreas& areas = areas_.get();
        const bool in = e == mbxref::InAreaLength || e == mbxref::IOSizeIn;
        return in ? areas.inUse : areas.inOutUse - areas.inUse;
    }

    const CmbxCustomFields& fields_;
    pugi::xml_node configuration_;
    pugi::xml_node options_;
    pugi::xml_node fieldbus_;
    AreasMeasured& areas_;
};

MbxMessageRecord readRecord(ImageWords& image, int32_t address) {
    MbxMessageRecord r;
    for (int w = 0; w < mbxword::Count; ++w)
        r.Header[w] = image.GetImageWord(address + 2 * w);
    return r;
}

// Data bytes of a record read into its entries, the entry at index Data size left 0.
void readEntries(ImageWords& image, int32_t address, MbxMessageRecord& r) {
    const int dataSize = r.DataSize();
    r.WordCount = static_cast<int16_t>(MbxWordCount(dataSize));
    r.Entries.assign(static_cast<size_t>(dataSize) + 1, 0);
    for (int p = 0; p < r.WordCount; ++p) {
        const uint16_t word = image.GetImageWord(address + mbximage::DataOffset + 2 * p);
        r.Entries[static_cast<size_t>(2 * p)] = static_cast<int16_t>(word >> 8);
        if (2 * p + 1 < dataSize)
            r.Entries[static_cast<size_t>(2 * p + 1)] = static_cast<int16_t>(word & 0xFF);
    }
}

// The language files hold no text for a message without a free record.
ErrorRow noFreeRecordRow(int32_t j) {
    return ErrorRow{"Mailbox message " + std::to_string(j) +
                        " of the image finds no free mailbox record and is left out.",
                    0, kErrorRowIcon};
}

} // namespace

CmbxHandler LoadMailboxHandler(const PluginState& state, int32_t fieldbusType) {
    CmbxHandler handler(state.Texts(), state.PluginFolder);
    handler.Load(fieldbusType, false);
    return handler;
}

void ApplyPreloadedMailboxes(PluginState& state, CmbxHandler& handler, pugi::xml_node fieldbus,
                             pugi::xml_node options) {
    state.IOSizeEditing = handler.IOSizeEdit ? 1 : 0;
    state.PreloadedCount = handler.Count();
    state.MailboxCount = handler.Count();
    for (int32_t i = 1; i <= handler.Count(); ++i) {
        MbxMessageRecord& record = state.MailboxRecord(i);
        record = handler.GetMessageRecord(i);
        record.Removed = false;
        if (record.AllowUserEnable)
            AddPreloadedMailboxProperty(record, i, OptionsRoot(options), false);
        appendMailboxElement(fieldbus, handler.MessageTitle(record), i);
    }
    // The needed marks are set on the handler's fields before the state takes a copy of them.
    AddCustomFieldProperties(handler, options, {});
    state.CustomFields = std::make_shared<CmbxCustomFields>(handler.CustomMessages());
}

void NameMessageSwitches(pugi::xml_node configuration, pugi::xml_node options) {
    const pugi::xml_node folder = FindOptionFolder(doctype::Fieldbus, options);
    if (!folder)
        return;
    for (const pugi::xml_node m : DescendantsOfType(RootElement(configuration), doctype::Mailbox)) {
        const std::string_view name = m.attribute("Name").value();
        pugi::xml_node definition =
            PropertyDefinition(folder, PreloadedMailboxName(MailboxIndexOf(m)));
        if (name.empty() || !definition)
            continue;
        pugi::xml_node label = definition.child("DisplayName");
        if (!label)
            label = definition.append_child("DisplayName");
        if (std::string_view(label.text().as_string()) != name)
            label.text().set(std::string(name).c_str());
    }
}

bool MessageSwitchedOff(pugi::xml_node configuration, pugi::xml_node options, int32_t index) {
    const pugi::xml_node fieldbus = DeviceElement(configuration, doctype::Fieldbus);
    return fieldbus &&
           qel::GetPropertyValue(PreloadedMailboxName(index), fieldbus, options) == kEnableDisabled;
}

void GiveMessageSwitch(PluginState& state, pugi::xml_node configuration, pugi::xml_node options,
                       int32_t index, bool off) {
    const MbxMessageRecord& record = state.MailboxRecord(index);
    pugi::xml_node fieldbus = DeviceElement(configuration, doctype::Fieldbus);
    if (!record.AllowUserEnable || !fieldbus)
        return;
    AddPreloadedMailboxProperty(record, index, OptionsRoot(options), false);
    while (const pugi::xml_node own = OwnProperty(fieldbus, PreloadedMailboxName(index)))
        fieldbus.remove_child(own);
    if (off)
        SetPropertyValue(fieldbus, PreloadedMailboxName(index), kEnableDisabled);
}

bool FollowMessageSwitches(PluginState& state, pugi::xml_node configuration,
                           pugi::xml_node options) {
    pugi::xml_node folder = FindOptionFolder(doctype::Fieldbus, options);
    pugi::xml_node fieldbus = DeviceElement(configuration, doctype::Fieldbus);
    if (!folder || !fieldbus)
        return false;
    // The record numbers of the messages that may be switched, and of all messages.
    std::set<int32_t> switched;
    std::set<int32_t> present;
    for (const pugi::xml_node m : DescendantsOfType(RootElement(configuration), doctype::Mailbox)) {
        const int32_t index = MailboxIndexOf(m);
        if (index < 1 || index > kMbxMaxMessages || state.MailboxRecord(index).Removed)
            continue;
        present.insert(index);
        if (state.MailboxRecord(index).AllowUserEnable)
            switched.insert(index);
    }
    const auto dropValue = [&](int32_t index) {
        bool dropped = false;
        while (const pugi::xml_node own = OwnProperty(fieldbus, PreloadedMailboxName(index))) {
            fieldbus.remove_child(own);
            dropped = true;
        }
        return dropped;
    };
    bool changed = false;
    for (int32_t index = 1; index <= kMbxMaxMessages; ++index) {
        const bool defined = !PropertyDefinition(folder, PreloadedMailboxName(index)).empty();
        if (!defined && !switched.contains(index)) {
            // A value without a row would switch a message off unseen.
            changed = dropValue(index) || changed;
        } else if (switched.contains(index) && !defined) {
            // Placed just now: it starts switched on, whatever a message of its record number
            // was left at before.
            dropValue(index);
            AddPreloadedMailboxProperty(state.MailboxRecord(index), index, OptionsRoot(options),
                                        false);
            changed = true;
        } else if (defined && !switched.contains(index) &&
                   !(present.contains(index) &&
                     MessageSwitchedOff(configuration, options, index))) {
            // A row would switch nothing, or a message that cannot be switched. One switched off
            // that may no longer be switched keeps its row until it is switched on: the gateway
            // gets no message the user switched off but by the user's own choice.
            while (const pugi::xml_node d = PropertyDefinition(folder, PreloadedMailboxName(index)))
                folder.remove_child(d);
            dropValue(index);
            changed = true;
        }
    }
    return changed;
}

std::string PreloadedMailboxName(int32_t index) {
    return kPreloadedPrefix + std::to_string(index);
}

void InitMailboxRecord(MbxMessageRecord& record) {
    record = MbxMessageRecord{};
    record.Entries.clear();
    record.Header[mbxword::MessageId] = 1;
    record.Header[mbxword::MessageInformation] = 0x4001;
    record.Header[mbxword::Command] = 4;
    record.Header[mbxword::DataSize] = 0;
    record.Header[mbxword::FrameCount] = 1;
    record.Header[mbxword::FrameNumber] = 1;
}

bool ApplyFieldbusType(PluginState& state, int32_t newType, pugi::xml_node options,
                       pugi::xml_node configuration) {
    pugi::xml_node fieldbus = DeviceElement(configuration, doctype::Fieldbus);
    if (!fieldbus)
        throw qel::AutomationError(qel::rterr::ObjectNotSet, kMailboxSource,
                                   "the configuration has no Fieldbus device");
    // The messages start anew from the definitions: what the user set for them is gone after
    // this, so the user says first whether to go on.
    const std::vector<std::string> givenUp = MailboxSettingsGivenUp(state, configuration, options);
    if (!givenUp.empty()) {
        std::string listed;
        for (const std::string& line : givenUp)
            listed += (listed.empty() ? "" : "\n") + line;
        const std::string text = qel::filledText(
            state.Text(kTextAskGiveUp),
            {{"%n", "\n"},
             {"XXXX", ListText("[FieldbusType]", newType, options, std::to_string(newType))},
             {"YYYY", listed}});
        const int answer =
            qel::msgBox(text, qel::mb::OKCancel | qel::mb::Exclamation | qel::mb::DefaultButton2,
                        state.Text(kTextAskTitle));
        if (answer != qel::mb::OK) {
            SetPropertyValue(fieldbus, "[FieldbusType]", state.FieldbusType);
            return false;
        }
    }
    // The definitions are read before anything is removed, so a damaged definition file leaves
    // the configuration as it was.
    CmbxHandler handler = LoadMailboxHandler(state, newType);

    for (pugi::xml_node m : DescendantsOfType(fieldbus, doctype::Mailbox))
        m.parent().remove_child(m);
    if (pugi::xml_node folder = FindOptionFolder(doctype::Fieldbus, options)) {
        for (int32_t n = 1; n <= state.PreloadedCount; ++n)
            if (pugi::xml_node d = PropertyDefinition(folder, PreloadedMailboxName(n)))
                folder.remove_child(d);
    }
    // Kept, the values of the messages given up would come back with the next messages of their
    // record numbers and fields in this session, but not from a file saved meanwhile.
    DropMailboxSettings(fieldbus);

    state.FieldbusType = newType;
    ApplyPreloadedMailboxes(state, handler, fieldbus, options);
    FollowMessageSwitches(state, configuration, options);
    return true;
}

void AddPreloadedMailboxProperty(const MbxMessageRecord& record, int32_t index,
                                 pugi::xml_node optionsRoot, bool disabled) {
    pugi::xml_node folder = FindOptionFolder(doctype::Fieldbus, optionsRoot);
    if (!folder)
        return;
    qel::CXMLWriter writer;
    writer.Create("MBX", "MBX");
    writer.AddProperty(PreloadedMailboxName(index), record.Name, "List", -1, 1, 2,
                       std::string("Enabled") + kListSeparator + "Disabled",
                       std::string("0") + kListSeparator + "1", false, disabled ? "1" : "0",
                       record.Category, record.Description, "");
    // A reading into options that still hold the definition (another decode, a reload of the
    // definitions) would otherwise leave two of one name, and the first one would count.
    const std::string name = PreloadedMailboxName(index);
    while (pugi::xml_node old = PropertyDefinition(folder, name))
        folder.remove_child(old);
    folder.append_copy(writer.Current().last_child());
}

void AddCustomFieldProperties(CmbxHandler& handler, pugi::xml_node options,
                              pugi::xml_node configuration) {
    CmbxCustomFields& fields = handler.CustomMessages();
    const pugi::xml_node fieldbus =
        configuration ? DeviceElement(configuration, doctype::Fieldbus) : pugi::xml_node();
    // A configuration without a Fieldbus device has no enable values: every message counts as
    // enabled, as without a configuration.
    const bool everyNeeded = !fieldbus;
    for (int32_t i = 1; i <= fields.Count(); ++i)
        fields.SetNeeded(i, everyNeeded);
    if (!everyNeeded) {
        for (int32_t b = 1; b <= handler.Count(); ++b) {
            if (qel::GetPropertyValue(PreloadedMailboxName(b), fieldbus, options) ==
                kEnableDisabled)
                continue;
            for (int16_t e : handler.GetMessageRecord(b).Entries)
                if (e <= mbxgroup::Decimal)
                    if (const int32_t f = fields.IndexFromType(e))
                        fields.SetNeeded(f, true);
        }
    }
    writeCustomFieldDefinitions(fields, options);
}

namespace {

// The messages the image would hold, in document order, and those the end of the initialisation
// leaves out after them.
struct ImageOrder {
    std::vector<pugi::xml_node> held;
    MessagesPastTheEnd past;
};

ImageOrder imageOrder(const PluginState& state, pugi::xml_node configuration,
                      pugi::xml_node options) {
    ImageOrder out;
    pugi::xml_node end;
    const pugi::xml_node fieldbus = DeviceElement(configuration, doctype::Fieldbus);
    for (pugi::xml_node m : DescendantsOfType(RootElement(configuration), doctype::Mailbox)) {
        const int32_t index = MailboxIndexOf(m);
        if (index < 1 || index > kMbxMaxMessages || state.MailboxRecord(index).Removed ||
            qel::GetPropertyValue(PreloadedMailboxName(index), fieldbus, options) ==
                kEnableDisabled)
            continue;
        // The gateway takes no message after the end of its initialisation, and a reading stops
        // there: what follows would only be lost on the way back.
        if (end) {
            out.past.left.push_back(m);
            continue;
        }
        out.held.push_back(m);
        if (CmbxHandler::EndsInitialisation(state.MailboxRecord(index)))
            end = m;
    }
    if (!out.past.left.empty())
        out.past.end = end;
    return out;
}

const MbxMessageRecord* recordOrNull(const PluginState& state, pugi::xml_node mailbox) {
    const int32_t index = MailboxIndexOf(mailbox);
    return index < 1 || index > kMbxMaxMessages ? nullptr : &state.MailboxRecord(index);
}

// The messages of the configuration in document order, with the one placed (null record when it
// is not made yet, null element) in front of `before` in `parent`, or after parent's last child.
struct Placed {
    struct Message {
        pugi::xml_node element;
        const MbxMessageRecord* record;
    };
    std::vector<Message> messages;
    size_t at = 0; // where the placed one stands
};

void walkPlacing(const PluginState& state, pugi::xml_node node, const MbxMessageRecord* message,
                 pugi::xml_node parent, pugi::xml_node before, Placed& out) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (node == parent && c == before) {
            out.at = out.messages.size();
            out.messages.push_back({{}, message});
        }
        if (c.type() != pugi::node_element)
            continue;
        if (HasType(c, doctype::Mailbox))
            if (const MbxMessageRecord* r = recordOrNull(state, c))
                out.messages.push_back({c, r});
        walkPlacing(state, c, message, parent, before, out);
    }
    if (node == parent && !before) {
        out.at = out.messages.size();
        out.messages.push_back({{}, message});
    }
}

} // namespace

std::vector<pugi::xml_node> MailboxesInImage(const PluginState& state, pugi::xml_node configuration,
                                             pugi::xml_node options) {
    return imageOrder(state, configuration, options).held;
}

MessagesPastTheEnd MailboxesPastTheEnd(const PluginState& state, pugi::xml_node configuration,
                                       pugi::xml_node options) {
    return imageOrder(state, configuration, options).past;
}

MailboxPlace MailboxMayStand(const PluginState& state, pugi::xml_node configuration,
                             const MbxMessageRecord* message, pugi::xml_node parent,
                             pugi::xml_node before) {
    Placed placed;
    walkPlacing(state, RootElement(configuration).parent(), message, parent, before, placed);
    for (size_t i = 0; i < placed.at; ++i) {
        if (CmbxHandler::EndsInitialisation(*placed.messages[i].record))
            return {false, placed.messages[i].element};
    }
    const bool endsHere = message && CmbxHandler::EndsInitialisation(*message);
    return {!endsHere || placed.at + 1 == placed.messages.size(), {}};
}

uint16_t MailboxRegionCopy::GetImageWord(int32_t offset) {
    if (offset < mbximage::CountOffset || offset + 2 > mbximage::End)
        subscriptError("mailbox region word at " + std::to_string(offset));
    const auto at = static_cast<size_t>(offset - mbximage::CountOffset);
    return static_cast<uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
}

void MailboxRegionCopy::SetImageWord(int32_t offset, uint16_t value) {
    if (offset < mbximage::CountOffset || offset + 2 > mbximage::End)
        subscriptError("mailbox region word at " + std::to_string(offset));
    const auto at = static_cast<size_t>(offset - mbximage::CountOffset);
    bytes_[at] = static_cast<uint8_t>(value >> 8);
    bytes_[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

std::string MailboxRegionCopy::Record(int32_t j) const {
    if (j < 1 || j > kMbxMaxMessages)
        subscriptError("mailbox record " + std::to_string(j));
    const auto at = static_cast<size_t>(mbximage::FirstRecord - mbximage::CountOffset +
                                        mbximage::RecordSize * (j - 1));
    return {reinterpret_cast<const char*>(bytes_.data() + at), mbximage::RecordSize};
}

void TakeMailboxNames(PluginState& state, pugi::xml_node configuration) {
    for (pugi::xml_node m : DescendantsOfType(RootElement(configuration), doctype::Mailbox)) {
        const int32_t index = MailboxIndexOf(m);
        if (index >= 1 && index <= kMbxMaxMessages && UserNameOf(m) == namedby::User)
            state.MailboxRecord(index).Name = m.attribute("Name").value();
    }
}

std::set<int32_t> CustomFieldsInUse(const PluginState& state, pugi::xml_node configuration,
                                    pugi::xml_node options) {
    std::set<int32_t> used;
    if (!state.CustomFields)
        return used;
    const CmbxCustomFields& fields = *state.CustomFields;
    for (pugi::xml_node m : MailboxesInImage(state, configuration, options)) {
        const MbxMessageRecord& record = state.MailboxRecord(MailboxIndexOf(m));
        // Walked as the encoder walks it: the places a reference covers are not read.
        const int dataSize = std::min<int>(record.DataSize(), kMbxMaxDataSize);
        for (int k = 0; k < dataSize && static_cast<size_t>(k) < record.Entries.size();) {
            const int16_t e = record.Entries[static_cast<size_t>(k)];
            if (const int32_t f = e <= mbxgroup::Decimal ? fields.IndexFromType(e) : 0)
                used.insert(f);
            k += std::max(1, CmbxHandler::ReferenceWidth(e, fields));
        }
    }
    return used;
}

void RefreshCustomFieldProperties(PluginState& state, pugi::xml_node options,
                                  pugi::xml_node configuration) {
    if (!state.CustomFields)
        return;
    CmbxCustomFields& fields = *state.CustomFields;
    const bool everyNeeded = !DeviceElement(configuration, doctype::Fieldbus);
    const std::set<int32_t> used = CustomFieldsInUse(state, configuration, options);
    for (int32_t i = 1; i <= fields.Count(); ++i)
        fields.SetNeeded(i, everyNeeded || used.contains(i));
    writeCustomFieldDefinitions(fields, options);
}

void PlaceCustomFieldsAtDefault(const PluginState& state, const std::set<int32_t>& placed,
                                pugi::xml_node configuration) {
    if (!state.CustomFields)
        return;
    pugi::xml_node fieldbus = DeviceElement(configuration, doctype::Fieldbus);
    for (const int32_t f : placed) {
        if (f < 1 || f > state.CustomFields->Count())
            continue;
        // Without a value of its own the field takes its definition's default, in the grid and
        // in the message's bytes alike.
        const std::string name = state.CustomFields->XMLIdentifier(f);
        while (pugi::xml_node own =
                   fieldbus.find_child_by_attribute("Property", "Name", name.c_str()))
            fieldbus.remove_child(own);
    }
}

namespace {

void writeCustomFieldDefinitions(CmbxCustomFields& fields, pugi::xml_node options) {
    qel::CXMLWriter writer;
    writer.Create("Temp", "Temp");
    for (int32_t i = 1; i <= fields.Count(); ++i) {
        const int32_t root = fields.iTypeRoot(i);
        const char* type = root == mbxgroup::Choice      ? "List"
                           : root == mbxgroup::IPAddress ? "Text"
                           : root == mbxgroup::Hex       ? "Hex"
                           : root == mbxgroup::Decimal   ? "Numeric"
                                                         : nullptr;
        if (!type)
            continue;
        const std::string defaultValue = root == mbxgroup::IPAddress
                                             ? IPNumberToText(fields.Value(i))
                                             : qel::FormatDouble(fields.Value(i));
        writer.AddProperty(fields.XMLIdentifier(i), fields.Caption(i), type, -1, fields.Min(i),
                           fields.Max(i), fields.ListItems(i), fields.ListData(i),
                           !fields.Needed(i) || !fields.Visible(i), defaultValue,
                           fields.Category(i), fields.Description(i), "");
    }

    pugi::xml_node folder = FindOptionFolder(doctype::Fieldbus, options);
    if (!folder)
        return;
    std::vector<pugi::xml_node> old;
    for (pugi::xml_node c : folder.children())
        if (HasType(c, doctype::Property) &&
            containsNoCase(c.attribute("Name").value(), CmbxCustomFields::XMLSearchString()))
            old.push_back(c);
    for (pugi::xml_node c : old)
        folder.remove_child(c);
    for (pugi::xml_node d : writer.Current().children())
        folder.append_copy(d);
}

} // namespace

void EncodeMailboxes(PluginState& state, ImageWords& image, pugi::xml_node configuration,
                     pugi::xml_node options) {
    const pugi::xml_node fieldbus = DeviceElement(configuration, doctype::Fieldbus);
    const CmbxCustomFields noFields;
    const CmbxCustomFields& fields = state.CustomFields ? *state.CustomFields : noFields;
    AreasMeasured areas(options, configuration);
    RecordPacker packer(fields, configuration, options, fieldbus, areas);

    // An element without a record of its own has nothing the image could hold.
    for (pugi::xml_node m : DescendantsOfType(RootElement(configuration), doctype::Mailbox)) {
        if (const int32_t index = MailboxIndexOf(m); index < 1 || index > kMbxMaxMessages)
            subscriptError("mailbox index " + std::to_string(index) + " names no record");
    }
    // Everything is packed and checked first: a refused encode writes no word.
    std::vector<RecordBytes> records;
    for (pugi::xml_node m : MailboxesInImage(state, configuration, options)) {
        const int32_t index = MailboxIndexOf(m);
        const MbxMessageRecord& record = state.MailboxRecord(index);
        if (records.size() == static_cast<size_t>(kMbxMaxMessages))
            subscriptError("more than " + std::to_string(kMbxMaxMessages) +
                           " mailbox messages to store");
        records.push_back(packer.pack(record, index));
    }

    int32_t address = mbximage::FirstRecord;
    for (const RecordBytes& bytes : records) {
        for (size_t p = 0; p < bytes.size(); p += 2)
            image.SetImageWord(address + static_cast<int32_t>(p),
                               static_cast<uint16_t>(bytes[p] << 8 | bytes[p + 1]));
        address += mbximage::RecordSize;
    }
    image.SetImageWord(mbximage::CountOffset, static_cast<uint16_t>(records.size()));
}

std::string PackedMessage(const PluginState& state, pugi::xml_node mailbox,
                          pugi::xml_node configuration, pugi::xml_node options) {
    const int32_t index = MailboxIndexOf(mailbox);
    if (index < 1 || index > kMbxMaxMessages)
        subscriptError("mailbox index " + std::to_string(index) + " names no record");
    const CmbxCustomFields noFields;
    const CmbxCustomFields& fields = state.CustomFields ? *state.CustomFields : noFields;
    AreasMeasured areas(options, configuration);
    RecordPacker packer(fields, configuration, options,
                        DeviceElement(configuration, doctype::Fieldbus), areas);
    const RecordBytes bytes = packer.pack(state.MailboxRecord(index), index);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

namespace {

// The values the decoded configuration takes from its messages, in the Fieldbus device `fieldbus`:
// the I/O sizes (when some definition refers to them) and every custom field.
void putTakenValues(const CmbxHandler& handler, pugi::xml_node fieldbus) {
    if (handler.IOSizeEdit) {
        appendProperty(fieldbus, "[InIOSize]", qel::FormatDouble(handler.InIOSize));
        appendProperty(fieldbus, "[OutIOSize]", qel::FormatDouble(handler.OutIOSize));
    }
    const CmbxCustomFields& fields = handler.CustomMessages();
    for (int32_t i = 1; i <= fields.Count(); ++i) {
        appendProperty(fieldbus, fields.XMLIdentifier(i),
                       fields.iTypeRoot(i) == mbxgroup::IPAddress
                           ? IPNumberToText(handler.CustomValues(i))
                           : qel::FormatDouble(handler.CustomValues(i)));
    }
}

// Whether a message of the region is what its definition gives: the bytes the encoder writes
// for the definition's references with the configuration's values are the message's own. The
// values are those the configuration takes from the messages read (a handler's), the I/O-size
// choice of the configuration read and the areas its sub-network uses.
class DefinitionBytes {
public:
    DefinitionBytes(pugi::xml_node configuration, pugi::xml_node options)
        : options_(options),
          ioSizes_(qel::GetPropertyValue("[IOSizes]",
                                         DeviceElement(configuration, doctype::Fieldbus), options)),
          areas_(options, configuration) {}

    // With the values the handler took from the messages read.
    bool given(const CmbxHandler& values, int32_t definition, const MbxMessageRecord& read) const {
        return compare(values, definition, read, false);
    }

    // With the values the message itself carries, as a reading takes them when the message
    // stands for the definition; and those must be values a configuration may hold (I/O sizes
    // set by the user within the areas in use, as the check before every writing demands).
    bool givenByItself(const CmbxHandler& handler, int32_t definition,
                       const MbxMessageRecord& read) const {
        CmbxHandler probe = handler;
        MbxMessageRecord taken = read;
        probe.MatchMessage(taken, allBut(probe, definition));
        return compare(probe, definition, read, true);
    }

    // Every definition but the one.
    static std::set<int16_t> allBut(const CmbxHandler& handler, int32_t definition) {
        std::set<int16_t> others;
        for (int16_t i = 1; i <= handler.Count(); ++i) {
            if (i != definition)
                others.insert(i);
        }
        return others;
    }

private:
    bool compare(const CmbxHandler& values, int32_t definition, const MbxMessageRecord& read,
                 bool heldValues) const {
        pugi::xml_document scratch;
        pugi::xml_node fieldbus = scratch.append_child("Config").append_child("Device");
        fieldbus.append_attribute("Type").set_value(doctype::Fieldbus);
        appendProperty(fieldbus, "[IOSizes]", qel::FormatDouble(ioSizes_));
        putTakenValues(values, fieldbus);
        if (heldValues && values.IOSizeEdit && IOSizesBeyondAreas(fieldbus, options_, areas_.get()))
            return false;
        RecordPacker packer(values.CustomMessages(), scratch.document_element(), options_, fieldbus,
                            areas_);
        MbxMessageRecord expected = values.GetMessageRecord(definition);
        expected.Header = read.Header;
        try {
            return packer.pack(expected, definition) == packer.pack(read, definition);
        } catch (const qel::AutomationError&) {
            return false; // a reference past the data area gives nothing the message could hold
        }
    }

    pugi::xml_node options_;
    double ioSizes_;
    mutable AreasMeasured areas_;
};

// The definition each message of the region stands for as a preloaded message, 0 for none. A
// message takes the first free definition it matches, as MatchMessage finds it; but where its bytes
// are not what that definition gives while a later message matching it has them, the definition
// is left to that one: a copy whose data the user typed stays a copy wherever it stands.
std::vector<int16_t> definitionsTaken(const CmbxHandler& handler, const DefinitionBytes& bytes,
                                      const std::vector<MbxMessageRecord>& read) {
    std::vector<int16_t> out(read.size(), 0);
    std::set<int16_t> taken;
    const auto laterGiven = [&](size_t j, int16_t s) {
        for (size_t k = j + 1; k < read.size(); ++k) {
            if (handler.Matches(read[k], s) && bytes.givenByItself(handler, s, read[k]))
                return true;
        }
        return false;
    };
    for (size_t j = 0; j < read.size(); ++j) {
        for (int16_t s = 1; s <= handler.Count(); ++s) {
            if (taken.contains(s) || !handler.Matches(read[j], s))
                continue;
            if (bytes.givenByItself(handler, s, read[j]) || !laterGiven(j, s)) {
                out[j] = s;
                taken.insert(s);
                break;
            }
        }
    }
    return out;
}

// A message matching a definition that another message of the region stands for, in a record of
// its own: the definition's texts with the message's header words, and the definition's
// references where the message holds what they give, else its own bytes.
MbxMessageRecord asCopyOf(const MbxMessageRecord& definition, const MbxMessageRecord& read,
                          bool references) {
    MbxMessageRecord own = definition;
    own.Header = read.Header;
    if (!references) {
        own.Entries = read.Entries;
        own.WordCount = read.WordCount;
    }
    own.Removed = false;
    return own;
}

} // namespace

DecodedMailboxes DecodeMailboxes(const PluginState& state, ImageWords& image,
                                 pugi::xml_node fieldbus, pugi::xml_node configuration,
                                 int32_t fieldbusType, pugi::xml_node options, ErrorRowSink& rows) {
    CmbxHandler handler = LoadMailboxHandler(state, fieldbusType);
    AddCustomFieldProperties(handler, options, {});
    const pugi::xml_node optionsRoot = OptionsRoot(options);

    DecodedMailboxes out;
    out.FieldbusType = fieldbusType;
    out.PreloadedCount = handler.Count();
    for (MbxMessageRecord& r : out.Records)
        r.Removed = true;

    int32_t n = image.GetImageWord(mbximage::CountOffset);
    if (n > kMbxMaxMessages) {
        rows.AddRow(ReplacedValueRow(state.Text(kTextValueReplaced), std::to_string(n),
                                     state.Text(kTextUserMessage),
                                     std::to_string(kMbxMaxMessages)));
        n = kMbxMaxMessages;
    }
    std::vector<MbxMessageRecord> read;
    for (int32_t j = 1; j <= n; ++j) {
        const int32_t a = mbximage::FirstRecord + mbximage::RecordSize * (j - 1);
        MbxMessageRecord r = readRecord(image, a);
        if (r.DataSize() > kMbxMaxDataSize) {
            rows.AddRow(ReplacedValueRow(
                state.Text(kTextValueReplaced), std::to_string(r.DataSize()),
                MbxHeaderCaption(mbxword::DataSize), std::to_string(kMbxMaxDataSize)));
            r.Header[mbxword::DataSize] = kMbxMaxDataSize;
        }
        readEntries(image, a, r);
        r.Removed = false;
        read.push_back(r);
        if (CmbxHandler::EndsInitialisation(r) && j < n) {
            rows.AddRow(ErrorRow{state.Text(kTextEarlyEnd), kTextEarlyEnd, kErrorRowIcon});
            break;
        }
    }

    const DefinitionBytes bytes(configuration, options);
    const std::vector<int16_t> taken = definitionsTaken(handler, bytes, read);
    int32_t count = 0;
    int32_t next = handler.Count();
    pugi::xml_node restoreAfter; // the Mailbox element of the text-1268 message
    // Copies of a definition, settled once every value is taken: their record number, the
    // definition and the message as read.
    struct Copy {
        int32_t record;
        int16_t definition;
        size_t message;
    };
    std::vector<Copy> copies;
    for (size_t j = 0; j < read.size(); ++j) {
        MbxMessageRecord r = read[j];
        if (const int16_t m = taken[j]; m >= 1) {
            // Only the message a definition stands for gives the configuration its values.
            handler.MatchMessage(r, DefinitionBytes::allBut(handler, m));
            ++count;
            const MbxMessageRecord stored = handler.GetMessageRecord(m);
            // The stored definition keeps its texts and its reference codes over their whole
            // width; the header words are the image's.
            MbxMessageRecord& kept = out.Records[static_cast<size_t>(m)];
            kept = stored;
            kept.Header = r.Header;
            kept.Removed = false;
            const pugi::xml_node element =
                appendMailboxElement(fieldbus, handler.MessageTitle(stored), m);
            if (CmbxHandler::MessageCaptionText(r) == mbxtext::Caption2)
                restoreAfter = element;
            if (stored.AllowUserEnable)
                AddPreloadedMailboxProperty(stored, m, optionsRoot, false);
            continue;
        }
        // A message without a definition of its own takes the next record above the preloaded
        // ones.
        if (next >= kMbxMaxMessages) {
            rows.AddRow(noFreeRecordRow(static_cast<int32_t>(j) + 1));
            continue;
        }
        ++count;
        ++next;
        out.Records[static_cast<size_t>(next)] = r;
        appendMailboxElement(fieldbus, state.Text(kTextUserMessage), next);
        if (const int16_t like = handler.Matching(r); like >= 1)
            copies.push_back({next, like, j});
    }

    if (restoreAfter) {
        pugi::xml_node after = restoreAfter;
        for (int32_t i = 1; i <= handler.Count(); ++i) {
            MbxMessageRecord& record = out.Records[static_cast<size_t>(i)];
            const MbxMessageRecord stored = handler.GetMessageRecord(i);
            if (!stored.AllowUserEnable || !record.Removed)
                continue;
            ++count;
            record = stored;
            record.Removed = false;
            pugi::xml_node m = after.parent().insert_child_after(doctype::Mailbox, after);
            m.append_attribute("Type").set_value(doctype::Mailbox);
            m.append_attribute("Name").set_value(handler.MessageTitle(record).c_str());
            m.append_attribute("MailBoxIndex").set_value(std::to_string(i).c_str());
            after = m;
            AddPreloadedMailboxProperty(record, i, optionsRoot, true);
        }
    }

    putTakenValues(handler, fieldbus);
    // A copy that holds what its definition gives keeps the definition's references, so it
    // follows the configuration as the message it was copied from does; one whose data the user
    // typed keeps that data.
    for (const Copy& c : copies) {
        const MbxMessageRecord& message = read[c.message];
        MbxMessageRecord& copy = out.Records[static_cast<size_t>(c.record)];
        copy = asCopyOf(handler.GetMessageRecord(c.definition), message,
                        bytes.given(handler, c.definition, message));
        // It switches as the message it was copied from, by a row of its own.
        if (copy.AllowUserEnable)
            AddPreloadedMailboxProperty(copy, c.record, optionsRoot, false);
    }

    out.Count = static_cast<int16_t>(count);
    out.IOSizeEdit = handler.IOSizeEdit;
    out.CustomFields = handler.CustomMessages();
    return out;
}

void TakeDecodedMailboxes(PluginState& state, DecodedMailboxes decoded) {
    for (int32_t i = 1; i <= kMbxMaxMessages; ++i)
        state.MailboxRecord(i) = std::move(decoded.Records[static_cast<size_t>(i)]);
    state.MailboxCount = decoded.Count;
    state.PreloadedCount = decoded.PreloadedCount;
    state.IOSizeEditing = decoded.IOSizeEdit ? 1 : 0;
    state.CustomFields = std::make_shared<CmbxCustomFields>(std::move(decoded.CustomFields));
    state.FieldbusType = decoded.FieldbusType;
}

} // namespace kiv
