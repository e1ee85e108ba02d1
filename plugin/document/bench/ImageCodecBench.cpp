// Cost of writing the largest configuration into the image and of reading it back, with the
// real link library, for each shipped RS232 protocol; and of the whole path a file open takes
// on the image (options build, decode, naming pass, Validate) and a save (Validate, encode, file).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LargestEngines.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ErrorRows.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageDecoder.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/Validate.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch() {
    const fs::path dir = fs::temp_directory_path() / "kivdoc-image-bench";
    fs::create_directories(dir);
    return dir;
}

// The library's image starts from a zeroed file, as a new configuration's does.
void openZeroImage(kiv::gwycfgDecl& link) {
    const fs::path file = scratch() / "zero.cfg";
    std::ofstream(file, std::ios::binary)
        .write(std::vector<char>(kiv::kImageBytes, 0).data(), kiv::kImageBytes);
    link.api().OpenCfgFile(file.c_str());
}

// The largest configuration of one protocol over the real link library.
struct Engine : kivbench::LargestEngine {
    explicit Engine(int32_t protocolIndex) : LargestEngine(protocolIndex, true) {}
    // The image of this engine's configuration in the library (one image per process).
    void encode() {
        openZeroImage(link);
        kiv::EncodeConfigImage(state, *largest.config, *options, false);
    }
};

void BM_EncodeLargest(benchmark::State& bench) {
    Engine& e = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    e.encode();
    bench.SetLabel(e.label());
    for (auto _ : bench) {
        kiv::EncodeConfigImage(e.state, *e.largest.config, *e.options, false);
    }
}
BENCHMARK(BM_EncodeLargest)->DenseRange(1, 3)->ArgName("protocol")->Unit(benchmark::kMillisecond);

void BM_DecodeLargest(benchmark::State& bench) {
    Engine& e = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    e.encode();
    bench.SetLabel(e.label());
    for (auto _ : bench) {
        kiv::ErrorRowRecorder rows;
        benchmark::DoNotOptimize(kiv::DecodeConfigImage(e.state, *e.options, rows).get());
    }
}
BENCHMARK(BM_DecodeLargest)->DenseRange(1, 3)->ArgName("protocol")->Unit(benchmark::kMillisecond);

// What opening a configuration does with the image: the options of its protocol, the decode,
// the naming pass and the host's first Validate.
void BM_OpenFromImage(benchmark::State& bench) {
    Engine& e = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    e.encode();
    bench.SetLabel(e.label());
    for (auto _ : bench) {
        auto options = kiv::BuildOptionsDocument(e.state, e.base, e.protocol, 1);
        kiv::ErrorRowRecorder rows;
        auto config = kiv::DecodeConfigImage(e.state, *options, rows);
        e.state.ResetNamingCounters();
        kiv::NamingPass(e.state).ApplyNamingPass(*config, *options);
        benchmark::DoNotOptimize(kiv::Validate(e.state, options, config, ""));
    }
}
BENCHMARK(BM_OpenFromImage)->DenseRange(1, 3)->ArgName("protocol")->Unit(benchmark::kMillisecond);

// What saving does: Validate, the size check, the encode and the ".cfg" file.
void BM_SaveToFile(benchmark::State& bench) {
    Engine& e = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    e.encode();
    bench.SetLabel(e.label());
    const std::string file = (scratch() / "largest.cfg").string();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(kiv::Validate(e.state, e.options, e.largest.config, ""));
        benchmark::DoNotOptimize(kiv::CheckImageSize(e.state, *e.options, *e.largest.config));
        kiv::EncodeConfigImage(e.state, *e.largest.config, *e.options, false);
        benchmark::DoNotOptimize(e.link.api().SaveCfgFile(file.c_str()));
    }
}
BENCHMARK(BM_SaveToFile)->DenseRange(1, 3)->ArgName("protocol")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
