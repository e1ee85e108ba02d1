// Reading a firmware file of the usual size: several hundred kilobytes of S-record text.
#include "../SRecordText.h"
#include "SRecord.h"

#include <benchmark/benchmark.h>

namespace {

// 256 KiB of program in 32-byte S3 records: about 640 KB of text.
const std::string& firmwareFile() {
    static const std::string text = fwtest::firmwareText(
        {{0x10400, fwtest::pattern(256 * 1024, 3)}}, '3', '7', 0x10400, "\r\n");
    return text;
}

void BM_S19LoadAndRead(benchmark::State& state) {
    const std::string& text = firmwareFile();
    for (auto _ : state) {
        gwycom::S19 s;
        s.loadText(text);
        benchmark::DoNotOptimize(s.read());
        benchmark::DoNotOptimize(s.top());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_S19LoadAndRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
