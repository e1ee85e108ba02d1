// Wall and CPU time of a full configuration download and upload against the simulated gateway.
// Each exchange waits for the next 100 ms tick, so a prompt gateway gives about 65 ticks; the CPU
// time is the whole process: the library (its 10 ms receive polling, the tick thread) and the
// simulator thread beside it.
#include "GatewaySimulator.h"
#include "gwycom.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

int16_t finish() {
    int16_t status = 1;
    while ((status = GWYCOM_CommandResponse(nullptr, nullptr)) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return status;
}

void run(benchmark::State& state, bool upload, bool pacing) {
    qel::sim::GatewaySimulator sim;
    sim.setPacing(pacing);
    if (!sim.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    GWYCOM_Init(nullptr, 0);
    GWYCOM_OpenComPort(sim.devicePath().c_str());
    const auto cfg = std::filesystem::temp_directory_path() / "gwycom-bench.cfg";
    std::ofstream(cfg, std::ios::binary) << std::string(16368, '\x5A');
    GWYCOM_OpenCfgFile(cfg.c_str());
    for (auto _ : state) {
        const int16_t started = upload ? GWYCOM_UploadCfgRequest() : GWYCOM_DownloadCfgRequest();
        if (started != 0 || finish() != 0)
            state.SkipWithError("transfer failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16368);
    GWYCOM_Close();
    std::filesystem::remove(cfg);
}

void BM_Download(benchmark::State& s) {
    run(s, false, s.range(0) != 0);
}
void BM_Upload(benchmark::State& s) {
    run(s, true, s.range(0) != 0);
}

// Arg: 1 = the simulator paces its answers at 38400 baud.
void transferRuns(benchmark::internal::Benchmark* b) {
    b->Arg(0)
        ->Arg(1)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}
BENCHMARK(BM_Download)->Apply(transferRuns);
BENCHMARK(BM_Upload)->Apply(transferRuns);

} // namespace

BENCHMARK_MAIN();
