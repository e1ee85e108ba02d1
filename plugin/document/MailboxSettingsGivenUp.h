#pragma once
// What the user set for the mailbox messages of a configuration beyond what the fieldbus type's
// definitions give: messages added, messages switched off or changed in the message editor, and
// values typed for the fields the messages carry. Starting the messages anew from the definitions
// of a fieldbus type (another one, or the same again) gives all of it up, so the user is asked
// first; and it gives it up whichever way the configuration went, in one session or through a
// file, so that the way back to a fieldbus type always ends at the same messages and values.
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// One line per setting, in the tree's order of the messages, then the fields in their order, then
// the I/O sizes: a message added (text 1701), switched off (1702) or changed in the message editor
// (1703), each with its name as the tree shows it and its place among the messages; a field value
// other than its default, and an I/O size typed while the sizes are set by hand (1704), each with
// its caption and the value as the grid shows it. Empty when nothing would be given up. A damaged
// mailbox file of the state's type leaves out the messages changed in the editor.
std::vector<std::string> MailboxSettingsGivenUp(const PluginState& state,
                                                pugi::xml_node configuration,
                                                pugi::xml_node options);

// Takes off the Fieldbus device every value that belongs to the mailbox messages: the switches,
// the custom fields and the I/O sizes, so that the definitions' defaults count again.
void DropMailboxSettings(pugi::xml_node fieldbus);

} // namespace kiv
