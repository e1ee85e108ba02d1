// Finding a section reads its head once: the time grows with the head's size, whatever mix of
// count lines and numbered keys it holds.
#include "plugin/model/COptReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A description file in a temporary folder, removed at the end.
class HeadFile {
public:
    explicit HeadFile(const std::string& content) {
        std::string pattern = (fs::temp_directory_path() / "kivbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        std::ofstream(dir_ / "bench.opt", std::ios::binary) << content;
    }
    ~HeadFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    HeadFile(const HeadFile&) = delete;
    HeadFile& operator=(const HeadFile&) = delete;
    std::string path() const { return (dir_ / "bench.opt").string(); }

private:
    fs::path dir_;
};

// A head of about `bytes` bytes: NumberOfObjects lines, all before the numbered keys "0=" onwards
// (one count line, or one for each key), then a sub-section.
std::string head(size_t bytes, bool countLinePerKey) {
    std::string counts = "[Head]\r\nDisplayName=Bench\r\nNumberOfObjects=1\r\n";
    std::string keys;
    for (int n = 0; counts.size() + keys.size() < bytes; ++n) {
        if (countLinePerKey)
            counts += "NumberOfObjects=1\r\n";
        keys += std::to_string(n) + "=Object " + std::to_string(n) + "\r\n";
    }
    return counts + keys + "[Object 0]\r\nType=1\r\n";
}

void findSection(benchmark::State& state, bool countLinePerKey) {
    const auto bytes = static_cast<size_t>(state.range(0));
    HeadFile file(head(bytes, countLinePerKey));
    kiv::COptReader reader;
    reader.Load(file.path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.FindSection("[Head]"));
        benchmark::DoNotOptimize(reader.SubSections.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// One count line and many keys.
void BM_FindSectionKeys(benchmark::State& state) {
    findSection(state, false);
}
BENCHMARK(BM_FindSectionKeys)->RangeMultiplier(2)->Range(2 << 10, 64 << 10)->Complexity();

// About as many count lines as keys.
void BM_FindSectionCountLines(benchmark::State& state) {
    findSection(state, true);
}
BENCHMARK(BM_FindSectionCountLines)->RangeMultiplier(2)->Range(2 << 10, 64 << 10)->Complexity();

} // namespace

BENCHMARK_MAIN();
