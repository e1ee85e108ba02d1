// ".cfg" files through the library's own exports: a file is taken exactly when it has the image's
// size, every word then reads back as the file holds it, and saving writes the same bytes again.
#include "gwycom.h"
#include "platform/Prompts.h"
#include "testing/fuzz/FuzzCheck.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using qel::fuzz::Input;

namespace {

constexpr size_t kImageSize = 16368;

// Set once at start-up; every input then reuses the same two file names inside it.
fs::path scratch;
std::vector<std::string> messages;

std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the library opens it; truncating drops the tail of a longer earlier input.
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The process id keeps fuzzers running side by side out of each other's files.
    scratch = fs::temp_directory_path() / ("qel-cfg-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    // Registered after the global path was constructed, so it runs before that path is destroyed.
    std::atexit([] { fs::remove_all(scratch); });
    qel::setPromptHandler([](const qel::Prompt& p) {
        messages.push_back(p.text);
        return qel::defaultAnswer(p);
    });
    GWYCOM_Init(nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    // Most inputs are made exactly image-sized (the bytes repeated), the others keep their size.
    const bool exact = in.byte() % 4 != 0;
    const std::string_view body = in.rest();
    std::vector<uint8_t> file(body.begin(), body.end());
    if (exact) {
        file.resize(kImageSize);
        // The source index stays within the original bytes: with a 3-byte body, file[3] takes
        // file[0] and file[4] takes file[1]. An empty body gives zeros, which also avoids a modulo
        // by zero; a body longer than the image was already cut by the resize.
        for (size_t i = body.size(); i < kImageSize; ++i)
            file[i] = body.empty() ? 0 : file[i % body.size()];
    }
    const fs::path source = scratch / "in.cfg";
    writeBytes(source, file);
    // Messages from an earlier input must not count in the checks below.
    messages.clear();
    const int32_t opened = GWYCOM_OpenCfgFile(source.c_str());
    QEL_FUZZ_CHECK(opened == (file.size() == kImageSize ? 1 : 0), std::to_string(file.size()));
    if (!opened) {
        QEL_FUZZ_CHECK(messages.size() == 1 && messages[0] == "Configuration file corrupt",
                       messages.empty() ? "no message" : messages[0]);
        return 0;
    }
    QEL_FUZZ_CHECK(messages.empty(), messages[0]);
    // The odd step makes offsets alternate between even and odd; the last one read is 16296.
    for (int32_t offset = 0; offset + 1 < static_cast<int32_t>(kImageSize); offset += 97) {
        // High byte first: FF FE gives 0xFFFE, which is -2 as a signed word.
        const auto expected = static_cast<int16_t>((file[offset] << 8) | file[offset + 1]);
        QEL_FUZZ_CHECK(GWYCOM_iGetConfigValue(offset) == expected, std::to_string(offset));
    }
    const fs::path saved = scratch / "out.cfg";
    QEL_FUZZ_CHECK(GWYCOM_SaveCfgFile(saved.c_str()) == 1, messages.empty() ? "" : messages[0]);
    QEL_FUZZ_CHECK(readBytes(saved) == file, "saved file differs");
    return 0;
}
