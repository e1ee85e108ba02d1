// The data monitor's work per refresh: one refill of a grid whose 1,024 cells all changed (pure
// CPU), and one read pass of a full view against the simulated gateway (wall time, with the CPU
// time the client spent beside it: the whole process but the simulated gateway's thread).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <ctime>

#include "MonitorLink.h"
#include "plugin/monitors/DPMonitor.h"

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The whole image used: 512 input bytes and 512 output bytes of one node, the gateway's memory
// changing on every pass.
struct FullView {
    FullView() {
        ok = online.start(why);
        options.load_string(qel::test::areaOptions().c_str());
        configuration.load_string(kivmon::nodeConfig(3, {{0, 512}, {512, 512}}).c_str());
        monitor = std::make_unique<kiv::DPMonitor>(*online.link, [](int32_t) { return "Area"; });
        monitor->resize(1200, 600);
        monitor->show();
        monitor->Init(1, options, configuration);
        monitor->ConnectToNode("N1");
    }
    void changeMemory() {
        auto s = online.sim.lock();
        for (size_t i = 0; i < 1024; ++i) {
            s->fieldbusMemory[i] = static_cast<uint8_t>(s->fieldbusMemory[i] + 1);
        }
    }
    kivmon::OnlineLink online;
    std::string why;
    bool ok = false;
    pugi::xml_document options;
    pugi::xml_document configuration;
    std::unique_ptr<kiv::DPMonitor> monitor;
};

// Memory changing on every pass (both grids refilled and painted) or never (the pass is all
// waiting for answers: what waiting costs).
void BM_ReadPassFullView(benchmark::State& st) {
    const bool changing = st.range(0) != 0;
    FullView v;
    if (!v.ok) {
        st.SkipWithError(v.why.c_str());
        return;
    }
    v.monitor->ReadMemory();
    double cpu = 0;
    double gateway = 0;
    for (auto _ : st) {
        if (changing) {
            v.changeMemory();
        }
        const double before = cpuSeconds();
        const double gatewayBefore = v.online.sim.cpuSeconds();
        v.monitor->ReadMemory(); // 5 requests
        const double gatewayUsed = v.online.sim.cpuSeconds() - gatewayBefore;
        gateway += gatewayUsed;
        cpu += cpuSeconds() - before - gatewayUsed;
    }
    const auto passes = static_cast<double>(st.iterations());
    st.counters["cpu_ms_per_pass"] = benchmark::Counter(cpu * 1000 / passes);
    st.counters["gateway_cpu_ms_per_pass"] = benchmark::Counter(gateway * 1000 / passes);
}
BENCHMARK(BM_ReadPassFullView)
    ->ArgName("changing")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// The refill alone: switching the number base lays out and refills all three grids, the input
// and output grid with 512 cells each.
void BM_RefillAllCells(benchmark::State& st) {
    FullView v;
    if (!v.ok) {
        st.SkipWithError(v.why.c_str());
        return;
    }
    v.monitor->ReadMemory();
    bool nonHex = false;
    for (auto _ : st) {
        nonHex = !nonHex;
        v.monitor->setNonHex(nonHex);
    }
}
BENCHMARK(BM_RefillAllCells)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
