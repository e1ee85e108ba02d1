#include "plugin/document/IPluginFront.h"

#include <array>
#include <cctype>
#include <fstream>

namespace kiv {

namespace {

// Two characters as a hexadecimal number; 0 when they are none.
int32_t hexPair(char high, char low) {
    const auto digit = [](char c) -> int {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            return c - '0';
        }
        const int lower = std::tolower(static_cast<unsigned char>(c));
        return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
    };
    const int h = digit(high);
    const int l = digit(low);
    return h < 0 || l < 0 ? 0 : h * 16 + l;
}

} // namespace

void IPluginFront::ReadFirmwareFileVersion(const std::string& path, int32_t& major,
                                           int32_t& minor) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return;
    }
    std::array<char, 8> head{};
    in.read(head.data(), head.size());
    if (in.gcount() < static_cast<std::streamsize>(head.size())) {
        major = 0;
        minor = 0;
        return;
    }
    major = hexPair(head[4], head[5]);
    minor = hexPair(head[6], head[7]);
}

} // namespace kiv
