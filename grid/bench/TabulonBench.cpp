// Filling the property grid with many rows and ordering them again.
#include "Tabulon.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void Fill(qel::Tabulon& t, int rows) {
    t.clear();
    for (int i = 0; i < rows; ++i) {
        const int kind = (i % 3 == 0) ? qel::tbNumber : (i % 3 == 1) ? qel::tbHex : qel::tbText;
        t.Add(QStringLiteral("Property %1").arg((i * 7919) % rows), kind, QString::number(i % 1000),
              0, 65535, {}, {}, {}, QStringLiteral("Category %1").arg(i % 40));
    }
}

void BM_FillAndPaint(benchmark::State& state) {
    qel::Tabulon t;
    t.resize(400, 600);
    t.show();
    t.setMode(qel::Cathegorized);
    for (auto _ : state) {
        Fill(t, static_cast<int>(state.range(0)));
        t.Paint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillAndPaint)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Resort(benchmark::State& state) {
    qel::Tabulon t;
    t.resize(400, 600);
    t.show();
    Fill(t, static_cast<int>(state.range(0)));
    int mode = 0;
    for (auto _ : state) {
        mode = 1 - mode;
        t.setMode(mode);
    }
}
BENCHMARK(BM_Resort)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
