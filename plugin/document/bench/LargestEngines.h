#pragma once
// What the engine benchmarks share: the plug-in's objects over the shipped product files, the
// options and named largest configuration of one shipped protocol (1 Modbus, 2 Generic, 3 Ascii),
// one engine per protocol built on first use and kept for every case, and the label naming its
// largest configuration.
#include "language/Parlance.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/TestFolders.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kivbench {

// The shipped product files, in the source tree.
inline std::filesystem::path productData() {
    return qel::test::sourceDir() / "data";
}

// The plug-in's objects over the shipped product files and the English texts, with no serial
// port offered. The per-user command files stay out of the measurement: the benchmark's sandbox
// gives it an empty per-user data folder. withLinkLibrary binds the link wrappers to the real
// link library of the build and initialises it.
struct ShippedState {
    explicit ShippedState(bool withLinkLibrary = false)
        : link([](int32_t) { return std::string(); }), state(language, kinds, link) {
        language.setAppID(qel::kPluginAppID);
        language.setPath((productData() / "lang").string());
        language.setLCID(0x409);
        state.PluginFolder = productData();
        link.setPortSource([] { return std::vector<kiv::SerialPortEntry>{}; });
        if (withLinkLibrary) {
            link.bindLibrary(qel::test::binDir() / "libgwycom.so");
            link.api().Init(nullptr, 0);
        }
    }
    ShippedState(const ShippedState&) = delete;
    ShippedState& operator=(const ShippedState&) = delete;

    qel::Parlance language;
    kiv::FrameKindTable kinds;
    kiv::gwycfgDecl link;
    kiv::PluginState state;
};

// The file base of a shipped RS232 protocol's options, as the options without a protocol name it.
inline std::string protocolBase(kiv::PluginState& state, int32_t protocolIndex) {
    const auto skeleton = kiv::BuildOptionsDocument(state, "", 1, 1);
    return kiv::ProtocolFileBase(state, 1, protocolIndex, *skeleton);
}

inline std::string largestLabel(const kiv::PluginState& state, int32_t protocolIndex,
                                const kiv::LargestConfiguration& largest) {
    return state.ProtocolFiles.at(static_cast<size_t>(protocolIndex - 1)) + " " +
           std::to_string(largest.transactions) + " transactions, " +
           std::to_string(largest.frameObjects) + " objects";
}

// The options of one shipped RS232 protocol and its largest configuration, named as the plug-in
// names it.
struct LargestEngine : ShippedState {
    explicit LargestEngine(int32_t protocolIndex, bool withLinkLibrary = false)
        : ShippedState(withLinkLibrary), protocol(protocolIndex),
          base(protocolBase(state, protocolIndex)),
          options(kiv::BuildOptionsDocument(state, base, protocolIndex, 1)) {
        largest = kiv::BuildLargestConfiguration(state, *options);
        kiv::NamingPass(state).ApplyNamingPass(*largest.config, *options);
    }
    std::string label() const { return largestLabel(state, protocol, largest); }

    int32_t protocol;
    std::string base; // the protocol's file base the options come from
    std::shared_ptr<pugi::xml_document> options;
    kiv::LargestConfiguration largest;
};

template <class Engine> Engine& engineFor(int32_t protocolIndex) {
    static Engine modbus(1);
    static Engine generic(2);
    static Engine ascii(3);
    return protocolIndex == 1 ? modbus : protocolIndex == 2 ? generic : ascii;
}

} // namespace kivbench
