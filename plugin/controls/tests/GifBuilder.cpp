/*
 * Assembles a GIF byte stream for tests from chained calls. Extensions, raw bytes and frames are
 * appended to one shared block list in call order, and bytes() wraps that list in header, global
 * table and trailer. Version and background are read only in bytes(), so they can be set at any
 * point before it. Pixel indexes pass through the LZW packer and then the sub-block splitter.
 */
#include "GifBuilder.h"

#include <stdexcept>

namespace kivtest {
namespace {

// Finds the code for which 2 << code equals the entry count: 2 gives 0, 4 gives 1, 256 gives 7. An
// empty table throws too, so callers test for that first.
uint8_t sizeCode(size_t entries) {
    uint8_t code = 0;
    while ((2u << code) < entries) {
        ++code;
    }
    if ((2u << code) != entries || code > 7) {
        throw std::invalid_argument("colour table size must be a power of two, 2..256");
    }
    return code;
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// 300 bytes become a block of 255, a block of 45 and the closing 0; empty data leaves just the 0.
void subBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& data) {
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                   data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
}

// Codes are packed lowest bit first. With minCodeSize 2, pixels {1, 3} give the 3-bit codes 4, 1,
// 3, 5 and so the bytes 0xCC, 0x0A. Pixels must be below clear, as emit() does not mask them.
std::vector<uint8_t> lzwUncompressed(const std::vector<uint8_t>& pixels, uint8_t minCodeSize) {
    const unsigned clear = 1u << minCodeSize;
    const unsigned width = minCodeSize + 1u;
    // A decoder's first free code is clear + 2, and each literal after the first fills one. For
    // clear = 4, two literals fill code 6; a third would fill 7 and widen the codes.
    const size_t run = clear - 2; // literals between clear codes: the code width never grows
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    unsigned bits = 0;
    auto emit = [&](unsigned code) {
        acc |= code << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % run == 0) {
            emit(clear);
        }
        emit(pixels[i]);
    }
    emit(clear + 1);
    if (bits > 0) {
        out.push_back(static_cast<uint8_t>(acc & 0xFF));
    }
    return out;
}

} // namespace

GifBuilder::GifBuilder(uint16_t width, uint16_t height, std::vector<Rgb> globalTable)
    : width_(width), height_(height), global_(std::move(globalTable)) {}

GifBuilder& GifBuilder::loopExtension() {
    const std::vector<uint8_t> ext = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                      'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    blocks_.insert(blocks_.end(), ext.begin(), ext.end());
    return *this;
}

GifBuilder& GifBuilder::comment(const std::string& text) {
    blocks_.push_back(0x21);
    blocks_.push_back(0xFE);
    subBlocks(blocks_, std::vector<uint8_t>(text.begin(), text.end()));
    return *this;
}

GifBuilder& GifBuilder::raw(std::vector<uint8_t> bytes) {
    blocks_.insert(blocks_.end(), bytes.begin(), bytes.end());
    return *this;
}

GifBuilder& GifBuilder::frame(const GifFrameSpec& f) {
    if (f.withControl) {
        blocks_.insert(blocks_.end(), {0x21, 0xF9, 4});
        blocks_.push_back(static_cast<uint8_t>((f.disposal << 2) | (f.transparent ? 1 : 0)));
        put16(blocks_, f.delay);
        blocks_.push_back(f.transparent.value_or(0));
        blocks_.push_back(0);
    }
    blocks_.push_back(0x2C);
    put16(blocks_, f.left);
    put16(blocks_, f.top);
    put16(blocks_, f.width);
    put16(blocks_, f.height);
    // Interlacing sets only the flag; the pixels are still written in the order given.
    uint8_t packed = f.interlaced ? 0x40 : 0;
    const size_t entries = f.localTable.empty() ? global_.size() : f.localTable.size();
    if (!f.localTable.empty()) {
        packed |= 0x80 | sizeCode(f.localTable.size());
    }
    blocks_.push_back(packed);
    for (const Rgb& c : f.localTable) {
        blocks_.insert(blocks_.end(), c.begin(), c.end());
    }
    // GIF wants at least 2 here, even for a two-colour table.
    uint8_t minCode = 2;
    while ((1u << minCode) < entries) {
        ++minCode;
    }
    blocks_.push_back(minCode);
    subBlocks(blocks_, lzwUncompressed(f.pixels, minCode));
    return *this;
}

std::vector<uint8_t> GifBuilder::bytes() const {
    std::vector<uint8_t> out = {'G', 'I', 'F'};
    for (const char c : version_) // a range insert here trips g++ 12's bounds analysis at -O2
        out.push_back(static_cast<uint8_t>(c));
    put16(out, width_);
    put16(out, height_);
    // The top bit announces a global table: four colours give 0xF1, none gives 0x70.
    out.push_back(global_.empty() ? 0x70 : static_cast<uint8_t>(0xF0 | sizeCode(global_.size())));
    out.push_back(background_);
    out.push_back(0);
    for (const Rgb& c : global_) {
        out.insert(out.end(), c.begin(), c.end());
    }
    out.insert(out.end(), blocks_.begin(), blocks_.end());
    out.push_back(0x3B);
    return out;
}

std::vector<uint8_t> solid(uint16_t width, uint16_t height, uint8_t index) {
    return std::vector<uint8_t>(static_cast<size_t>(width) * height, index);
}

} // namespace kivtest
