#pragma once
// The one rule on message schemes that every part of the plug-in follows: only scheme 3 puts
// transactions straight under a node; every other scheme (0 when the protocol file names none)
// pairs a query with its response in a Transactions folder, scheme 2 with the response first.
#include <cstdint>

namespace kiv {

inline constexpr int32_t kSchemeUnpaired = 3;

inline bool PairsTransactions(int32_t messageScheme) {
    return messageScheme != kSchemeUnpaired;
}

} // namespace kiv
