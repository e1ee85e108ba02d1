#pragma once
// The names file beside a configuration file (".cfx"): the names the user gave to the elements
// the image does not name (transactions, transaction pairs, frame objects and the other
// renameable elements but nodes), kept per element type in document order, with the interface,
// protocol and transaction count they belong to. It is written beside a saved configuration,
// held in memory across a download, and merged into a configuration read from a file or uploaded
// when interface, protocol and transaction count still match; otherwise it is ignored.
// The names the user gave mailbox messages in their editor follow in a list of their own,
// "MailboxNames", one entry per message the image holds, in the image's order: merged with the
// others, and only when the configuration holds as many such messages.
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// The ".cfx" path of a configuration file: the extension of the file name (from its last ".")
// replaced by ".cfx", or ".cfx" appended when the file name has none. Folder names are never cut.
std::string NameExtensionPath(const std::string& configPath);
// The configuration name proposed for a file: its file name up to the first "." (the whole file
// name when it has none).
std::string ProposedConfigName(const std::string& configPath);

// The names document of a configuration for the state's current interface and protocol. Raises
// what the options lookups raise.
std::shared_ptr<pugi::xml_document>
BuildNameExtensionDocument(const PluginState& state, pugi::xml_node options, pugi::xml_node config);

// Puts the user-given names of a names document into the configuration: nothing unless its type,
// interface, protocol and transaction count match; the mailbox messages' names only with
// `mailboxNames` as well (the caller knows the image is the one they were written with). A
// damaged names document (missing parts, foreign elements, texts that are no numbers) changes
// nothing it cannot read; never raises.
void MergeNameExtensionDocument(const PluginState& state, const pugi::xml_document& names,
                                pugi::xml_node options, pugi::xml_node config,
                                bool mailboxNames = true);

// Writes the names document beside a configuration file when a ".cfx" exists there already or
// some element carries a user's name; replaces the old file only once the new one is complete.
// True when it wrote one. A failed write raises AutomationError (the old file stays).
bool SaveNameExtensionFile(const PluginState& state, pugi::xml_node options, pugi::xml_node config,
                           const std::string& configPath);
// Merges the ".cfx" beside a configuration file when there is one; a file that cannot be read or
// is no XML is ignored.
// The records of the messages named there take their names too (TakeMailboxNames).
void LoadNameExtensionFile(PluginState& state, pugi::xml_node options, pugi::xml_node config,
                           const std::string& configPath);

} // namespace kiv
