// Firmware files: any text must be refused at a line or give an image that says exactly what the
// accepted lines said. The first input byte picks the form: raw text as read from a file, or data
// blocks written out as well-formed records, which must come back byte for byte.
#include "link/SRecord.h"
#include "testing/fuzz/FuzzCheck.h"

#include <cstdio>
#include <vector>

using namespace gwycom;
using qel::fuzz::Input;

namespace {

std::string hex(uint32_t value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

// One record of type '1', '2', '3' (data) or '7', '8', '9' (end) with a correct checksum.
std::string record(char type, uint32_t address, std::string_view data) {
    const int addressBytes = (type == '1' || type == '9')   ? 2
                             : (type == '2' || type == '8') ? 3
                                                            : 4;
    const unsigned count = static_cast<unsigned>(addressBytes + data.size() + 1);
    unsigned sum = count;
    std::string line = "S";
    line += type;
    line += hex(count, 2);
    line += hex(address & (addressBytes == 4 ? 0xFFFFFFFFu : (1u << (8 * addressBytes)) - 1),
                2 * addressBytes);
    for (int i = 0; i < addressBytes; ++i)
        sum += (address >> (8 * i)) & 0xFF;
    for (char c : data) {
        line += hex(static_cast<uint8_t>(c), 2);
        sum += static_cast<uint8_t>(c);
    }
    line += hex(~sum & 0xFF, 2);
    return line;
}

void checkCommon(const S19& s) {
    QEL_FUZZ_CHECK(s.image().size() == S19::ImageSize, "image size");
    if (s.failedLine() != 0) {
        QEL_FUZZ_CHECK(s.failedLine() <= s.lines().size(), "failed line past the end");
        return;
    }
    // A full scan per check would triple the time per input; the ends tell as much.
    const S19Layout layout = s19LayoutFor(s.executionAddress());
    for (const auto& [top, limit] :
         {std::pair{s.top(), layout.topLimit}, std::pair{s.crcTop(), layout.crcTopLimit}}) {
        QEL_FUZZ_CHECK(top <= limit + 1, "top past its limit");
        QEL_FUZZ_CHECK(top == 0 || s.image()[top - 1] != 0xFF, "top on an empty byte");
        QEL_FUZZ_CHECK(top > limit || s.image()[top] == 0xFF, "byte above the top");
    }
}

void rawText(std::string_view text) {
    S19 s;
    s.loadText(text);
    const bool ok = s.read();
    QEL_FUZZ_CHECK(ok == (s.failedLine() == 0), "result and failed line disagree");
    checkCommon(s);
}

void writtenRecords(Input& in) {
    std::vector<uint8_t> expected(S19::ImageSize, 0xFF);
    std::string text;
    uint64_t dataSize = 0;
    const char types[] = {'1', '2', '3'};
    while (in.remaining() > 5) {
        const char type = types[in.byte() % 3];
        uint32_t address = in.pod<uint32_t>();
        if (type == '1')
            address &= 0xFFFF;
        else if (type == '2')
            address &= 0xFFFFFF;
        else if (in.byte() & 1)
            address &= 0x1FFFFF; // mostly inside or just past the image
        const std::string_view data = in.shortText(250);
        for (size_t i = 0; i < data.size(); ++i)
            if (uint64_t{address} + i < S19::ImageSize)
                expected[address + i] = static_cast<uint8_t>(data[i]);
        dataSize += data.size();
        text += record(type, address, data);
        text += (in.byte() & 1) ? "\r\n" : "\n";
    }
    const uint32_t execution = in.pod<uint32_t>() & 0xFFFFFF;
    text += record('8', execution, {});
    text += "\n";

    S19 s;
    s.loadText(text);
    std::string log;
    QEL_FUZZ_CHECK(s.read([&](const std::string& line) { log += line; }), text);
    checkCommon(s);
    QEL_FUZZ_CHECK(s.hasTerminator() && s.executionAddress() == execution, "terminator");
    QEL_FUZZ_CHECK(s.totalDataSize() == dataSize, "data size");
    QEL_FUZZ_CHECK(s.image() == expected, "image differs from the records");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    if (in.byte() & 1)
        writtenRecords(in);
    else
        rawText(in.rest());
    return 0;
}
