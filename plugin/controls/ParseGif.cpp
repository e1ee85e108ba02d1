/*
 * Walks a GIF's blocks once, from the 13-byte header to the trailer, and builds a frame table
 * without decoding pixels. Graphic control values gather in a pending frame record that the next
 * image descriptor completes, so blocks must be taken in file order. Recolouring during the walk
 * changes the caller's bytes as well as the parsed global table. The functions that cut out a
 * frame or read its key colour therefore need those same bytes together with the parse result made
 * from them.
 */
#include "plugin/controls/ParseGif.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kiv {
namespace {

uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

int32_t colourAt(const uint8_t* table, int index) {
    return table[3 * index] + 256 * table[3 * index + 1] + 65536 * table[3 * index + 2];
}

// Skips a chain of data sub-blocks starting at pos. Returns the offset of the zero-length
// terminator, or nullopt-like SIZE_MAX when the chain runs past the end.
size_t skipSubBlocks(const std::vector<uint8_t>& b, size_t pos) {
    while (pos < b.size()) {
        if (b[pos] == 0) {
            return pos;
        }
        // The length byte does not count itself: at offset 10 with length 3, the next one is at
        // 14.
        pos += static_cast<size_t>(b[pos]) + 1;
    }
    return SIZE_MAX;
}

class TransparentChanger {
public:
    // Gives the transparent entry a colour of its own when its colour also stands elsewhere.
    // table points at the control's copy, fileTable at the same table inside the file bytes.
    void apply(uint8_t* table, uint8_t* fileTable, int entries, int index) {
        if (index >= entries) {
            return;
        }
        const int32_t key = colourAt(table, index);
        bool shared = false;
        for (int i = 0; i < entries && !shared; ++i) {
            shared = i != index && colourAt(table, i) == key;
        }
        if (!shared) {
            return;
        }
        // Finds the two largest colour values and takes half of the second. Entries 0, 100, 100,
        // 300 give largest 300 and second 100, so the new colour is 50, stored as the bytes 50, 0,
        // 0.
        int32_t largest = 0;
        for (int i = 0; i < entries; ++i) {
            const int32_t x = colourAt(table, i);
            if (x > largest) {
                second_ = largest;
                largest = x;
            } else if (x > second_) {
                second_ = x;
            }
        }
        // Halves go to the even number, as the default rounding mode does.
        const auto c = static_cast<int32_t>(std::nearbyint(second_ / 2.0));
        const uint8_t rgb[3] = {static_cast<uint8_t>(c % 256),
                                static_cast<uint8_t>((c / 256) % 256),
                                static_cast<uint8_t>((c / 65536) % 256)};
        std::memcpy(table + 3 * index, rgb, 3);
        std::memcpy(fileTable + 3 * index, rgb, 3);
    }

private:
    // The first non-black entry resets it to 0, so only a table that is black throughout still
    // uses the value left by an earlier frame.
    int32_t second_ = 0; // carried from one frame to the next within a parse
};

} // namespace

