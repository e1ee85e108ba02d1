// Cost of the naming pass and of Validate with a transaction selected, on the largest
// configuration the image holds, for each shipped RS232 protocol.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "LargestEngines.h"
#include "language/Parlance.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/document/Validate.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/gwycfgDecl.h"

namespace {

namespace fs = std::filesystem;

// The plug-in's objects over the shipped product files, with the options and the largest
// configuration of one protocol.
struct Engine {
    explicit Engine(int32_t protocolIndex)
        : link([](int32_t) { return std::string(); }), state(language, kinds, link),
          protocol(protocolIndex) {
        // Per-user command files of the machine stay out of the measurement.
        const fs::path home = fs::temp_directory_path() / "kivdoc-naming-bench";
        fs::create_directories(home);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        language.setAppID(qel::kPluginAppID);
        language.setPath((fs::path(KIV_PRODUCT_DATA) / "lang").string());
        language.setLCID(0x409);
        state.PluginFolder = KIV_PRODUCT_DATA;
        link.setPortSource([] { return std::vector<kiv::SerialPortEntry>{}; });
        const auto skeleton = kiv::BuildOptionsDocument(state, "", 1, 1);
        options = kiv::BuildOptionsDocument(
            state, kiv::ProtocolFileBase(state, 1, protocolIndex, *skeleton), protocolIndex, 1);
        largest = kiv::BuildLargestConfiguration(state, *options);
        config = largest.config;
        // The first pass names everything; the measured passes find the names in place, as
        // the host's calls after each action do.
        kiv::NamingPass(state).ApplyNamingPass(*config, *options);
        const pugi::xml_node node = kiv::FirstDescendantOfType(*config, "Node");
        selected = kiv::FirstDescendantOfType(node, "Transaction").attribute("NodeKey").value();
    }
    std::string label() const { return kivbench::largestLabel(state, protocol, largest); }
    qel::Parlance language;
    kiv::FrameKindTable kinds;
    kiv::gwycfgDecl link;
    kiv::PluginState state;
    std::shared_ptr<pugi::xml_document> options;
    std::shared_ptr<pugi::xml_document> config;
    kiv::LargestConfiguration largest;
    std::string selected;
    int32_t protocol;
};

void BM_NamingPass(benchmark::State& bench) {
    Engine& e = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    bench.SetLabel(e.label());
    for (auto _ : bench) {
        e.state.ResetNamingCounters();
        benchmark::DoNotOptimize(kiv::NamingPass(e.state).ApplyNamingPass(*e.config, *e.options));
    }
}
BENCHMARK(BM_NamingPass)->DenseRange(1, 3)->ArgName("protocol")->Unit(benchmark::kMicrosecond);

void BM_ValidateTransactionSelected(benchmark::State& bench) {
    Engine& e = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    bench.SetLabel(e.label());
    for (auto _ : bench) {
        benchmark::DoNotOptimize(kiv::Validate(e.state, e.options, e.config, e.selected));
    }
}
BENCHMARK(BM_ValidateTransactionSelected)
    ->DenseRange(1, 3)
    ->ArgName("protocol")
    ->Unit(benchmark::kMicrosecond);

void BM_BuildLargestConfiguration(benchmark::State& bench) {
    Engine& e = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    for (auto _ : bench) {
        benchmark::DoNotOptimize(kiv::BuildLargestConfiguration(e.state, *e.options).config.get());
    }
}
BENCHMARK(BM_BuildLargestConfiguration)
    ->DenseRange(1, 3)
    ->ArgName("protocol")
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
