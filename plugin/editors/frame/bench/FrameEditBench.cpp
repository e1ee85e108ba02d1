// Cost of the frame editor on a frame of 200 values: filling and painting it, and walking the
// value editor across every cell with the arrow key.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>

#include <cstdlib>

#include <QTableWidget>

#include "plugin/editors/frame/FrameEdit.h"
#include "plugin/editors/frame/FrameObject.h"

namespace {

// QApplication keeps references to argc and argv, so they are static and live as long as it does.
// The platform must be set before the instance is built; the last argument 0 keeps one already set
// in the environment.
QApplication& app() {
    static int argc = 1;
    static char name[] = "FrameEditBench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication instance(argc, argv);
    return instance;
}

// Must stay a multiple of four, since fill adds four values per section and the walk counts on
// exactly this many columns.
constexpr int kValues = 200;

// 50 sections of a hex value, a number, a list choice and a text.
void fill(kiv::FrameEdit& edit) {
    const QString list = QString("slow") + QChar(1) + "fast";
    const QString data = QString("1") + QChar(1) + "2";
    edit.ClearFrames();
    for (int s = 0; s < kValues / 4; ++s) {
        edit.AddSection(QString("Object %1").arg(s));
        edit.AddFrameObject("Value", "[Value]", 7, QString::number(s), 0, 65535, "", "", 17);
        edit.AddFrameObject("Count", "[Count]", 1, "12", 0, 100, "", "", 17);
        edit.AddFrameObject("Mode", "[Mode]", 2, "2", 0, 0, list, data, 17);
        edit.AddFrameObject("Label", "[Label]", 6, "pump", 0, 0, "", "", 17);
    }
}

void BM_FillAndPaint200Values(benchmark::State& state) {
    app();
    kiv::FrameEdit edit;
    edit.resize(715, 102);
    edit.show();
    pugi::xml_document none;
    for (auto _ : state) {
        // Filling is timed along with painting, and grab renders the widget into a pixmap, so the
        // drawing is really done in each round.
        fill(edit);
        edit.Paint(1, none, none);
        benchmark::DoNotOptimize(edit.grab());
    }
}
BENCHMARK(BM_FillAndPaint200Values)->Unit(benchmark::kMillisecond);

void BM_WalkEvery200Cells(benchmark::State& state) {
    app();
    kiv::FrameEdit edit;
    edit.resize(715, 102);
    edit.show();
    pugi::xml_document none;
    fill(edit);
    edit.Paint(1, none, none);
    auto press = [&edit](Qt::Key key) {
        // Looked up at every press, because the inner control that takes the keys can change with
        // the kind of cell. sendEvent returns only after the key is handled, so the next press
        // sees the new cell.
        QWidget* target = edit.editor()->focusProxy();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target ? target : edit.editor(), &down);
    };
    for (auto _ : state) {
        // Home brings each round back to column 0, from where 199 steps to the right end in column
        // 199.
        press(Qt::Key_Home);
        for (int i = 1; i < kValues; ++i) {
            press(Qt::Key_Right);
        }
        // A walk that stalls would give a time that looks too good, so it ends the run with an
        // error.
        if (edit.grid()->currentColumn() != kValues - 1) {
            state.SkipWithError("the walk did not reach the last cell");
            break;
        }
        benchmark::DoNotOptimize(edit.Values());
    }
}
BENCHMARK(BM_WalkEvery200Cells)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
