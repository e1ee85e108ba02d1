// Filling and re-sorting the command list dialog with many commands.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>

#include "plugin/editors/commands/frmCommands.h"
#include "plugin/model/CModbusCommands.h"

namespace {

// Must run before the first widget is built; later calls return the same application. A platform
// already set in the environment wins over "offscreen".
QApplication& app() {
    // QApplication keeps referring to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "KivCommandListBench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication instance(argc, argv);
    return instance;
}

// Commands with scattered IDs and names, so that every sort really moves rows.
std::unique_ptr<kiv::CModbusCommands> generated(int count) {
    auto c = std::make_unique<kiv::CModbusCommands>();
    for (int i = 0; i < count; ++i) {
        auto q = std::make_shared<kiv::CModbusTransaction>();
        q->Add("Address", 16, false, "[SlaveAddress]", -1, 0, true);
        q->Add("Function", 17, true, "", i % 256, 0, false);
        auto r = std::make_shared<kiv::CModbusTransaction>();
        r->Add("Data", 32, false, "", -1, 0, true);
        // 7919 shares no factor with 1000, so 1000 commands get each number from 0 to 999 once: 0,
        // 919, 838 and so on.
        const int scattered = (i * 7919) % count;
        c->AddCustomCommand("Command " + std::to_string(scattered), scattered, 0, q, r, 1);
    }
    return c;
}

void BM_FillCommandList(benchmark::State& state) {
    app();
    auto commands = generated(static_cast<int>(state.range(0)));
    kiv::frmCommands dialog;
    // Commands and dialog are built outside the loop, so only ShowList is timed.
    for (auto _ : state)
        dialog.ShowList(*commands, 0, pugi::xml_node());
}
BENCHMARK(BM_FillCommandList)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ResortCommandList(benchmark::State& state) {
    app();
    auto commands = generated(static_cast<int>(state.range(0)));
    kiv::frmCommands dialog;
    dialog.ShowList(*commands, 0, pugi::xml_node());
    QHeaderView* header = dialog.findChild<QTreeWidget*>("List1")->header();
    int column = 1;
    for (auto _ : state) {
        // Starts with column 2 and then alternates, so that no pass sorts by the column of the
        // pass before.
        column = column == 1 ? 2 : 1;
        emit header->sectionClicked(column);
    }
}
BENCHMARK(BM_ResortCommandList)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
