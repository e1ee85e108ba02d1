#pragma once
// The plug-in's mailbox actions: editing the message of a Mailbox element, adding a new message
// with its element, the custom-field list, and writing the configuration's messages with the
// custom fields as the mailbox file of its fieldbus type; also the windows of the configuration's
// name and passwords and of the gateway's information. Errors are AutomationError; the dispatcher
// hands them to the host.
#include <string>

#include <pugixml.hpp>

#include "interfaces/ContractTypes.h"

namespace kiv {

struct FrontContext;
class IPluginFront;
class PluginState;
struct MbxMessageRecord;

// Edits the record of the element's MailBoxIndex in place; a changed record marks the
// configuration changed (an editor closed without a change marks nothing). A key that names no
// element raises 91, an index outside 1 to 14 raises 9, before the editor opens. In the
// "mbxedit" mode a changed record also marks the mailbox definitions changed. A changed record
// makes the custom-field property definitions of the options follow the messages
// (RefreshCustomFieldProperties), a field it refers to that no message did before starting at its
// Default; the host shows the property rows anew after every action. In the "mbxedit" mode the
// name typed in the editor names the message in the tree as a name the user gave (a blank one
// gives back the program's name); a changed name marks the configuration changed and answers
// "Rename" so the tree shows it.
void EditMailboxMessage(FrontContext& front, std::string& nodeKey, pugi::xml_node config,
                        pugi::xml_node options);

// A new message in the editor; on OK a Mailbox element with the first free MailBoxIndex goes in
// as the last child of the selected element (before it when `before`), its record into that slot
// and the mailbox count up by one; the reply words are AddMailbox's. On Cancel nothing changes.
// With every slot taken the user is told so and the editor does not open; a place after the
// message that ends the initialisation, or a new message that ends it in front of others, is
// refused by MailboxPlaceRefused (before the editor opens where the place alone decides). In the
// "mbxedit" mode the new message marks the mailbox definitions changed, and a name typed in the
// editor names its element as EditMailboxMessage does. The custom-field definitions follow the
// messages as after EditMailboxMessage, the new message's fields at their Defaults.
void NewMailboxMessage(FrontContext& front, std::string& nodeKey, pugi::xml_node config,
                       pugi::xml_node options, bool before);

// Whether a message may stand in `parent` in front of `before` (after its last child when `before`
// is null), by MailboxMayStand: where it may not, text 1520 names the message that ends the
// initialisation (the one standing before that place, else `name`, the placed message's) and true
// is returned; nothing else changes. A null `message` is one not made yet.
bool MailboxPlaceRefused(const PluginState& state, pugi::xml_node config,
                         const MbxMessageRecord* message, const std::string& name,
                         pugi::xml_node parent, pugi::xml_node before);

// Opens the custom-field list on the plug-in's fields (an empty list when it has none yet), with
// the messages of the configuration's Mailbox elements that have a slot, each named by the name
// given in the message editor, or by its element's name in the tree where it has none; a change
// to the fields marks the mailbox definitions changed, and their property definitions follow at
// once. A null configuration gives no messages.
void EditCustomMessages(FrontContext& front, pugi::xml_node config, pugi::xml_node options);

// Before the host replaces or closes the configuration: when the mailbox definitions changed,
// text 1303 (title 1060, Yes/No/Cancel) asks whether to write them. Yes writes the mailbox file
// (a failed write answers "Cancel", so nothing is lost), No gives them up, Cancel answers
// "Cancel"; otherwise the answer is empty.
std::string AskSaveMailboxDefinitions(PluginState& state, pugi::xml_node config);

// Writes "Mailbox/0x<type>.mbx" to the per-user data folder: the custom fields, and the record of
// every Mailbox element in document order. A fieldbus type outside 0 to 65535 raises 380 and
// writes nothing; a failed write shows text 1058, leaves the old file and answers false.
bool WriteMailboxDefinitions(PluginState& state, pugi::xml_node config);

// The gateway information window with the state's product data and the plug-in's picture.
void ShowGatewayInformation(FrontContext& front, const qel::PicturePtr& picture,
                            pugi::xml_node options);

// The name and password dialog on the state's fields; OK marks the configuration changed.
void EditConfigName(PluginState& state, IPluginFront& services);

} // namespace kiv
