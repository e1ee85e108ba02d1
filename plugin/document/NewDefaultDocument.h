#pragma once
// The configuration a user starts from: the three devices with the defaults of the options, the
// fieldbus type of the connected gateway (when one answers and the options list it), the preloaded
// mailbox messages of that type, an error handler where the protocol's message scheme has one,
// and the protocol's default number of nodes, not yet named. No broadcaster, no transactions.
#include <memory>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// Language texts of the document's fixed names and of the fieldbus search box.
namespace doctext {
constexpr int FieldbusName = 1131;
constexpr int SubNetworkName = 1132;
constexpr int BroadcasterName = 1133;
constexpr int ErrorHandlerName = 1158;
constexpr int SearchCaption = 1079;
constexpr int SearchingFieldbus = 1129;
} // namespace doctext

// options must be the options document built for the state's protocol and interface. Reads the
// gateway's fieldbus type when the last poll succeeded and the link is online (showing the
// please-wait box meanwhile). The state's mailbox records 1 to the preloaded count, the preloaded
// and in-use counts, the I/O-size editing flag and the custom fields become those of the chosen
// type; the other records are marked removed. The options get the enable and custom-field
// definitions of the preloaded messages. A mailbox file that is no mailbox file raises what its
// reader raises, before the state changes.
std::shared_ptr<pugi::xml_document> NewDefaultDocument(PluginState& state, pugi::xml_node options);

} // namespace kiv
