#pragma once
// Builds S-record text for the tests: records with correct checksums, and whole firmware files
// from a sparse memory map.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fwtest {

// One record: type '0'-'9', address of the type's width, data; the byte count and checksum are
// computed.
inline std::string record(char type, uint32_t address, const std::vector<uint8_t>& data = {}) {
    int addrBytes = 2;
    if (type == '2' || type == '8')
        addrBytes = 3;
    if (type == '3' || type == '7')
        addrBytes = 4;
    std::vector<uint8_t> bytes;
    bytes.push_back(static_cast<uint8_t>(addrBytes + data.size() + 1));
    for (int i = addrBytes - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    bytes.push_back(static_cast<uint8_t>(~sum));
    std::string s = "S";
    s += type;
    char hex[3];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        s += hex;
    }
    return s;
}

// A firmware file: the memory map written as data records of up to 32 bytes (of `dataType`,
// '1', '2' or '3'), ended by a terminator (`endType` '7', '8' or '9', none when 0).
inline std::string firmwareText(const std::map<uint32_t, std::vector<uint8_t>>& chunks,
                                char dataType, char endType, uint32_t execution,
                                const std::string& eol = "\n") {
    std::string text = record('0', 0, {'f', 'w'}) + eol;
    for (const auto& [address, bytes] : chunks)
        for (size_t i = 0; i < bytes.size(); i += 32) {
            const size_t n = std::min<size_t>(32, bytes.size() - i);
            std::vector<uint8_t> part(bytes.begin() + i, bytes.begin() + i + n);
            text += record(dataType, address + static_cast<uint32_t>(i), part) + eol;
        }
    if (endType)
        text += record(endType, execution) + eol;
    return text;
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Deterministic bytes with no 0xFF among them, so every block holding them counts as non-empty.
inline std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 7 + seed) % 251);
    return v;
}

} // namespace fwtest
