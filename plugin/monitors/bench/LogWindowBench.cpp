// The log window with the largest log the gateway can hold (13,107 records of 5 bytes): filling
// its grids, making the text file's content, and writing it through the save helper.
#include "plugin/monitors/LogRecord.h"
#include "plugin/monitors/frmLogMonitor.h"

#include "platform/SaveFile.h"
#include "testing/TestEnvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

std::vector<uint8_t> fullLog() {
    std::vector<uint8_t> log;
    for (uint32_t n = 0; n < 13107; ++n) {
        log.insert(log.end(), {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n),
                               uint8_t(n % 2 ? 0 : 255), uint8_t(n)});
    }
    return log;
}

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(argc, argv);
    return application;
}

void FillLogWindow(benchmark::State& state) {
    app();
    const auto log = fullLog();
    kiv::frmLogMonitor window;
    window.resize(800, 500);
    window.show();
    QApplication::processEvents(); // exposed, so that the repaint below really paints
    auto* grid = window.findChild<QTableView*>("MSFlexGrid1");
    for (auto _ : state) {
        window.Load(log, 512, "Vendor");
        // Painting the visible rows is part of showing the log.
        grid->viewport()->repaint();
        benchmark::DoNotOptimize(grid->model()->rowCount());
    }
}
BENCHMARK(FillLogWindow)->Unit(benchmark::kMillisecond);

void ExportLog(benchmark::State& state) {
    app();
    const auto log = fullLog();
    kiv::frmLogMonitor window;
    window.Load(log, 512, "Vendor");
    qel::test::TempDir dir;
    for (auto _ : state) {
        qel::saveFile(dir.path() / "log.txt", window.LogText());
    }
}
BENCHMARK(ExportLog)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
