// Language files: any bytes give texts or a clean error; files written from a list of entries
// give back, for each key, the text of the first line that has it.
#include "language/LngReader.h"
#include "platform/AutomationError.h"
#include "testing/fuzz/FuzzCheck.h"

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using qel::LngReader;
using qel::fuzz::Input;

namespace {

// Set once by LLVMFuzzerInitialize before the first input. The process id in its name keeps
// parallel fuzzing processes from overwriting each other's fuzz.lng.
fs::path scratch;

std::string writeFile(std::string_view bytes) {
    const fs::path p = scratch / "fuzz.lng";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and a
    // reader opening the returned path sees the complete bytes. trunc drops what a longer previous
    // input left behind.
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

// Just these two numbers count as a clean refusal. Another number fails the run, and an exception
// of another type is not caught at all.
void checkError(const qel::AutomationError& e) {
    const int32_t n = e.number();
    QEL_FUZZ_CHECK(n == qel::rterr::SubscriptOutOfRange || n == qel::rterr::Overflow, e.what());
}

void rawFile(std::string_view bytes) {
    LngReader r;
    r.Path = writeFile(bytes);
    try {
        r.Parse(QStringLiteral("QELConfig"));
    } catch (const qel::AutomationError& e) {
        checkError(e);
        return;
    }
    QEL_FUZZ_CHECK(r.FontFactor > 0, std::to_string(r.FontFactor));
    QEL_FUZZ_CHECK(r.LCIDCount >= 0 && r.LCIDCount <= 32767, std::to_string(r.LCIDCount));
    QEL_FUZZ_CHECK(r.LCID(0) == 0 && r.LCID(r.LCIDCount + 1) == 0, "LCID outside the list");
    // The texts are arbitrary here, so the results are dropped: after a successful Parse a lookup
    // must merely return, for absent and negative numbers too.
    for (int32_t id : {0, 1, 1000, 1058, 1130, 32767, -1})
        (void)r.ResStr(id);
    QEL_FUZZ_CHECK(r.lastLine() >= 1, "no line");
}

// Entries "<number>=<text>" in printable ASCII, some keys repeated, in 8-bit or UTF-16 form.
void writtenFile(Input& in) {
    const bool utf16 = in.byte() & 1;
    std::map<int32_t, std::string> first;
    std::vector<int32_t> lcids;
    std::string text = "AppID=QELConfig\r\nCaption=Fuzz\r\n";
    // Gives 1 to 6, because Parse refuses a list of 0 locales.
    const int count = in.byte() % 6 + 1;
    text += "LCIDs=" + std::to_string(count) + "\r\n";
    for (int i = 1; i <= count; ++i) {
        const int32_t lcid = static_cast<int32_t>(in.pod<uint16_t>());
        lcids.push_back(lcid);
        // Every other one in the hex form "&x...".
        char hex[16];
        // With i = 2 and the value 1033 the line becomes LCID2=&x409.
        std::snprintf(hex, sizeof hex, "&x%X", static_cast<unsigned>(lcid));
        text += "LCID" + std::to_string(i) + "=" + (i % 2 ? std::to_string(lcid) : hex) + "\r\n";
    }
    while (in.remaining() > 2) {
        // Just 32 keys, 1000 to 1031, so repeats are likely. The checking loop at the end walks
        // the same range.
        const int32_t key = in.byte() % 32 + 1000;
        std::string value;
        // Maps each byte into 0x20 to 0x7E, so no CR, LF or zero byte can split a line: 0x0D (13)
        // becomes 0x2D, a hyphen.
        for (char c : in.shortText(40))
            value += static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F);
        // emplace leaves a key that is already present alone, which mirrors the rule that the
        // first line wins.
        first.emplace(key, value);
        text += std::to_string(key) + "=" + value + "\r\n";
    }
    std::string bytes = text;
    if (utf16) {
        bytes = "\xFF\xFE";
        for (char c : text) {
            bytes += c;
            bytes += '\0';
        }
    }
    LngReader r;
    r.Path = writeFile(bytes);
    // Nothing is caught here: the file is well formed, so an error is a failure.
    r.Parse(QStringLiteral("QELConfig"));
    QEL_FUZZ_CHECK(r.Caption == QStringLiteral("Fuzz") && r.LCIDCount == count, text);
    for (int i = 1; i <= count; ++i)
        QEL_FUZZ_CHECK(r.LCID(i) == lcids[static_cast<size_t>(i - 1)], text);
    for (int32_t key = 1000; key < 1032; ++key) {
        const auto it = first.find(key);
        const QString got = r.ResStr(key);
        QEL_FUZZ_CHECK(got == QString::fromLatin1(it == first.end() ? "" : it->second.c_str()),
                       std::to_string(key) + ": " + got.toStdString());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = fs::temp_directory_path() / ("qel-lng-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::atexit([] { fs::remove_all(scratch); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    if (in.byte() & 1)
        writtenFile(in);
    else
        rawFile(in.rest());
    return 0;
}
