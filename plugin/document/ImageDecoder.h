#pragma once
// Turns the gateway's image back into a configuration document: device properties, mailbox
// records, transactions with their frame objects placed under broadcaster, error handler and
// nodes. Values outside their definitions' ranges and too many transactions become error-list
// rows and the decoding goes on; a structure that cannot be followed (a pointer or object outside
// the transaction area, a kind number without a kind, a missing options folder) ends it with an
// error that names the positions reached. The plug-in's state changes only after a whole decode.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/AutomationError.h"
#include "plugin/document/ErrorRows.h"
#include "plugin/document/ImageLayout.h"

namespace kiv {

class PluginState;

// The value to store for a definition: Value itself, or the definition's "Default" when the
// definition ("Numeric", "Hex" or "List" with Min and Max not both 0) puts it below Min or above
// Max. Each violation adds a row (language text 1350, "XXXX" the value, "YYYY" the display name,
// "ZZZZ" the value taken instead) and sets `changed`. Never raises for a definition without numbers
// (they count 0); a "Default" that is no number raises AutomationError 13.
double CheckValueRange(const PluginState& state, ErrorRowSink& rows, double value,
                       pugi::xml_node definition, bool& changed);

// The value reading takes for a value stored for the definition: the value itself when it passes
// the definition's range, else what CheckValueRange makes of it (with its row and `changed`).
// Reading an image and the forecast of what it brings back both check by this one rule.
double ValueAsRead(const PluginState& state, ErrorRowSink& rows, double value,
                   const StoredDefinition& definition, bool& changed);

// Appends to `parent` one "FrameObject" element named and typed `kindName` with a property for each
// of `definitions`, its value `valueOf(definition)` as ValueAsRead takes it; the element.
pugi::xml_node
AppendFrameObjectAsRead(const PluginState& state, ErrorRowSink& rows, const std::string& kindName,
                        const std::vector<StoredDefinition>& definitions,
                        const std::function<double(const StoredDefinition&)>& valueOf,
                        pugi::xml_node parent, bool& changed);

// Appends to `parent` one "FrameObject" element of the kind read at image offset `offset` and
// advances `offset` past it. Values go through CheckValueRange. A kind without an options folder
// raises AutomationError 91, an offset outside the transaction area raises 9.
void DecodeFrameObject(PluginState& state, ErrorRowSink& rows, const std::string& kindName,
                       pugi::xml_node parent, pugi::xml_node options, int32_t& offset,
                       bool& changed);

// Puts read transactions (each moved out of `holder`, in image order) where reading an image puts
// them under `subNetwork`: the broadcaster's and the error handler's by their placement, the rest
// under one node per run of equal slave addresses, named by `nodeName(n)` for the n-th node (from
// 1; a name that shows nothing gives the standard node name, as the system's), and with a paired
// message scheme into Transactions folders made in `holder`, filled with as
// many as TransactionsPerFolder (NodeShape.h) gives; a slave-address change closes a half-filled
// folder on the node it belongs to. The error handler
// the scheme asks for is made empty or not, before the nodes; without any node the state's
// default number of empty nodes is made. Opening a file, a Scan and the forecast of what they
// bring back all place by this one rule.
void PlaceReadTransactions(PluginState& state, pugi::xml_node options, pugi::xml_node subNetwork,
                           pugi::xml_node holder, const std::vector<pugi::xml_node>& transactions,
                           const std::function<std::string(int32_t)>& nodeName);

// How many of the `written` transactions of an image the decoding reads: the protocol's
// transaction limit ("[TransactionLimit]" of `options`) cuts off the rest. The forecast of a
// reading follows the same rule.
int32_t TransactionsReadBack(int32_t written, pugi::xml_node options);

// Decodes the image the link library holds. `options` must be the options document built for the
// protocol and physical interface stored in the image; the mailbox definitions' custom-field
// properties are added to it. Rows collected on the way go to `rows` at the end, whether the
// decoding succeeded or not (the caller shows the error list).
// On success the state takes the mailbox count and records, the protocol and interface indexes
// (kept when the image's options have no such property), the configuration name, the I/O-size
// editing flag, the custom fields and the changed flag (set when a row was added: something read
// was not taken as it stands).
// Failure: AutomationError 0x80040201, source "LoadCfg", description "Cfg file corrupt  " + the
// failure's own description + the diagnostic lines (positions reached, hexadecimal; transaction
// index decimal); no document, the state and `options` as they were. The mailbox definitions'
// file that cannot be opened or read, or is corrupt, is no fault of the image: its own error goes
// on as it came (IsDefinitionsFileError).
std::shared_ptr<pugi::xml_document>
DecodeConfigImage(PluginState& state, pugi::xml_document& options, ErrorRowSink& rows);

// Whether the error is of a file the decoding reads beside the image (the mailbox definitions).
bool IsDefinitionsFileError(const qel::AutomationError& error);

} // namespace kiv
