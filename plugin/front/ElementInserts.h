#pragma once
// New elements of the configuration document made by the host's insert commands: nodes,
// broadcasters, mailboxes, Transactions folders, transactions (empty or from a command of the
// command list) and frame objects. Each adding operation finds the selected element by its key
// first (a key that names no element raises before anything changes), inserts before it or as
// its last child, writes the reply words into nodeKey and sets Changed. The builders only make
// an element; the document owns it once inserted.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// A Node past the configuration's node limit is refused with the limit's box (NodeLimit.h):
// nothing changes and the key stays as it was.
void AddNode(PluginState& state, std::string& nodeKey, pugi::xml_node config,
             const std::string& typeName, bool before);
void AddTransaction(PluginState& state, std::string& nodeKey, pugi::xml_node config, bool before,
                    bool broadcast, int32_t instanceType);
void AddBroadcaster(PluginState& state, std::string& nodeKey, pugi::xml_node config,
                    bool keepSelection);
void AddMailbox(PluginState& state, std::string& nodeKey, pugi::xml_node config,
                const std::string& typeName, int16_t index, bool before);
void AddTransactionsFolder(PluginState& state, std::string& nodeKey, pugi::xml_node config,
                           bool before);
void AddTransactionsFromCommand(PluginState& state, std::string& nodeKey, int32_t commandIndex,
                                pugi::xml_node config, pugi::xml_node options, bool before);
void AddTransactionFromCommand(PluginState& state, std::string& nodeKey, int32_t commandIndex,
                               pugi::xml_node config, pugi::xml_node options, bool before);
// Inserts a frame object of a kind; when the image would then be too large (the information box
// has been shown) config is replaced by a new document equal to the one on entry, and the mailbox
// bookkeeping stays as it was. The reply words and Changed stay as written.
void AddFrameObject(PluginState& state, std::string& nodeKey,
                    std::shared_ptr<pugi::xml_document>& config, pugi::xml_node options,
                    const std::string& kindName, bool before, int32_t instanceType);

// The builders append the new element to `into` and return it. A kind without its options folder
// raises the object error (91).
pugi::xml_node BuildFrameObject(pugi::xml_node into, int32_t kindID, pugi::xml_node options,
                                int32_t instanceType);
pugi::xml_node BuildEmptyTransaction(pugi::xml_node into, int32_t instanceType);
pugi::xml_node BuildTransactionFromCommand(PluginState& state, pugi::xml_node into,
                                           int32_t commandIndex, int32_t instance,
                                           pugi::xml_node options, bool withBroadcast);

// A new whole document equal to `from`.
std::shared_ptr<pugi::xml_document> CopyDocument(const pugi::xml_document& from);

} // namespace kiv
