#pragma once
// Writes small GIF files whose every header field the test chooses. Image data is stored as an
// uncompressed LZW stream (a clear code before the table would grow), which any decoder reads.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivtest {

using Rgb = std::array<uint8_t, 3>;

// A four-colour table: red, green, blue, white.
inline const std::vector<Rgb> kFour = {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255},
                                       Rgb{255, 255, 255}};

struct GifFrameSpec {
    uint16_t left = 0, top = 0, width = 1, height = 1;
    std::vector<uint8_t> pixels; // colour indexes, row by row (width x height)
    bool withControl = true;     // a graphic control extension before the image
    uint16_t delay = 0;
    uint8_t disposal = 0;
    std::optional<uint8_t> transparent;
    std::vector<Rgb> localTable; // empty: none; else a power of two, 2..256 entries
    bool interlaced = false;
};

class GifBuilder {
public:
    GifBuilder(uint16_t width, uint16_t height, std::vector<Rgb> globalTable = {});
    GifBuilder& signature87() {
        version_ = "87a";
        return *this;
    }
    GifBuilder& background(uint8_t index) {
        background_ = index;
        return *this;
    }
    GifBuilder& loopExtension();
    GifBuilder& comment(const std::string& text);
    GifBuilder& raw(std::vector<uint8_t> bytes); // any bytes at this point of the block list
    GifBuilder& frame(const GifFrameSpec& f);
    std::vector<uint8_t> bytes() const; // with the trailer

private:
    uint16_t width_, height_;
    std::vector<Rgb> global_;
    std::string version_ = "89a";
    uint8_t background_ = 0;
    std::vector<uint8_t> blocks_;
};

// The pixel indexes of a solid rectangle.
std::vector<uint8_t> solid(uint16_t width, uint16_t height, uint8_t index);

} // namespace kivtest
