#pragma once
// The largest configuration the gateway's image holds for the protocol an options document was
// built for: as many nodes as the protocol allows, the transaction limit reached, frame objects
// added until the transaction area would pass 0x3000, and all 14 mailboxes in use. Tests and
// benchmarks of the naming, checking, encoding and decoding code use it as their worst case.
#include <cstdint>
#include <memory>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

struct LargestConfiguration {
    std::shared_ptr<pugi::xml_document> config;
    int32_t nodes = 0;
    int32_t transactions = 0;
    int32_t frameObjects = 0;
    // The first byte after the last transaction block (at most 0x3000).
    int32_t imageEnd = 0;
};

// Reads the state the options build left (command list, message scheme, node limits,
// broadcasting, kind table) and the options document's definitions. The transactions are the
// first ordinary command's frames (the frame layout's without commands), the filler objects the
// smallest kind the protocol defines, within every per-transaction kind limit. Every element but
// properties gets a "NodeKey" ("Node-" and a running number); the mailbox records of the state are
// filled with full 256-byte messages, the mailbox count set to 14 and the preloaded count to 0
// (the messages are the user's, as reading them back makes them).
LargestConfiguration BuildLargestConfiguration(PluginState& state, pugi::xml_node options);

} // namespace kiv
