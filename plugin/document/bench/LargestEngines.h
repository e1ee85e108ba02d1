#pragma once
// What the engine benchmarks share: one engine per shipped protocol (1 Modbus, 2 Generic,
// 3 Ascii), built on first use and kept for every case, and the label naming its largest
// configuration.
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/PluginState.h"

#include <cstdint>
#include <string>

namespace kivbench {

template <class Engine> Engine& engineFor(int32_t protocolIndex) {
    static Engine modbus(1);
    static Engine generic(2);
    static Engine ascii(3);
    return protocolIndex == 1 ? modbus : protocolIndex == 2 ? generic : ascii;
}

inline std::string largestLabel(const kiv::PluginState& state, int32_t protocolIndex,
                                const kiv::LargestConfiguration& largest) {
    return state.ProtocolFiles.at(static_cast<size_t>(protocolIndex - 1)) + " " +
           std::to_string(largest.transactions) + " transactions, " +
           std::to_string(largest.frameObjects) + " objects";
}

} // namespace kivbench
