#include "SRecord.h"

#include "platform/HexDigit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace gwycom {

namespace {

// Value of one hex digit, -1 for any other character.
int hexValue(char c) {
    return qel::hexDigitValue(c);
}

// Byte at hex-digit position pos (two digits); the caller has checked the digits.
uint8_t hexByte(std::string_view line, size_t pos) {
    return static_cast<uint8_t>(hexValue(line[pos]) * 16 + hexValue(line[pos + 1]));
}

uint32_t hexNumber(std::string_view line, size_t pos, size_t digits) {
    uint32_t v = 0;
    for (size_t i = 0; i < digits; ++i)
        v = v * 16 + static_cast<uint32_t>(hexValue(line[pos + i]));
    return v;
}

// Address digits of the data records S1-S3 and the terminators S9, S8, S7.
size_t addressDigits(char type) {
    switch (type) {
    case '1':
    case '9':
        return 4;
    case '2':
    case '8':
        return 6;
    case '3':
    case '7':
        return 8;
    default:
        return 0;
    }
}

} // namespace

S19Layout s19LayoutFor(uint32_t e) {
    if (e >= 0x10000)
        return {0x7FFFF, 0x6FFFF};
    if (e >= 0x4000)
        return {0x1FFFF, 0x1BFFF};
    return {0x9FFFF, 0x9FFFF};
}

uint32_t s19ScanTop(const std::vector<uint8_t>& image, uint32_t limit) {
    if (image.empty())
        return 0;
    uint64_t a = std::min<uint64_t>(limit, image.size() - 1) + 1;
    while (a > 0 && image[a - 1] == 0xFF)
        --a;
    return static_cast<uint32_t>(a);
}

S19::S19() : image_(ImageSize, 0xFF) {}

bool S19::load(const std::string& path) {
    loadError_.clear();
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        loadError_ = std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    // Read through istream::read, which turns a failing read (a folder opens, but cannot be read)
    // into the bad bit where a stream buffer iterator would throw.
    std::string text;
    char chunk[16 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        loadError_ = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    loadText(text);
    return true;
}

void S19::loadText(std::string_view text) {
    std::fill(image_.begin(), image_.end(), 0xFF);
    programCrc = 0;
    lines_.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines_.emplace_back(line);
        pos = end + 1;
    }
}

bool S19::read(const LogFn& log, const PumpFn& pump) {
    std::fill(image_.begin(), image_.end(), 0xFF);
    executionAddress_ = 0;
    hasTerminator_ = false;
    totalDataSize_ = 0;
    top_ = crcTop_ = 0;
    failedLine_ = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!readLine(lines_[i], log)) {
            failedLine_ = i + 1;
            return false;
        }
        if (pump)
            pump();
    }
    // A file without a terminator has execution address 0, which selects the widest layout.
    const S19Layout layout = s19LayoutFor(executionAddress_);
    top_ = s19ScanTop(image_, layout.topLimit);
    crcTop_ = s19ScanTop(image_, layout.crcTopLimit);
    return true;
}

bool S19::readLine(std::string_view line, const LogFn& log) {
    // Blank lines (a file's last line end, editors' padding) carry nothing.
    if (line.empty())
        return true;
    if (line.size() < 4)
        return false;
    for (size_t i = 1; i < line.size(); ++i)
        if (hexValue(line[i]) < 0)
            return false;
    const uint8_t count = hexByte(line, 2);
    if (count != (line.size() - 4) / 2)
        return false;
    // Byte count, every following byte and the checksum together sum to 0xFF.
    unsigned sum = count;
    for (size_t b = 0; b < count; ++b)
        sum += hexByte(line, 4 + 2 * b);
    if ((sum & 0xFF) != 0xFF)
        return false;

    if (line[0] != 'S' && line[0] != 's')
        return true;
    const char type = line[1];
    const size_t digits = addressDigits(type);
    if (digits == 0)
        return true; // S0, S5 and the others: accepted, not used
    // The record must at least hold its address and checksum.
    if (count < digits / 2 + 1)
        return false;
    const uint32_t address = hexNumber(line, 4, digits);
    if (type >= '7') {
        executionAddress_ = address;
        hasTerminator_ = true;
        return true;
    }
    const size_t dataCount = count - digits / 2 - 1;
    const size_t dataPos = 4 + digits;
    totalDataSize_ += dataCount;
    size_t dropped = 0;
    for (size_t i = 0; i < dataCount; ++i) {
        const uint64_t a = uint64_t{address} + i;
        if (a >= ImageSize) {
            ++dropped;
            continue;
        }
        image_[a] = hexByte(line, dataPos + 2 * i);
    }
    if (dropped && log) {
        char buf[96];
        std::snprintf(buf, sizeof buf,
                      "CONFIG: S-record data beyond 1 MiB dropped: %zu bytes at 0x%X", dropped,
                      static_cast<unsigned>(address));
        log(buf);
    }
    return true;
}

} // namespace gwycom
