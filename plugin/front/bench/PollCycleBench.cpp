// CPU cost of the host's poll cycle through the plug-in library, online against the simulated
// gateway, on the largest configuration: -18 starts the poll, -19 collects it, then the online
// query (-42) and Validate as the host makes them after an answer; and the cost of one "Busy"
// answer. The plug-in itself never waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "FrontBenchSupport.h"
#include "GatewaySimulator.h"
#include "testing/TestEnvironment.h"

namespace {

std::string act(qel::test::PluginDriver& driver, int32_t index, std::string key = {}) {
    driver.action(index, key);
    return key;
}

// The plug-in library online against a simulated gateway, over the largest configuration.
struct OnlineBench {
    explicit OnlineBench(int32_t protocolIndex)
        : ports("QELCONFIG_EXTRA_PORTS", started(sim)), bench(protocolIndex) {
        std::string language = "1033";
        act(bench.driver, -25, language);
        act(bench.driver, -11);
        act(bench.driver, 58);
        std::string none;
        online = bench.driver.action(-42, none) == "True";
        selected = bench.lastByteKey();
    }
    static std::string started(qel::sim::GatewaySimulator& sim) {
        sim.start();
        return sim.devicePath();
    }
    // -19 as the host's result timer sends it.
    std::string collect() { return act(bench.driver, -19, selected); }

    qel::sim::GatewaySimulator sim;
    qel::test::ScopedEnv ports;
    kivbench::Bench bench;
    bool online = false;
    std::string selected;
};

// One whole cycle once the answer is there: -18, the -19 that collects it, -42 and Validate. The
// answer's way over the line and the library's collection are left out (timing paused).
void BM_PollCycle(benchmark::State& st) {
    OnlineBench b(static_cast<int32_t>(st.range(0)));
    if (!b.online) {
        st.SkipWithError("the plug-in did not go online");
        return;
    }
    int64_t busy = 0;
    for (auto _ : st) {
        act(b.bench.driver, -18);
        st.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        st.ResumeTiming();
        std::string reply;
        while ((reply = b.collect()) == "Busy") {
            ++busy;
        }
        if (reply != "Success") {
            st.SkipWithError(("poll answer " + reply).c_str());
            break;
        }
        std::string key = b.selected;
        b.bench.driver.action(-42, key);
        key = b.selected;
        b.bench.driver->Validate(b.bench.driver.options, b.bench.driver.config, key);
    }
    st.counters["busy_answers"] = static_cast<double>(busy);
    st.SetLabel(b.bench.label);
}

// One -19 answered "Busy" while the poll's answer is still on its way (the host sends these every
// few hundred milliseconds until the answer comes).
void BM_PollBusyAnswer(benchmark::State& st) {
    OnlineBench b(static_cast<int32_t>(st.range(0)));
    if (!b.online) {
        st.SkipWithError("the plug-in did not go online");
        return;
    }
    b.sim.addFault(qel::sim::FaultRule{.command = 0x00, .silent = true});
    act(b.bench.driver, -18);
    for (auto _ : st) {
        if (b.collect() != "Busy") {
            st.SkipWithError("the poll ended");
            break;
        }
    }
    st.SetLabel(b.bench.label);
}

BENCHMARK(BM_PollCycle)->DenseRange(1, 3)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollBusyAnswer)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

} // namespace
