#pragma once
// What the plug-in front's benchmarks share: the plug-in library driven as the host drives it over
// the largest configuration of one protocol.
#include <string>

#include "language/Parlance.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/PluginDriver.h"

namespace kivbench {

// The documents of the largest configuration of one protocol, made on a state of the test program
// (the plug-in's own state is reached only through its contract), and the plug-in driven over
// them.
struct Bench {
    explicit Bench(int32_t protocolIndex)
        : link([](int32_t) { return std::string(); }), state(language, kinds, link),
          driver(folder.library()) {
        state.PluginFolder = folder.path();
        link.setPortSource([] { return std::vector<kiv::SerialPortEntry>{}; });
        const auto skeleton = kiv::BuildOptionsDocument(state, "", 1, 1);
        driver.options = kiv::BuildOptionsDocument(
            state, kiv::ProtocolFileBase(state, 1, protocolIndex, *skeleton), protocolIndex, 1);
        kiv::LargestConfiguration largest =
            kiv::BuildLargestConfiguration(state, driver.options->document_element());
        driver.config = largest.config;
        // Room for one more object: the edits measured here fit the image.
        pugi::xml_node transaction =
            driver.config->select_node("//*[@Type='Transaction'][*[@Type='Byte']]").node();
        transaction.remove_child(transaction.select_node("*[@Type='Byte'][last()]").node());
        driver.rekey();
        label = state.ProtocolFiles.at(static_cast<size_t>(protocolIndex - 1)) + ", " +
                std::to_string(largest.transactions) + " transactions, " +
                std::to_string(largest.frameObjects) + " objects";
    }
    std::string transactionKey() const {
        return driver.keyAt("//*[@Type='Transaction'][*[@Type='Byte']]");
    }
    std::string lastByteKey() const {
        return driver.keyAt("//*[@Type='Transaction'][*[@Type='Byte']]/*[@Type='Byte'][last()]");
    }

    qel::test::IsolatedUserDirs dirs;
    qel::test::PluginFolder folder;
    qel::Parlance language;
    kiv::FrameKindTable kinds;
    kiv::gwycfgDecl link;
    kiv::PluginState state;
    qel::test::PluginDriver driver;
    std::string label;
};

} // namespace kivbench
