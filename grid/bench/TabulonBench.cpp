// Filling the property grid with many rows, painting it and ordering it again, beside Qt's own
// tree view over a standard item model holding the same rows in the same categories: the grid
// should cost no more than the general-purpose view does for the same picture.
#include "Tabulon.h"

#include <QApplication>
#include <QHash>
#include <QLocale>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 600;

// A window paints only once the platform has shown it.
void Show(QWidget& w) {
    w.resize(kWidth, kHeight);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        qFatal("the window was never shown");
}

// Row i of every case: its name, shown value, kind and category.
struct BenchRow {
    QString name;
    QString value;
    int kind;
    QString category;
};

BenchRow RowAt(int i, int rows) {
    const int kind = (i % 3 == 0) ? qel::tbNumber : (i % 3 == 1) ? qel::tbHex : qel::tbText;
    return {QStringLiteral("Property %1").arg((i * 7919) % rows), QString::number(i % 1000), kind,
            QStringLiteral("Category %1").arg(i % 40)};
}

void Fill(qel::Tabulon& t, int rows) {
    t.clear();
    for (int i = 0; i < rows; ++i) {
        const BenchRow r = RowAt(i, rows);
        t.Add(r.name, r.kind, r.value, 0, 65535, {}, {}, {}, r.category);
    }
}

// The categorized model: one parent item per category, the properties as its children with a
// name and a value column, categories found as the rows come, the way a caller would build it.
void FillCategorized(QStandardItemModel& m, int rows) {
    m.clear();
    m.setColumnCount(2);
    QHash<QString, QStandardItem*> categories;
    for (int i = 0; i < rows; ++i) {
        const BenchRow r = RowAt(i, rows);
        QStandardItem*& cat = categories[r.category.toCaseFolded()];
        if (!cat) {
            cat = new QStandardItem(r.category);
            m.appendRow(cat);
        }
        cat->appendRow({new QStandardItem(r.name), new QStandardItem(r.value)});
    }
}

void FillFlat(QStandardItemModel& m, int rows) {
    m.clear();
    m.setColumnCount(2);
    for (int i = 0; i < rows; ++i) {
        const BenchRow r = RowAt(i, rows);
        m.appendRow({new QStandardItem(r.name), new QStandardItem(r.value)});
    }
}

void ShowCategorized(QTreeView& v, QStandardItemModel& m) {
    if (v.model() != &m)
        v.setModel(&m);
    m.sort(0);
    v.expandAll();
}

void ShowFlat(QTreeView& v, QStandardItemModel& m) {
    if (v.model() != &m)
        v.setModel(&m);
    m.sort(0);
}

// Fill and one paint of the whole control, in categorized mode.
void BM_FillAndPaint(benchmark::State& state) {
    qel::Tabulon t;
    Show(t);
    t.setMode(qel::Cathegorized);
    for (auto _ : state) {
        Fill(t, static_cast<int>(state.range(0)));
        t.Paint();
        t.repaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillAndPaint)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same for a control that has never been filled: nothing measured or ordered before.
void BM_FirstFillAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        qel::Tabulon t;
        Show(t);
        t.setMode(qel::Cathegorized);
        Fill(t, static_cast<int>(state.range(0)));
        t.Paint();
        t.repaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FirstFillAndPaint)->Arg(5000)->Unit(benchmark::kMillisecond);

// A first fill with names no control of the process has shown before, so none is measured yet.
void BM_FirstFillAndPaintUnseenNames(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    static int run = 0;
    for (auto _ : state) {
        const QString suffix = QStringLiteral(" run %1").arg(++run);
        qel::Tabulon t;
        Show(t);
        t.setMode(qel::Cathegorized);
        for (int i = 0; i < rows; ++i) {
            const BenchRow r = RowAt(i, rows);
            t.Add(r.name + suffix, r.kind, r.value, 0, 65535, {}, {}, {}, r.category);
        }
        t.Paint();
        t.repaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FirstFillAndPaintUnseenNames)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_TreeFillAndPaint(benchmark::State& state) {
    QTreeView v;
    QStandardItemModel m;
    v.setModel(&m);
    Show(v);
    for (auto _ : state) {
        FillCategorized(m, static_cast<int>(state.range(0)));
        ShowCategorized(v, m);
        v.repaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TreeFillAndPaint)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_TreeFirstFillAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        QTreeView v;
        QStandardItemModel m;
        v.setModel(&m);
        Show(v);
        FillCategorized(m, static_cast<int>(state.range(0)));
        ShowCategorized(v, m);
        v.repaint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TreeFirstFillAndPaint)->Arg(5000)->Unit(benchmark::kMillisecond);

// Switch between the alphabetic and the categorized order, painting each.
void BM_Resort(benchmark::State& state) {
    qel::Tabulon t;
    Show(t);
    Fill(t, static_cast<int>(state.range(0)));
    int mode = 0;
    for (auto _ : state) {
        mode = 1 - mode;
        t.setMode(mode);
        t.repaint();
    }
}
BENCHMARK(BM_Resort)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_TreeResort(benchmark::State& state) {
    QTreeView v;
    QStandardItemModel categorized;
    QStandardItemModel flat;
    Show(v);
    FillCategorized(categorized, static_cast<int>(state.range(0)));
    FillFlat(flat, static_cast<int>(state.range(0)));
    ShowFlat(v, flat);
    int mode = 0;
    for (auto _ : state) {
        mode = 1 - mode;
        if (mode == qel::Cathegorized)
            ShowCategorized(v, categorized);
        else
            ShowFlat(v, flat);
        v.repaint();
    }
}
BENCHMARK(BM_TreeResort)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // A user's locale orders by collation; the C locale would compare code points.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
