// Product description files (".opt", "radova.ini"): every section of a hostile file is looked up
// and walked; the reader must refuse bad numbers with an error and give the same fields on a
// second walk.
#include "platform/AutomationError.h"
#include "plugin/model/COptReader.h"
#include "testing/fuzz/FuzzCheck.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using kiv::COptReader;

namespace {

fs::path scratch;

// What a walk of one section shows, to compare two walks.
std::string walk(COptReader& r, const std::string& section) {
    std::string seen;
    try {
        if (!r.FindSection(section))
            return "-";
        seen = r.DisplayName + '|' + r.SubSections + '|' + r.CommandIDRef + '|' + r.InName + '|' +
               r.OutName + '|' + std::to_string(r.MaxInstances) + '\n';
        // A file of n lines holds fewer than n sub-sections.
        for (int n = 0; r.MoveToNextSubSection(); ++n) {
            QEL_FUZZ_CHECK(n < 1 << 16, section);
            seen += r.SectionName + '|' + r.sType + '|' + r.Default + '|' + r.List + '|' +
                    r.ListData + '|' + std::to_string(r.OffSet) + '|' + std::to_string(r.Min) +
                    '|' + std::to_string(r.Max) + '\n';
        }
    } catch (const qel::AutomationError& e) {
        // Numbers that do not fit their field are the only refusals.
        QEL_FUZZ_CHECK(e.number() == qel::rterr::Overflow, e.what());
        seen += "error " + std::string(e.what());
    }
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = fs::temp_directory_path() / ("qel-opt-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::atexit([] { fs::remove_all(scratch); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path path = scratch / "fuzz.opt";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    COptReader r;
    try {
        QEL_FUZZ_CHECK(r.Load(path.string(), [](int32_t n) { return "text " + std::to_string(n); }),
                       "file not found");
    } catch (const qel::AutomationError& e) {
        QEL_FUZZ_CHECK(size == 0, e.what());
        return 0;
    }
    QEL_FUZZ_CHECK(size > 0, "empty file read");

    // Every head line of the file, and a name that no file has.
    std::set<std::string> sections{"[NoSuchSection]"};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t pos = 0; pos < text.size() && sections.size() < 32;) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (text[pos] == '[')
            sections.emplace(text.substr(pos, end - pos));
        pos = end + 2;
    }
    for (const auto& s : sections) {
        const std::string first = walk(r, s);
        QEL_FUZZ_CHECK(walk(r, s) == first, s);
    }
    QEL_FUZZ_CHECK(walk(r, "[NoSuchSection]") == "-" || sections.size() >= 32 ||
                       text.find("[NoSuchSection]") != std::string_view::npos,
                   "a section that is not there was found");
    return 0;
}
