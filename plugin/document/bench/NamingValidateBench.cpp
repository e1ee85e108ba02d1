// Cost of the naming pass and of Validate with a transaction selected, on the largest
// configuration the image holds, for each shipped RS232 protocol.
#include <benchmark/benchmark.h>

#include <string>

#include "LargestEngines.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/Validate.h"

namespace {

// The largest configuration of one protocol, with a transaction of its first node selected.
struct Engine : kivbench::LargestEngine {
    explicit Engine(int32_t protocolIndex) : LargestEngine(protocolIndex), config(largest.config) {
        // The engine's pass named everything; the measured passes find the names in place, as
        // the host's calls after each action do.
        const pugi::xml_node node = kiv::FirstDescendantOfType(*config, "Node");
        selected = kiv::FirstDescendantOfType(node, "Transaction").attribute("NodeKey").value();
    }
    std::shared_ptr<pugi::xml_document> config;
    std::string selected;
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
