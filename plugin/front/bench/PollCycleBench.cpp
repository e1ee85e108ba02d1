// CPU cost of the host's poll cycle through the plug-in library, online against the simulated
// gateway, on the largest configuration: -18 starts the poll, -19 collects it (again while
// "Busy"), then the online query (-42) and Validate as the host makes them after an answer. The
// time the answer spends on the line is left out (timing paused); the plug-in itself never waits.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

#include "FrontBenchSupport.h"
#include "GatewaySimulator.h"
#include "platform/Prompts.h"
#include "testing/TestEnvironment.h"

namespace {

std::string act(qel::test::PluginDriver& driver, int32_t index, std::string key = {}) {
    driver.action(index, key);
    return key;
}

void BM_PollCycle(benchmark::State& st) {
    qel::sim::GatewaySimulator sim;
    if (!sim.start()) {
        st.SkipWithError(sim.errorText().c_str());
        return;
    }
    qel::test::ScopedEnv ports("QELCONFIG_EXTRA_PORTS", sim.devicePath());
    kivbench::Bench b(static_cast<int32_t>(st.range(0)));
    std::string language = "1033";
    act(b.driver, -25, language);
    act(b.driver, -11);
    act(b.driver, 58);
    std::string none;
    if (b.driver.action(-42, none) != "True") {
        st.SkipWithError("the plug-in did not go online");
        return;
    }
    const std::string selected = b.lastByteKey();
    int64_t busy = 0;
    for (auto _ : st) {
        const size_t frames = sim.frameCount(0x00);
        act(b.driver, -18);
        st.PauseTiming();
        sim.waitForFrames(sim.frameCount() + 1, std::chrono::seconds(2));
        while (sim.frameCount(0x00) == frames) {
            std::this_thread::yield();
        }
        // The answer's few bytes on the pseudo-terminal and the library's collection.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        st.ResumeTiming();
        std::string reply;
        while ((reply = act(b.driver, -19, selected)) == "Busy") {
            ++busy;
        }
        if (reply != "Success") {
            st.SkipWithError(("poll answer " + reply).c_str());
            break;
        }
        std::string key = selected;
        b.driver.action(-42, key);
        key = selected;
        b.driver->Validate(b.driver.options, b.driver.config, key);
    }
    st.counters["busy_answers"] = static_cast<double>(busy);
    st.SetLabel(b.label);
}

BENCHMARK(BM_PollCycle)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qel::setPromptHandler([](const qel::Prompt& p) { return qel::defaultAnswer(p); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qel::setPromptHandler({});
    return 0;
}
