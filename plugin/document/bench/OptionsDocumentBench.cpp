// Cost of building the options document for each shipped interface and protocol.
#include <benchmark/benchmark.h>

#include <string>

#include "LargestEngines.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"

namespace {

using Engine = kivbench::ShippedState;

// The engine is built on the first call and kept for later cases. The skeleton and file base are
// prepared before the loop, so their cost is not timed.
void BM_BuildOptionsDocument(benchmark::State& bench) {
    static Engine engine;
    const auto interfaceIndex = static_cast<int32_t>(bench.range(0));
    const auto protocolIndex = static_cast<int32_t>(bench.range(1));
    const auto skeleton = kiv::BuildOptionsDocument(engine.state, "", 1, 1);
    const std::string base =
        kiv::ProtocolFileBase(engine.state, interfaceIndex, protocolIndex, *skeleton);
    // Indexes count from 1 and the lists from 0, so interface 2 with protocol 3 reads Paths[1] and
    // ProtocolFiles[2]; at() throws beyond the end.
    bench.SetLabel(engine.state.Paths.at(static_cast<size_t>(interfaceIndex - 1)) +
                   engine.state.ProtocolFiles.at(static_cast<size_t>(protocolIndex - 1)));
    for (auto _ : bench) {
        // Protocol comes before interface here, the reverse of ProtocolFileBase. The document is
        // released within the iteration, so its destruction is timed too.
        auto doc = kiv::BuildOptionsDocument(engine.state, base, protocolIndex, interfaceIndex);
        benchmark::DoNotOptimize(doc.get());
    }
}
// Runs all nine pairs; the first list feeds range(0), the interface.
BENCHMARK(BM_BuildOptionsDocument)
    ->ArgsProduct({{1, 2, 3}, {1, 2, 3}})
    ->ArgNames({"interface", "protocol"})
    ->Unit(benchmark::kMicrosecond);

// Times the same call that gives the skeleton above, with an empty file base.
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
