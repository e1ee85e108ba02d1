// Cost of one tree edit as the host makes it, through the plug-in library: the action, the online
// query (-42), Validate and the re-keying of the tree, on the largest configuration the gateway's
// image holds. Edits: a frame object inserted into a transaction, a property change (-12) of an
// data object, and a delete; and the printable listing (-24) of that configuration.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "FrontBenchSupport.h"

namespace {

using kivbench::Bench;

void BM_InsertFrameObject(benchmark::State& st) {
    Bench b(static_cast<int32_t>(st.range(0)));
    for (auto _ : st) {
        b.driver.nodeAction(11, b.transactionKey());
        st.PauseTiming();
        b.driver.nodeAction(-17, b.lastByteKey());
        st.ResumeTiming();
    }
    st.SetLabel(b.label);
}

void BM_PropertyChange(benchmark::State& st) {
    Bench b(static_cast<int32_t>(st.range(0)));
    // A data object: its placement is checked against the memory areas.
    std::string key = b.driver.keyAt("//*[@Type='Data']");
    if (key.empty()) {
        key = b.lastByteKey();
    }
    for (auto _ : st) {
        b.driver.nodeAction(-12, key);
    }
    st.SetLabel(b.label);
}

void BM_DeleteFrameObject(benchmark::State& st) {
    Bench b(static_cast<int32_t>(st.range(0)));
    for (auto _ : st) {
        st.PauseTiming();
        b.driver.nodeAction(11, b.transactionKey());
        st.ResumeTiming();
        b.driver.nodeAction(-17, b.lastByteKey());
    }
    st.SetLabel(b.label);
}

// The printable listing (-24) of the whole configuration.
void BM_Listing(benchmark::State& st) {
    Bench b(static_cast<int32_t>(st.range(0)));
    size_t characters = 0;
    for (auto _ : st) {
        std::string key;
        b.driver.action(-24, key);
        characters = key.size();
        benchmark::DoNotOptimize(key.data());
    }
    st.SetLabel(b.label + ", " + std::to_string(characters) + " characters");
}

BENCHMARK(BM_InsertFrameObject)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyChange)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteFrameObject)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Listing)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

} // namespace
