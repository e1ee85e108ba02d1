// The real program's start with the test plug-in: from the launch to the main window on the
// screen, as the window driver sees it (the start sleeps one second with the splash up).
#include "../tests/ProgramFolder.h"
#include "testing/PluginDriver.h"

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

// The real plug-in with a configuration named on the command line: the main window shows, then the
// file opens before the event loop runs; "open_ms" is when the driver could first close the window,
// that is once the configuration is in the tree.
static void BM_StartWithConfigurationFile(benchmark::State& state) {
    ProgramFolder folder;
    const fs::path cfg = folder.root() / "plant.cfg";
    {
        qel::test::PluginDriver plugin(qel::test::binDir() / "KIVVRNConfig.so");
        plugin.start();
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        qel::XmlDocument config = plugin->Config(device, plugin.options, path, language);
        device = qel::DevDisk;
        path = cfg.string();
        plugin->Config(device, plugin.options, path, language, config);
    }
    int runs = 0;
    for (auto _ : state) {
        const fs::path log = folder.root() / ("driver-" + std::to_string(++runs) + ".log");
        ProgramRun run =
            startProgram(qel::test::binDir() / "Configurator", {cfg.string()}, log, {}, "frmMain");
        run.process->waitForFinished(30000);
        const long long main = run.shownAfterMs("frmMain");
        long long closing = -1;
        for (const auto& l : run.lines())
            if (l.event == "closing")
                closing = l.ms - run.startedMs;
        if (main < 0 || closing < 0) {
            state.SkipWithError("the main window never showed or never closed");
            break;
        }
        state.SetIterationTime(static_cast<double>(main) / 1000.0);
        state.counters["open_ms"] = static_cast<double>(closing);
    }
}
BENCHMARK(BM_StartWithConfigurationFile)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
