// Property lookups run for every element in the validation and naming passes over the whole
// configuration; the hex helpers run for every displayed value.
#include "common/CXMLWriter.h"
#include "common/HexDouble.h"
#include "common/XMLFunctions.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A configuration of `nodes` nodes with 10 transactions of 8 properties each, and an options
// document with the definitions of the node type.
struct Documents {
    // Property values differ by place: T3 of any node gets [P2] = 2 * 100 + 3 = 203. The options
    // folder has the nodes' Type, so default lookups find it.
    explicit Documents(int nodes) {
        qel::CXMLWriter w;
        w.Create("Config", "bench");
        for (int n = 0; n < nodes; ++n) {
            w.AddFolder("Node", "Type", "Node", "Name", "N" + std::to_string(n));
            for (int t = 0; t < 10; ++t) {
                w.AddFolder("Transaction", "Type", "Transaction", "Name", "T" + std::to_string(t));
                for (int p = 0; p < 8; ++p)
                    w.SetProperty("[P" + std::to_string(p) + "]", p * 100 + t);
                w.MoveBack();
            }
            w.SetProperty("[Address]", n);
            w.MoveBack();
        }
        config = w.Document();
        qel::CXMLWriter o;
        o.Create("Options", "bench");
        o.AddFolder("Folder", "Type", "Node");
        for (int p = 0; p < 40; ++p)
            o.AddProperty("[D" + std::to_string(p) + "]", "", "Numeric", p, 0, 65535, "", "", false,
                          std::to_string(p), "", "", "");
        options = o.Document();
    }
    std::shared_ptr<pugi::xml_document> config, options;
};

// The documents are built before the timed loop. The search starts at the last node itself, so the
// node count should not add steps; [Address] is set after the ten transactions, so their
// properties are passed first.
void BM_GetPropertyValueOfNode(benchmark::State& state) {
    Documents d(static_cast<int>(state.range(0)));
    pugi::xml_node last = d.config->document_element().last_child();
    for (auto _ : state)
        benchmark::DoNotOptimize(qel::GetPropertyValue("[Address]", last, *d.options));
}
BENCHMARK(BM_GetPropertyValueOfNode)->Arg(4)->Arg(64);

// No node holds [D39], so each lookup walks the whole first node in vain and then the options,
// where it is the last of the 40 definitions.
void BM_GetPropertyDefault(benchmark::State& state) {
    Documents d(static_cast<int>(state.range(0)));
    pugi::xml_node first = d.config->document_element().first_child();
    for (auto _ : state)
        benchmark::DoNotOptimize(qel::GetPropertyValue("[D39]", first, *d.options));
}
BENCHMARK(BM_GetPropertyDefault)->Arg(4)->Arg(64);

// Each round builds the query, compiles it and collects ten transactions per node, 640 for the
// argument 64.
void BM_DescendantXPathSelect(benchmark::State& state) {
    Documents d(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            qel::SelectNodes(*d.config, qel::DescendantXPath("Type", "Transaction")).size());
}
BENCHMARK(BM_DescendantXPathSelect)->Arg(4)->Arg(64);

void BM_HexRoundTrip(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::HexToDouble(qel::DoubleToHex(v)));
        // 65537 is 0x10001, so a step changes both 16-bit halves. 65535 steps reach 4294967295
        // exactly, then the value starts again at 0.
        v = v < 4294967295.0 ? v + 65537.0 : 0.0;
    }
}
BENCHMARK(BM_HexRoundTrip);

} // namespace

BENCHMARK_MAIN();
