#pragma once
// The configuration image `CONFIG`: 16368 bytes of big-endian 16-bit words at byte offsets, its
// ".cfg" file, and its transfer to and from the gateway in 65 packets.
#include "ProgressWindow.h"

#include <array>
#include <cstdint>
#include <string>

namespace gwycom {

class GwyCom;

class ConfigImage {
public:
    static constexpr size_t Size = 16368;
    static constexpr int Packets = 65;
    static constexpr size_t PacketSize = 255;
    static constexpr size_t LastPacketSize = Size - 64 * PacketSize; // 48
    // The size of packet `k` (0-based): all full but the last.
    static constexpr size_t packetSize(int k) {
        return k == Packets - 1 ? LastPacketSize : PacketSize;
    }

    std::array<uint8_t, Size> image{};
    ProgressWindow progress;

    // The whole file must be exactly Size bytes. Shows "Configuration file corrupt" otherwise.
    bool readFile(const std::string& path);
    // Writes a temporary file beside `path` and renames it over, so a failed save leaves the old
    // file as it was. Shows "Save failed" on failure.
    bool writeFile(const std::string& path) const;
};

// The transfers, run on a request thread; each returns the final status and leaves the
// configuration-valid flag as the transfer ended (upload) or unchanged (download).
int16_t uploadImage(GwyCom& link, ConfigImage& config);
// Also the image step of download-all: a progress window that is already open stays as it is.
int16_t downloadImage(GwyCom& link, ConfigImage& config);

} // namespace gwycom