GifParse ParseGif(std::vector<uint8_t>& b, bool changeTransparentColor) {
    GifParse g;
    if (b.size() < 4 || std::memcmp(b.data(), "GIF8", 4) != 0) {
        return g;
    }
    g.signatureOk = true;
    if (b.size() < 13) {
        g.truncated = true;
        return g;
    }
    g.screenWidth = le16(b, 6);
    g.screenHeight = le16(b, 8);
    const uint8_t packed = b[10];
    g.globalTableFlag = packed & 0x80;
    g.colourResolution = (packed >> 4) & 7;
    g.sortFlag = packed & 0x08;
    g.globalTableSize = packed & 7;
    g.backgroundIndex = b[11];
    g.aspectRatio = b[12];
    size_t o = 13;
    if (g.globalTableFlag) {
        const size_t len = 3 * static_cast<size_t>(gifTableEntries(g.globalTableSize));
        if (13 + len > b.size()) {
            g.truncated = true;
            return g;
        }
        // Size code 7 gives 256 entries or 768 bytes, exactly the array's capacity; the code has
        // three bits, so no larger copy can occur.
        std::memcpy(g.globalTable.data(), b.data() + 13, len);
        o = 13 + len;
    }
    g.firstBlock = static_cast<uint32_t>(o);

    TransparentChanger changer;
    // Scratch copy of the local table; a changed entry outlives the walk only in b, where
    // gifKeyColour reads it.
    std::array<uint8_t, 768> localTable{};
    GifFrameInfo f;
    f.startPos = static_cast<uint32_t>(o);
    const size_t last = b.size() - 1;
    // The walk ends on a trailer byte or at the last byte of the data.
    auto atEnd = [&](size_t pos) { return pos >= last || b[pos] == 0x3B; };
    if (o >= b.size()) {
        g.truncated = true;
        return g;
    }
    while (!atEnd(o)) {
        if (b[o] == 0x2C) {
            // Needs the ten descriptor bytes and one more: the first of the local table, or the
            // code size.
            if (o + 10 > last) {
                g.truncated = true;
                break;
            }
            f.descriptorPos = static_cast<uint32_t>(o);
            f.left = le16(b, o + 1);
            f.top = le16(b, o + 3);
            f.width = le16(b, o + 5);
            f.height = le16(b, o + 7);
            const uint8_t ip = b[o + 9];
            f.localTableFlag = ip & 0x80;
            f.interlaceFlag = ip & 0x40;
            f.sortFlag = ip & 0x20;
            f.localTableSize = ip & 7;
            size_t p = o + 10;
            if (f.localTableFlag) {
                const size_t len = 3 * static_cast<size_t>(gifTableEntries(f.localTableSize));
                // Equality fails too, because the code size byte must still follow the table.
                if (p + len >= b.size()) {
                    g.truncated = true;
                    break;
                }
                std::memcpy(localTable.data(), b.data() + p, len);
                p += len;
            }
            f.lzwMinCodeSize = b[p];
            const size_t e = skipSubBlocks(b, p + 1);
            if (e == SIZE_MAX) {
                g.truncated = true;
                break;
            }
            f.endPos = static_cast<uint32_t>(e);
            // Runs only once the image's data chain is known to be complete, so a cut-off frame
            // leaves the bytes as they were. A changed global entry also applies to the other
            // frames that use that table.
            if (changeTransparentColor && f.transparentFlag) {
                if (f.localTableFlag) {
                    changer.apply(localTable.data(), b.data() + o + 10,
                                  gifTableEntries(f.localTableSize), f.transparentIndex);
                } else if (g.globalTableFlag) {
                    changer.apply(g.globalTable.data(), b.data() + 13,
                                  gifTableEntries(g.globalTableSize), f.transparentIndex);
                }
            }
            g.frames.push_back(f);
            // A fresh record keeps one image's control values from carrying over to the next.
            f = GifFrameInfo{};
            f.startPos = static_cast<uint32_t>(e + 1);
            o = e + 1;
            if (g.frames.size() >= kMaxGifFrames || o > last) {
                break;
            }
            continue;
        }
        if (b[o] == 0x21) {
            const uint8_t label = b[o + 1]; // o < last here
            if (label == 0xF9) {
                if (o + 6 > last) {
                    g.truncated = true;
                    break;
                }
                // For example, 0x09 gives disposal 2 with the transparent flag set and no user
                // input.
                const uint8_t gp = b[o + 3];
                f.disposal = (gp >> 2) & 7;
                f.userInputFlag = gp & 0x02;
                f.transparentFlag = gp & 0x01;
                f.delay = le16(b, o + 4);
                f.transparentIndex = b[o + 6];
                o += 8;
            } else if (label == 0xFF || label == 0xFE || label == 0x01) {
                // The fixed header of an application or plain text block has its own length byte,
                // so it is skipped like any other sub-block.
                const size_t e = skipSubBlocks(b, o + 2);
                if (e == SIZE_MAX) {
                    g.truncated = true;
                    break;
                }
                o = e + 1;
            } else {
                // An unknown label is not skipped as a block; the walk goes on byte by byte until
                // it meets a known introducer.
                o += 1;
            }
            continue;
        }
        o += 1;
    }
    return g;
}

std::vector<uint8_t> gifFrameFile(const std::vector<uint8_t>& bytes, const GifParse& gif,
                                  size_t k) {
    std::vector<uint8_t> out;
    if (gif.frames.empty() || k >= gif.frames.size()) {
        return out;
    }
    // Frame 0 starts at the first block, so this prefix is just the header and the global table;
    // extensions ahead of the first image go into frame 0's file only. The clamps cover bytes
    // shorter than the data that was parsed.
    const size_t s0 = std::min<size_t>(gif.frames[0].startPos, bytes.size());
    const GifFrameInfo& f = gif.frames[k];
    const size_t from = std::min<size_t>(f.startPos, bytes.size());
    const size_t to = std::min<size_t>(static_cast<size_t>(f.endPos) + 1, bytes.size());
    out.reserve(s0 + (to > from ? to - from : 0) + 1);
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(s0));
    if (to > from) {
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from),
                   bytes.begin() + static_cast<std::ptrdiff_t>(to));
    }
    out.push_back(0x3B);
    return out;
}

int32_t gifKeyColour(const std::vector<uint8_t>& bytes, const GifParse& gif, size_t k) {
    if (k >= gif.frames.size()) {
        return -1;
    }
    const GifFrameInfo& f = gif.frames[k];
    if (f.localTableFlag) {
        if (f.transparentIndex >= gifTableEntries(f.localTableSize)) {
            return -1;
        }
        // The local table starts 10 bytes after the descriptor's start: descriptor 100 and index 5
        // give bytes 125 to 127.
        const size_t at = static_cast<size_t>(f.descriptorPos) + 10 + 3u * f.transparentIndex;
        if (at + 2 >= bytes.size()) {
            return -1;
        }
        return colourAt(bytes.data() + at, 0);
    }
    if (!gif.globalTableFlag || f.transparentIndex >= gifTableEntries(gif.globalTableSize)) {
        return -1;
    }
    return colourAt(gif.globalTable.data(), f.transparentIndex);
}

} // namespace kiv
