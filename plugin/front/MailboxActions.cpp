#include "plugin/front/MailboxActions.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "common/BlankName.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/IPluginFront.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/PluginState.h"
#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/front/ElementInserts.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/FrontWindows.h"
#include "plugin/front/TreeEditing.h"
#include "plugin/front/frmModule.h"
#include "plugin/model/TextUtil.h"

namespace kiv {
namespace {

constexpr const char* kSource = "Action";
constexpr int32_t kTextMailboxTitle = 1079;
constexpr int32_t kTextSaveDefinitions = 1303;
constexpr int32_t kTextMailboxSaveTitle = 1060;
constexpr int32_t kTextPlaceAfterTheEnd = 1520;
constexpr const char* kIndexAttribute = "MailBoxIndex";

bool allowEdit(const PluginState& state) {
    return state.HasStartSwitch("mbxedit");
}

CmbxCustomFields& customFields(PluginState& state) {
    if (!state.CustomFields) {
        state.CustomFields = std::make_shared<CmbxCustomFields>();
    }
    return *state.CustomFields;
}

int32_t mailboxIndexOf(pugi::xml_node element) {
    return element.attribute(kIndexAttribute).as_int(0);
}

// The grid's custom-field rows follow the messages as an editor left them, and a field that no
// message referred to before starts at its Default.
void followMessages(PluginState& state, const std::set<int32_t>& usedBefore, pugi::xml_node config,
                    pugi::xml_node options) {
    const std::set<int32_t> used = CustomFieldsInUse(state, config, options);
    std::set<int32_t> placed;
    std::ranges::set_difference(used, usedBefore, std::inserter(placed, placed.end()));
    PlaceCustomFieldsAtDefault(state, placed, config);
    FollowMessageSwitches(state, config, options);
    RefreshCustomFieldProperties(state, options, config);
}

bool blank(const std::string& text) {
    return qel::IsBlankName(text);
}

// The name typed in the message editor names the message in the tree too, kept with the
// configuration's other user names; a box emptied gives the message back the name the program
// gives it (the naming pass numbers user messages, a preloaded message shows its caption).
void nameAfterEditor(PluginState& state, pugi::xml_node element, const MbxMessageRecord& record) {
    pugi::xml_attribute name = element.attribute("Name");
    if (!name) {
        name = element.append_attribute("Name");
    }
    if (!blank(record.Name)) {
        name.set_value(record.Name.c_str());
        SetUserName(element, namedby::User);
    } else {
        SetUserName(element, namedby::System);
        if (mailboxIndexOf(element) <= state.PreloadedCount) {
            name.set_value(state.Text(CmbxHandler::MessageCaptionText(record)).c_str());
        }
    }
    state.Changed = true;
}

pugi::xml_node mailboxElement(pugi::xml_node config, int32_t index) {
    for (const pugi::xml_node m : DescendantsOfType(RootElement(config), doctype::Mailbox)) {
        if (MailboxIndexOf(m) == index) {
            return m;
        }
    }
    return {};
}

std::string messageName(const PluginState& state, const MbxMessageRecord& record) {
    return blank(record.Name) ? state.Text(CmbxHandler::MessageCaptionText(record)) : record.Name;
}

} // namespace

bool MailboxPlaceRefused(const PluginState& state, pugi::xml_node config,
                         const MbxMessageRecord* message, const std::string& name,
                         pugi::xml_node parent, pugi::xml_node before) {
    const MailboxPlace place = MailboxMayStand(state, config, message, parent, before);
    if (place.allowed) {
        return false;
    }
    const std::string ending =
        place.endBefore ? ShownName(place.endBefore) : qel::NameAsShown(name);
    qel::msgBox(filledText(state.Text(kTextPlaceAfterTheEnd), {{"XXXX", ending}}),
                qel::mb::Exclamation, state.Text(kTextMailboxTitle));
    return true;
}

void EditMailboxMessage(FrontContext& front, std::string& nodeKey, pugi::xml_node config,
                        pugi::xml_node options) {
    PluginState& state = front.state;
    const pugi::xml_node element = RequireElement(config, nodeKey);
    MbxMessageRecord& record = state.MailboxRecord(mailboxIndexOf(element));
    const MbxMessageRecord before = record;
    const std::set<int32_t> usedBefore = CustomFieldsInUse(state, config, options);
    front.windows->EditMessage(front.windowIcon(), record, allowEdit(state), customFields(state));
    if (record == before) {
        return;
    }
    // The saved image holds the record: an edit is a change of the configuration as a grid
    // edit is, and is offered for saving before the configuration is replaced or closed.
    state.Changed = true;
    if (allowEdit(state)) {
        state.MailboxDefinitionsChanged = true;
        if (record.Name != before.Name) {
            nameAfterEditor(state, element, record);
            nodeKey = reply::Rename;
        }
    }
    followMessages(state, usedBefore, config, options);
}

void NewMailboxMessage(FrontContext& front, std::string& nodeKey, pugi::xml_node config,
                       pugi::xml_node options, bool before) {
    PluginState& state = front.state;
    const pugi::xml_node target = RequireElement(config, nodeKey);
    // The host offers these actions only while a slot is free; should it not, the user learns
    // why nothing happens instead of typing a message that cannot be kept.
    if (FindFreeMailboxIndex(state, config) == 0) {
        qel::msgBox("All " + std::to_string(kMbxMaxMessages) +
                        " mailbox messages are in use: no message can be added.",
                    qel::mb::Exclamation, state.Text(kTextMailboxTitle));
        return;
    }
    const pugi::xml_node parent = before ? target.parent() : target;
    const pugi::xml_node next = before ? target : pugi::xml_node();
    if (MailboxPlaceRefused(state, config, nullptr, "", parent, next)) {
        return;
    }
    MbxMessageRecord record;
    InitMailboxRecord(record);
    record.WordCount = 0;
    record.Entries.assign(1, 0);
    if (!front.windows->EditMessage(front.windowIcon(), record, allowEdit(state),
                                    customFields(state))) {
        return;
    }
    // Made in the editor, a message that ends the initialisation may not go in front of others.
    if (MailboxPlaceRefused(state, config, &record, messageName(state, record), parent, next)) {
        return;
    }
    const std::set<int32_t> usedBefore = CustomFieldsInUse(state, config, options);
    const int16_t index = FindFreeMailboxIndex(state, config);
    AddMailbox(state, nodeKey, config, doctype::Mailbox, index, before);
    ++state.MailboxCount;
    state.MailboxRecord(index) = record;
    if (allowEdit(state)) {
        state.MailboxDefinitionsChanged = true;
        if (!blank(record.Name)) {
            nameAfterEditor(state, mailboxElement(config, index), record);
        }
    }
    followMessages(state, usedBefore, config, options);
}

void EditCustomMessages(FrontContext& front, pugi::xml_node config, pugi::xml_node options) {
    CmbxCustomFields& fields = customFields(front.state);
    const CmbxCustomFields before = fields;
    std::vector<MbxNamedMessage> messages;
    if (const pugi::xml_node root = RootElement(config)) {
        for (const pugi::xpath_node& n : root.select_nodes(".//*[@Type]")) {
            if (TypeOf(n.node()) != doctype::Mailbox) {
                continue;
            }
            const int32_t index = mailboxIndexOf(n.node());
            // An element without a slot of its own has no record that could name a field.
            if (index >= 1 && index <= kMbxMaxMessages) {
                // The user knows a message by the name given in the message editor; the tree's
                // name is every new message's same "Mailbox message".
                const MbxMessageRecord& record = front.state.MailboxRecord(index);
                messages.push_back(
                    {record.Name.empty() ? ShownName(n.node()) : record.Name, record});
            }
        }
    }
    front.windows->EditCustomMessages(front.windowIcon(), fields, messages);
    if (!(fields == before)) {
        front.state.MailboxDefinitionsChanged = true;
        // A changed Default, caption or range shows in the grid at once.
        if (config) {
            RefreshCustomFieldProperties(front.state, options, config);
        }
    }
}

std::string AskSaveMailboxDefinitions(PluginState& state, pugi::xml_node config) {
    if (!state.MailboxDefinitionsChanged) {
        return {};
    }
    // The definitions live only in the plug-in until the mailbox file is written: the next
    // configuration reads its own set and these would be gone.
    const int answer =
        qel::msgBox(state.Text(kTextSaveDefinitions), qel::mb::YesNoCancel | qel::mb::Question,
                    state.Text(kTextMailboxSaveTitle));
    if (answer == qel::mb::Cancel) {
        return reply::Cancel;
    }
    if (answer == qel::mb::Yes && !WriteMailboxDefinitions(state, config)) {
        return reply::Cancel;
    }
    // No keeps the mark: the command may still be cancelled (the save question, the file dialog),
    // and the definitions must then be asked about again before anything replaces them. The mark
    // goes once a configuration has replaced them.
    return {};
}

bool WriteMailboxDefinitions(PluginState& state, pugi::xml_node config) {
    // Two types must never share a file, and the name is made of the type's four hex digits.
    if (state.FieldbusType < 0 || state.FieldbusType > 0xFFFF) {
        throw qel::AutomationError(qel::rterr::InvalidProperty, kSource,
                                   "The fieldbus type " + std::to_string(state.FieldbusType) +
                                       " lies outside 0 to 65535: no mailbox file is written");
    }
    const qel::WaitCursor wait;
    CmbxHandler handler(state.Texts(), state.PluginFolder);
    handler.Load(state.FieldbusType, true);
    handler.SetCustomMessages(customFields(state));
    const pugi::xml_node root = RootElement(config);
    if (root) {
        for (const pugi::xpath_node& n : root.select_nodes(".//*[@Type]")) {
            if (TypeOf(n.node()) == doctype::Mailbox) {
                handler.AddMessageRecord(state.MailboxRecord(mailboxIndexOf(n.node())));
            }
        }
    }
    if (!handler.Save()) {
        return false;
    }
    state.MailboxDefinitionsChanged = false;
    return true;
}

void ShowGatewayInformation(FrontContext& front, const qel::PicturePtr& picture,
                            pugi::xml_node options) {
    const PluginState& s = front.state;
    frmModule window(front.state);
    SetDialogIcon(window, front.windowIcon());
    window.ShowInfo(s.VendorName, s.VendorNumber, s.ProductName, s.ProductVersion,
                    s.ProductRevision, s.ProductNumber, picture, options);
}

void EditConfigName(PluginState& state, IPluginFront& services) {
    if (services.SelectName(state.ConfigName, state.UploadPassword, state.DownloadPassword,
                            state.NoPassword)) {
        state.Changed = true;
    }
}

} // namespace kiv
