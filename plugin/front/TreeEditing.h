#pragma once
// Delete, copy, cut and paste of one configuration element, with the mailbox records that
// Mailbox elements carry. The clipboard lives in the plug-in state and survives new and loaded
// configurations. Every operation finds its element before it changes anything: a key that names
// no element, an empty clipboard or a mailbox index outside 1 to 14 raise and leave the
// configuration, the counts and the records as they were.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// Removes the element and everything below it; a Mailbox element frees its record and lowers
// the mailbox count. Reply "Sibling" "Expanded" "Rebuild"; sets Changed.
void DeleteNode(PluginState& state, std::string& nodeKey, pugi::xml_node config);
// Keeps a deep copy of the element (and of a Mailbox element's record, whether it is switched off,
// and which message of the fieldbus type's definitions it is) as the clipboard. No reply, Changed
// untouched.
void CopyNode(PluginState& state, const std::string& nodeKey, pugi::xml_node config,
              pugi::xml_node options);
// Inserts a copy of the clipboard element before the element (reply "Rebuild") or as its last
// child (reply "Expanded" "Rebuild"); a Mailbox element takes its record. A message of the
// fieldbus type's definitions goes back to its own record number while no element carries it (a
// message cut and pasted is moved: it keeps its name and its switch row); any other takes the
// lowest free index above them. A message that may be switched has its switch at once, switched
// off when it was so as it was copied. Sets Changed. No free mailbox index raises error
// 0x80040201 and changes nothing; a
// Mailbox element that would stand after the message ending the initialisation, or end it in
// front of others, is refused with a message (MailboxPlaceRefused) and changes nothing. Nodes
// that would take the configuration past its node limit are refused with the limit's box
// (NodeLimit.h): nothing changes and the key stays as it was.
void PasteNode(PluginState& state, std::string& nodeKey, pugi::xml_node config,
               pugi::xml_node options, bool before);
// The lowest index above the preloaded messages, up to 14, that no element's MailBoxIndex
// carries; 0 when all are taken.
int16_t FindFreeMailboxIndex(const PluginState& state, pugi::xml_node config);

} // namespace kiv
