#pragma once
// The configuration image `CONFIG`: 16368 bytes of big-endian 16-bit words at byte offsets, its
// ".cfg" file, and its transfer to and from the gateway in 65 packets.
#include "ProgressWindow.h"

#include <array>
#include <cstdint>
#include <mutex>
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

    using Image = std::array<uint8_t, Size>;

    // Read by downloads and the file functions, written by the file functions and publish():
    // the client touches it only between requests, except through word() during a blocking wait.
    Image image{};
    ProgressWindow progress;

    // The big-endian word at `offset` (0 to Size - 2), read under the image lock.
    uint16_t word(size_t offset) const;
    void setWord(size_t offset, uint16_t value);
    // Replaces the whole image under its lock (the end of an upload), so a word read meanwhile
    // comes from the old or the new image, never from a mix.
    void publish(const Image& received);

    // The whole file must be exactly Size bytes; it shows no message. A file that cannot be
    // opened or read leaves the system's reason in errno.
    enum class ReadResult { Read, NoImage, Unreadable };
    ReadResult readFile(const std::string& path);
    // Writes a temporary file beside `path` and renames it over, so a failed save leaves the old
    // file as it was. Shows "Save failed" on failure, with the file and the system's reason.
    bool writeFile(const std::string& path) const;

private:
    mutable std::mutex imageLock_;
};

// The transfers, run on a request thread; each returns the final status and leaves the
// configuration-valid flag as the transfer ended (upload) or unchanged (download). An upload
// collects the packets apart and replaces the image only once all 65 have come.
int16_t uploadImage(GwyCom& link, ConfigImage& config);
// Also the image step of download-all: a progress window that is already open stays as it is.
int16_t downloadImage(GwyCom& link, ConfigImage& config);

} // namespace gwycom
