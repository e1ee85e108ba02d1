#pragma once
// Firmware files in S-record text form, turned into a 1 MiB memory image.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gwycom {

// Address limits for the top scans, chosen by the execution address of the file.
struct S19Layout {
    uint32_t topLimit;
    uint32_t crcTopLimit;
};
S19Layout s19LayoutFor(uint32_t executionAddress);

// Reader `S19`: one per firmware download.
class S19 {
public:
    static constexpr uint32_t ImageSize = 0x100000;

    using LogFn = std::function<void(const std::string&)>;
    using PumpFn = std::function<void()>;

    S19();

    // "Make": a fresh 0xFF image and the file's lines. False when the file cannot be opened or
    // read; loadError() then gives the system's reason.
    bool load(const std::string& path);
    const std::string& loadError() const { return loadError_; }
    // The same from text already in memory (lines end in LF or CR LF).
    void loadText(std::string_view text);

    // Parses every line. False at the first line that fails the line checks; the image then
    // holds what the earlier lines set. `log` gets a line for data dropped beyond the image,
    // `pump` runs between lines so the caller's windows and timers stay alive.
    bool read(const LogFn& log = {}, const PumpFn& pump = {});

    const std::vector<uint8_t>& image() const { return image_; }
    uint32_t executionAddress() const { return executionAddress_; }
    bool hasTerminator() const { return hasTerminator_; }
    uint64_t totalDataSize() const { return totalDataSize_; }
    uint32_t top() const { return top_; }
    uint32_t crcTop() const { return crcTop_; }
    // 1-based number of the line that refused the file (0 when none did).
    size_t failedLine() const { return failedLine_; }
    const std::vector<std::string>& lines() const { return lines_; }

    uint16_t programCrc = 0;

private:
    bool readLine(std::string_view line, const LogFn& log);

    std::vector<uint8_t> image_;
    std::vector<std::string> lines_;
    std::string loadError_;
    uint32_t executionAddress_ = 0;
    bool hasTerminator_ = false;
    uint64_t totalDataSize_ = 0;
    uint32_t top_ = 0;
    uint32_t crcTop_ = 0;
    size_t failedLine_ = 0;
};

// One past the highest address at or below `limit` whose byte is not 0xFF; 0 when there is none.
uint32_t s19ScanTop(const std::vector<uint8_t>& image, uint32_t limit);

} // namespace gwycom
