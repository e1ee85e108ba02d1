// Text lookups and form relabelling against the shipped English plug-in file.
#include "Parlance.h"
#include "TextNumbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

std::string langFolder() {
    // Resolves the running program through /proc, so it needs Linux. Two steps up and then down: a
    // program at build/bench/x looks in build/bin/lang, whatever the working directory is.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" /
            "lang")
        .string();
}

// One instance is shared by the lookup and relabelling benchmarks. The static flag makes the setup
// run once, on first use; callers fetch the object before their timed loop, so the folder scan is
// not measured.
qel::Parlance& pluginLanguage() {
    static qel::Parlance lang;
    static const bool ready = [] {
        lang.setAppID(qel::kPluginAppID);
        // Set second, so this call triggers the single scan; no language is chosen, which leaves
        // the default selection 0.
        lang.setPath(langFolder());
        return true;
    }();
    (void)ready;
    return lang;
}

void BM_GetStringFirstEntry(benchmark::State& state) {
    auto& lang = pluginLanguage();
    // DoNotOptimize keeps the compiler from dropping a lookup whose result is not used.
    for (auto _ : state)
        benchmark::DoNotOptimize(lang.GetString(1000));
}
BENCHMARK(BM_GetStringFirstEntry);

void BM_GetStringLastEntry(benchmark::State& state) {
    auto& lang = pluginLanguage();
    for (auto _ : state)
        benchmark::DoNotOptimize(lang.GetString(1275));
}
BENCHMARK(BM_GetStringLastEntry);

// A number no file holds: the current file and the fallback file are both searched to the end.
void BM_GetStringMissing(benchmark::State& state) {
    auto& lang = pluginLanguage();
    for (auto _ : state)
        benchmark::DoNotOptimize(lang.GetString(4711));
}
BENCHMARK(BM_GetStringMissing);

// Builds a fresh object in each pass, so the time covers listing the folder, parsing the files and
// freeing them again.
void BM_ScanFolder(benchmark::State& state) {
    for (auto _ : state) {
        qel::Parlance lang;
        lang.setAppID(qel::kPluginAppID);
        lang.setPath(langFolder());
        benchmark::DoNotOptimize(lang.fileCount());
    }
}
BENCHMARK(BM_ScanFolder);

// A dialog of the usual size: state.range(0) labelled controls.
void BM_LoadResStrings(benchmark::State& state) {
    auto& lang = pluginLanguage();
    QWidget form;
    form.setProperty(qel::kTextIdProperty, 1079);
    auto* layout = new QVBoxLayout(&form);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        QWidget* w = nullptr;
        // Cycles through three kinds that take different branches in relabelWidget; 10 controls
        // make 4 labels, 3 buttons and 3 check boxes.
        switch (i % 3) {
        case 0:
            w = new QLabel;
            break;
        case 1:
            w = new QPushButton;
            break;
        default:
            w = new QCheckBox;
            break;
        }
        w->setObjectName(QString("control%1").arg(i));
        // The index wraps around the table, so any number of controls works; with a single entry
        // all of them carry 1000.
        w->setProperty(qel::kTextIdProperty,
                       qel::kTextNumbers[i % std::size(qel::kTextNumbers)].number);
        // The layout is installed on the form, so the form becomes the parent and deletes the
        // widget.
        layout->addWidget(w);
    }
    for (auto _ : state)
        lang.LoadResStrings(&form);
}
BENCHMARK(BM_LoadResStrings)->Arg(10)->Arg(50);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which loads the platform plug-in on construction;
    // offscreen lets the widgets work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
