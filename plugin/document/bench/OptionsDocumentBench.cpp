// Cost of building the options document for each shipped interface and protocol.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "language/Parlance.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/gwycfgDecl.h"

namespace {

namespace fs = std::filesystem;

// The plug-in's objects over the shipped product files and language.
struct Engine {
    Engine() : link([](int32_t) { return std::string(); }), state(language, kinds, link) {
        // Per-user command files of the machine stay out of the measurement.
        const fs::path home = fs::temp_directory_path() / "kivdoc-bench";
        fs::create_directories(home);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        language.setAppID(qel::kPluginAppID);
        language.setPath((fs::path(KIV_PRODUCT_DATA) / "lang").string());
        language.setLCID(0x409);
        state.PluginFolder = KIV_PRODUCT_DATA;
        link.setPortSource([] { return std::vector<kiv::SerialPortEntry>{}; });
    }
    qel::Parlance language;
    kiv::FrameKindTable kinds;
    kiv::gwycfgDecl link;
    kiv::PluginState state;
};

void BM_BuildOptionsDocument(benchmark::State& bench) {
    static Engine engine;
    const auto interfaceIndex = static_cast<int32_t>(bench.range(0));
    const auto protocolIndex = static_cast<int32_t>(bench.range(1));
    const auto skeleton = kiv::BuildOptionsDocument(engine.state, "", 1, 1);
    const std::string base =
        kiv::ProtocolFileBase(engine.state, interfaceIndex, protocolIndex, *skeleton);
    bench.SetLabel(engine.state.Paths.at(static_cast<size_t>(interfaceIndex - 1)) +
                   engine.state.ProtocolFiles.at(static_cast<size_t>(protocolIndex - 1)));
    for (auto _ : bench) {
        auto doc = kiv::BuildOptionsDocument(engine.state, base, protocolIndex, interfaceIndex);
        benchmark::DoNotOptimize(doc.get());
    }
}
BENCHMARK(BM_BuildOptionsDocument)
    ->ArgsProduct({{1, 2, 3}, {1, 2, 3}})
    ->ArgNames({"interface", "protocol"})
    ->Unit(benchmark::kMicrosecond);

void BM_BuildOptionsDocumentWithoutProtocol(benchmark::State& bench) {
    static Engine engine;
    for (auto _ : bench) {
        auto doc = kiv::BuildOptionsDocument(engine.state, "", 1, 1);
        benchmark::DoNotOptimize(doc.get());
    }
}
BENCHMARK(BM_BuildOptionsDocumentWithoutProtocol)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
