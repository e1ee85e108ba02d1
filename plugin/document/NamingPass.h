#pragma once
// The naming pass: recomputes the names the tree shows for the configuration's elements that the
// user did not name (numbered mailboxes, standard node names, transactions, transaction folders
// and frame objects named after the command whose frame they match, or numbered when they match
// none), keeps user names (marking a differing command name behind "####"), keeps frame objects'
// "Static" flags and linked values in line with the matched command, and counts nodes and
// transactions for the menu rules. Errors of property lookups (a value that is no number) are
// raised; names already set stay.
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class CModbusCommands;
class PluginState;

// The 1-based index of the first command of the list whose frame the transaction matches, 0 when
// none does (also for a transaction whose "[InstanceType]" is neither query nor response, and
// without a command list). anyId skips the comparison of the command identifier's value; a list
// without an identifier position skips it too.
int32_t IdentifyCommand(CModbusCommands* commands, pugi::xml_node transaction,
                        pugi::xml_node options, bool anyId);
// The command a transaction in a Broadcaster stands for: the first broadcast command whose frame
// it matches (an ordinary command may share that frame), else what IdentifyCommand gives.
int32_t IdentifyBroadcastCommand(CModbusCommands* commands, pugi::xml_node transaction,
                                 pugi::xml_node options);
// The command a transaction of the Error Handler stands for: the first error-handler command whose
// frame it matches, whatever its identifier holds. An ordinary command whose frame happens to
// look alike is none: the Error Handler holds only what the gateway receives in place of an
// answer, and reading it back places it by its own identifier.
int32_t IdentifyErrorHandlerCommand(CModbusCommands* commands, pugi::xml_node transaction,
                                    pugi::xml_node options);

// The command a transaction folder stands for: the one all its transactions identify; 0 when
// none does, when they differ, or without transactions.
int32_t IdentifyFolderCommand(CModbusCommands* commands, pugi::xml_node folder,
                              pugi::xml_node options);

// The elements the naming pass names after the command they stand for, in document order: the
// nodes' transaction folders (with message scheme 3 the nodes' transactions, which stand in no
// folder) and the transactions of the Broadcaster and of the Error Handler.
std::vector<pugi::xml_node> CommandNamedElements(pugi::xml_node config, int32_t messageScheme);
// The command such an element stands for, identified as the naming pass identifies it where it
// stands; 0 when none. A value that is no number raises AutomationError 13.
int32_t CommandOfNamedElement(CModbusCommands* commands, pugi::xml_node element,
                              pugi::xml_node options);

// The text before the first "####", or the whole text.
std::string StripNameSuffix(const std::string& name);
// Sets "Name"; true when the old name existed, was not empty and differed.
bool SetNameIfChanged(pugi::xml_node element, const std::string& newName);
// "Static" "0" on every property of the transaction's frame objects.
void ClearStaticFlags(pugi::xml_node transaction);
// Copies the frame object's property values into the same-named object of the partner
// transaction (the neighbour inside a "Transactions" folder). Never raises.
void CopyPartnerValues(pugi::xml_node transaction, pugi::xml_node frameObject);

class NamingPass {
public:
    // The state gives the command list, the message scheme, the preloaded mailbox count, the
    // language texts, the frame-object kinds the protocol defines and the counters this pass
    // advances. It must outlive the pass.
    explicit NamingPass(PluginState& state);

    // True when a name changed that the host must redraw. Counters are advanced, not reset.
    bool ApplyNamingPass(pugi::xml_node config, pugi::xml_node options);

    int32_t IdentifyCommand(pugi::xml_node transaction, pugi::xml_node options, bool anyId) const;
    void ResetFrameObjectUserNames(pugi::xml_node transaction, int32_t command) const;
    void NameTransaction(pugi::xml_node transaction, pugi::xml_node options);
    void NumberFrameObjects(pugi::xml_node transaction) const;
    void NameFrameObjectsFromCommand(int32_t command, pugi::xml_node transaction,
                                     pugi::xml_node options) const;
    // A transaction that matches no command: its objects standing where the protocol's frame
    // layout links a property (the slave address first of all) take that property's value and
    // keep it fixed, so the telegram follows its node as a matched one does.
    void LinkFrameObjectsFromLayout(pugi::xml_node transaction, pugi::xml_node options) const;

private:
    // The unmatched transaction's objects numbered, unfixed and linked as the layout says.
    void nameUnmatched(pugi::xml_node transaction, pugi::xml_node options) const;
    void nameMailboxes(pugi::xml_node root) const;
    bool nameNode(pugi::xml_node node, pugi::xml_node options);
    bool nameDirectTransaction(pugi::xml_node transaction, pugi::xml_node options);
    bool nameFolder(pugi::xml_node folder, pugi::xml_node options);
    bool nameBroadcasterTransaction(pugi::xml_node transaction, pugi::xml_node options);
    // Gives a transaction of the Broadcaster the property its frame marks broadcasts with, at the
    // broadcast value, so that its block and the telegram objects linked to that property reach
    // every device, whatever built the transaction.
    void markBroadcast(pugi::xml_node transaction, pugi::xml_node options) const;
    bool nameErrorHandler(pugi::xml_node handler, pugi::xml_node options);
    // A transaction of the Broadcaster or the Error Handler, its command identified: the user's
    // name kept (the command's name behind it), else the command's name or a running number.
    bool nameOwnTransaction(pugi::xml_node transaction, int32_t command, pugi::xml_node options);
    // A user-given name meeting a matched command: the same name (ignoring case) hands the name
    // back to the system, another one gets the command's name behind "####". True when the name
    // changed.
    bool markUserName(pugi::xml_node element, const std::string& commandName) const;
    std::string commandName(int32_t command) const;

    PluginState& state_;
};

} // namespace kiv
