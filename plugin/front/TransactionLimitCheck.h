#pragma once
// The gateway reads no more transactions than its protocol allows ("[TransactionLimit]"); a
// configuration built past it would lose its last transactions, and the nodes they make, when it
// is read back. The actions that add transactions are refused once they would pass the limit.
#include <cstdint>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// True when the configuration now holds more transactions than `countOnEntry` and more than the
// protocol allows; then the information box (language text 1335, "XXXX" the count the action
// would give, "YYYY" the limit; title 1079) has been shown. A configuration that was already past
// the limit on entry may still lose transactions.
bool TransactionLimitPassed(PluginState& state, pugi::xml_node options, pugi::xml_node config,
                            int32_t countOnEntry);

} // namespace kiv
