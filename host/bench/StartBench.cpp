// The real program's start with the test plug-in: from the launch to the main window on the
// screen, as the window driver sees it (the start sleeps one second with the splash up).
#include "../tests/ConfigurationFile.h"
#include "../tests/ProgramFolder.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <fstream>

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

// The real plug-in with a configuration named on the command line. The program opens the file
// right after showing the main window, before its event loop runs, and the driver notes the window
// from that loop: the time is start to main window with the file's tree in it. Each run checks
// that the caption the driver saw names the file.
static void BM_StartWithConfigurationFile(benchmark::State& state) {
    ProgramFolder folder;
    const fs::path cfg = folder.root() / "plant.cfg";
    writeConfigurationFile(cfg);
    const fs::path shots = folder.root() / "shots";
    fs::create_directories(shots);
    int runs = 0;
    for (auto _ : state) {
        const fs::path log = folder.root() / ("driver-" + std::to_string(++runs) + ".log");
        fs::remove(shots / "frmMain-final.txt");
        ProgramRun run = startProgram(qel::test::binDir() / "Configurator", {cfg.string()}, log,
                                      shots, "frmMain");
        run.process->waitForFinished(30000);
        const long long main = run.shownAfterMs("frmMain");
        std::ifstream shown(shots / "frmMain-final.txt");
        std::string caption;
        std::getline(shown, caption);
        if (main < 0 || caption.find(cfg.string()) == std::string::npos) {
            state.SkipWithError("the main window never showed the configuration file");
            break;
        }
        state.SetIterationTime(static_cast<double>(main) / 1000.0);
        state.counters["splash_ms"] = static_cast<double>(run.shownAfterMs("frmSplash"));
    }
}
BENCHMARK(BM_StartWithConfigurationFile)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The configuration file is written by the plug-in in this process, which shows its name window.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
