#pragma once
// The block walker of the animated GIF player: reads the logical screen, the global colour table
// and, per image, the frame table (position, size, tables, graphic control values, byte range),
// and makes each frame's transparent colour unique in its table when asked to. It decodes no
// image data. The file may come from a user-replaceable file, so every read is checked against
// the data: a block that runs past the end stops the walk and keeps the frames found before it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv {

struct GifFrameInfo {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    bool localTableFlag = false, interlaceFlag = false, sortFlag = false;
    uint8_t localTableSize = 0; // size code m: 2^(m+1) entries
    uint8_t lzwMinCodeSize = 0;
    // From the graphic control extension before the image (all 0 / false without one).
    uint16_t delay = 0; // hundredths of a second
    uint8_t transparentIndex = 0;
    uint8_t disposal = 0;
    bool userInputFlag = false, transparentFlag = false;
    // Byte range of the frame in the file: from the first block after the previous image up to
    // and including the image's zero-length terminator.
    uint32_t startPos = 0, endPos = 0;
    uint32_t descriptorPos = 0; // offset of the image descriptor's 0x2C
};

struct GifParse {
    bool signatureOk = false;
    uint16_t screenWidth = 0, screenHeight = 0;
    bool globalTableFlag = false;
    uint8_t colourResolution = 0;
    bool sortFlag = false;
    uint8_t globalTableSize = 0; // size code n
    uint8_t backgroundIndex = 0, aspectRatio = 0;
    std::array<uint8_t, 768> globalTable{};
    uint32_t firstBlock = 13;
    std::vector<GifFrameInfo> frames;
    // True when a block ran past the end of the data (the walk stopped there).
    bool truncated = false;
};

// The most frames one file may hold; the rest of a larger file is ignored.
constexpr std::size_t kMaxGifFrames = 4096;

// Walks the whole file. With changeTransparentColor, a frame's transparent entry whose colour also
// stands at another entry of its table gets a new colour, written into the returned tables and
// into bytes, so that the frame files carry it.
GifParse ParseGif(std::vector<uint8_t>& bytes, bool changeTransparentColor);

// Number of entries of a colour table with size code s.
constexpr int gifTableEntries(uint8_t sizeCode) {
    return 2 << (sizeCode & 7);
}

// The one-image GIF file of frame k: the bytes before frame 0, frame k's bytes, then 0x3B.
std::vector<uint8_t> gifFrameFile(const std::vector<uint8_t>& bytes, const GifParse& gif,
                                  std::size_t k);

// The colour (R + 256 G + 65536 B) at frame k's transparent index in the table it uses, read
// from the bytes for a local table. -1 when that entry lies outside the table or the data.
int32_t gifKeyColour(const std::vector<uint8_t>& bytes, const GifParse& gif, std::size_t k);

} // namespace kiv
