// The real program's start with the test plug-in: from the launch to the main window on the
// screen, as the window driver sees it (the start sleeps one second with the splash up).
#include "../tests/ProgramFolder.h"

#include <benchmark/benchmark.h>

using namespace hosttest;

static void BM_StartToMainWindow(benchmark::State& state) {
    ProgramFolder folder;
    folder.addProgram();
    folder.addPlugIn("A", "Alpha Module");
    int runs = 0;
    for (auto _ : state) {
        const fs::path log = folder.root() / ("driver-" + std::to_string(++runs) + ".log");
        ProgramRun run = startProgram(folder.prog() / "Configurator", {}, log, {}, "frmMain");
        run.process->waitForFinished(30000);
        const long long main = run.shownAfterMs("frmMain");
        if (main < 0) {
            state.SkipWithError("the main window never showed");
            break;
        }
        state.SetIterationTime(static_cast<double>(main) / 1000.0);
        state.counters["splash_ms"] = static_cast<double>(run.shownAfterMs("frmSplash"));
    }
}
BENCHMARK(BM_StartToMainWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
