// Load and tick cost of the please-wait box's animation.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include "plugin/controls/AnimatedGifCtl.h"

namespace {

QApplication& app() {
    // QApplication keeps references to argc and argv, so they must live as long as it does; being
    // static, the single instance serves both benchmarks. The platform set below does not replace
    // one already in the environment.
    static int argc = 1;
    static char name[] = "AnimatedGifBench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication instance(argc, argv);
    return instance;
}

void BM_LoadSearchAnimation(benchmark::State& state) {
    // The application must exist before the first widget is built.
    app();
    kiv::AnimatedGifCtl ctl;
    ctl.setStrGifFileName("FindFieldbus");
    for (auto _ : state) {
        ctl.LoadGif(false);
        benchmark::DoNotOptimize(ctl.NumberofFrames());
    }
}
BENCHMARK(BM_LoadSearchAnimation);

void BM_TickSearchAnimation(benchmark::State& state) {
    app();
    kiv::AnimatedGifCtl ctl;
    ctl.resize(49, 49);
    ctl.show();
    ctl.setStrGifFileName("FindFieldbus");
    ctl.LoadGif(false);
    ctl.StartTimer();
    for (auto _ : state) {
        // Loading happens before the timed loop, and the tick is called directly, so no event loop
        // has to deliver it.
        ctl.timerTick();
    }
}
BENCHMARK(BM_TickSearchAnimation);

} // namespace

BENCHMARK_MAIN();
