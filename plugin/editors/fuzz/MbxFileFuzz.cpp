// Mailbox files (".mbx") and the messages the gateway sends back. The input is a file, then the
// received messages: each starts as a copy of a stored message with fuzzed bytes laid over it,
// so that matches happen. A file that loads must hold sound records, save without a message and
// load again to the same set.
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/MbxFileFormat.h"
#include "testing/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kiv;
using qel::fuzz::Input;

namespace {

constexpr int32_t kType = 5;

fs::path scratch;
std::vector<std::string> messages;

void writeBytes(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void checkRecords(const CmbxHandler& h) {
    QEL_FUZZ_CHECK(h.Count() >= 0 && h.Count() <= kMbxMaxMessages, std::to_string(h.Count()));
    for (int32_t i = 1; i <= h.Count(); ++i) {
        const MbxMessageRecord r = h.GetMessageRecord(i);
        QEL_FUZZ_CHECK(r.DataSize() >= 0 && r.DataSize() <= kMbxMaxDataSize,
                       std::to_string(r.DataSize()));
        QEL_FUZZ_CHECK(r.Entries.size() == static_cast<size_t>(r.DataSize()) + 1,
                       std::to_string(r.Entries.size()));
        QEL_FUZZ_CHECK(r.WordCount == MbxWordCount(r.DataSize()), std::to_string(r.WordCount));
    }
}

// The set written out by an editing session and read back from the written file.
void checkSaveAndReload(const CmbxHandler& loaded) {
    CmbxHandler editor({}, scratch / "product");
    editor.Load(kType, true);
    editor.SetCustomMessages(loaded.CustomMessages());
    for (int32_t i = 1; i <= loaded.Count(); ++i)
        editor.AddMessageRecord(loaded.GetMessageRecord(i));
    const fs::path out = scratch / "written";
    fs::remove_all(out);
    editor.SetWriteFolder(out);
    messages.clear();
    QEL_FUZZ_CHECK(editor.Save(), messages.empty() ? "save failed" : messages[0]);
    QEL_FUZZ_CHECK(messages.empty(), messages[0]);

    CmbxHandler back({}, out);
    try {
        back.Load(kType, false);
    } catch (const qel::AutomationError& e) {
        QEL_FUZZ_CHECK(false, std::string("a saved file is refused: ") + e.what());
    }
    QEL_FUZZ_CHECK(back.Count() == loaded.Count(), "message count");
    QEL_FUZZ_CHECK(back.CustomMessages() == loaded.CustomMessages(), "custom fields");
    QEL_FUZZ_CHECK(back.IOSizeEdit == loaded.IOSizeEdit, "IO size flag");
    for (int32_t i = 1; i <= loaded.Count(); ++i)
        QEL_FUZZ_CHECK(back.GetMessageRecord(i) == loaded.GetMessageRecord(i),
                       "message " + std::to_string(i));
}

void checkMatches(CmbxHandler& h, Input& in) {
    while (in.remaining() > 0) {
        MbxMessageRecord received;
        const int32_t base = h.Count() > 0 ? in.byte() % (h.Count() + 1) : 0;
        if (base > 0)
            received = h.GetMessageRecord(base);
        // Data bytes as the gateway sends them, then some header words changed.
        for (auto& e : received.Entries)
            e = static_cast<int16_t>(in.byte());
        for (int n = in.byte() % 3; n > 0; --n) {
            const int word = in.byte() % mbxword::Count;
            received.Header[static_cast<size_t>(word)] = in.pod<uint16_t>();
        }
        // A changed "Data size" takes its entries along, as a record read from the line would.
        if (received.Entries.size() != static_cast<size_t>(received.DataSize()) + 1)
            received.Resize(std::min(received.DataSize(), kMbxMaxDataSize));
        const MbxMessageRecord original = received;
        const int16_t k = h.MatchMessage(received);
        QEL_FUZZ_CHECK(k >= 0 && k <= h.Count(), std::to_string(k));
        if (k == 0) {
            QEL_FUZZ_CHECK(received == original, "an unmatched message was changed");
            continue;
        }
        const MbxMessageRecord stored = h.GetMessageRecord(k);
        for (int w = 0; w < 4; ++w)
            QEL_FUZZ_CHECK(stored.Header[static_cast<size_t>(w)] ==
                               original.Header[static_cast<size_t>(w)],
                           "header word " + std::to_string(w));
        // Only reference codes of the stored message are put into the received one.
        QEL_FUZZ_CHECK(received.Entries.size() == original.Entries.size(), "entries resized");
        for (size_t p = 0; p < received.Entries.size(); ++p)
            QEL_FUZZ_CHECK(received.Entries[p] == original.Entries[p] ||
                               (p < stored.Entries.size() &&
                                received.Entries[p] == stored.Entries[p] && stored.Entries[p] < 0),
                           "entry " + std::to_string(p));
        QEL_FUZZ_CHECK(h.InIOSize >= 0 && h.InIOSize <= 0xFFFF && h.OutIOSize >= 0 &&
                           h.OutIOSize <= 0xFFFF,
                       "IO size");
        for (int32_t f = 1; f <= h.CustomMessages().Count(); ++f) {
            const double v = h.CustomValues(f);
            QEL_FUZZ_CHECK(std::isfinite(v) && v >= 0 && v < 4294967296.0,
                           "value of field " + std::to_string(f) + ": " + std::to_string(v));
        }
        // Once the codes are in, the same message is found again.
        MbxMessageRecord again = received;
        QEL_FUZZ_CHECK(h.MatchMessage(again) == k, "second match differs");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = fs::temp_directory_path() / ("qel-mbx-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "xdg");
    std::atexit([] { fs::remove_all(scratch); });
    // No file of the real user is read or written.
    setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
    qel::setPromptHandler([](const qel::Prompt& p) {
        messages.push_back(p.text);
        return qel::defaultAnswer(p);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const size_t fileSize = std::min<size_t>(in.pod<uint16_t>(), in.remaining());
    writeBytes(scratch / "product" / "Mailbox" / "0x0005.mbx", in.take(fileSize));
    CmbxHandler h({}, scratch / "product");
    try {
        h.Load(kType, false);
    } catch (const qel::AutomationError& e) {
        QEL_FUZZ_CHECK(e.number() == kErrMbxCorrupt, e.what());
        QEL_FUZZ_CHECK(h.Count() == 0 && h.CustomMessages().Count() == 0, "refused file kept data");
        return 0;
    }
    checkRecords(h);
    checkSaveAndReload(h);
    checkMatches(h, in);
    return 0;
}
