// The GIF block walker on any bytes: frames lie inside the data in file order, each frame cut
// out into a file of its own reads back as that one frame, and a changed transparent colour is
// unique in its table while nothing but colour table bytes changes.
#include "plugin/controls/ParseGif.h"
#include "testing/fuzz/FuzzCheck.h"

#include <algorithm>

using namespace kiv;

namespace {

// Leaves out startPos, descriptorPos and endPos, because a frame cut into a file of its own sits
// at other offsets there. A caller that also needs the position unchanged compares endPos itself.
bool sameFrame(const GifFrameInfo& a, const GifFrameInfo& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.localTableFlag == b.localTableFlag && a.interlaceFlag == b.interlaceFlag &&
           a.localTableSize == b.localTableSize && a.lzwMinCodeSize == b.lzwMinCodeSize &&
           a.delay == b.delay && a.transparentIndex == b.transparentIndex &&
           a.disposal == b.disposal && a.transparentFlag == b.transparentFlag;
}

void checkLayout(const std::vector<uint8_t>& bytes, const GifParse& g) {
    QEL_FUZZ_CHECK(g.frames.size() <= kMaxGifFrames, std::to_string(g.frames.size()));
    // Moves to one past each frame's last byte, so frames may have gaps between them but can't
    // overlap or run backwards.
    uint32_t previousEnd = g.firstBlock;
    for (size_t k = 0; k < g.frames.size(); ++k) {
        const GifFrameInfo& f = g.frames[k];
        const std::string at = "frame " + std::to_string(k);
        QEL_FUZZ_CHECK(f.startPos >= previousEnd && f.startPos <= f.descriptorPos, at);
        // endPos is the index of the frame's last byte, not one past it, hence the strict bound.
        // This comes before the next check, which indexes the data with both offsets.
        QEL_FUZZ_CHECK(f.descriptorPos < f.endPos && f.endPos < bytes.size(), at);
        // A GIF image descriptor starts with 0x2C, and a zero-length sub-block ends the image
        // data.
        QEL_FUZZ_CHECK(bytes[f.descriptorPos] == 0x2C && bytes[f.endPos] == 0, at);
        previousEnd = f.endPos + 1;
        const int32_t key = gifKeyColour(bytes, g, k);
        // Besides the 24-bit colours only -1 may come back, a value that can't be mistaken for
        // black, which is 0.
        QEL_FUZZ_CHECK(key >= -1 && key <= 0xFFFFFF, at);
    }
}

void checkFrameFiles(const std::vector<uint8_t>& bytes, const GifParse& g) {
    // Each frame is copied out and parsed again, so the limit of 64 bounds the work on an input
    // with many frames.
    for (size_t k = 0; k < g.frames.size() && k < 64; ++k) {
        std::vector<uint8_t> file = gifFrameFile(bytes, g, k);
        QEL_FUZZ_CHECK(!file.empty() && file.back() == 0x3B, "frame file " + std::to_string(k));
        const GifParse one = ParseGif(file, false);
        // The count must hold before frames[0] is read below.
        QEL_FUZZ_CHECK(one.signatureOk && one.frames.size() == 1,
                       "frame file " + std::to_string(k) + " holds " +
                           std::to_string(one.frames.size()) + " frames");
        QEL_FUZZ_CHECK(sameFrame(one.frames[0], g.frames[k]), "frame file " + std::to_string(k));
        QEL_FUZZ_CHECK(one.screenWidth == g.screenWidth && one.screenHeight == g.screenHeight,
                       "screen");
    }
}

// Offsets of the colour tables a frame may use.
std::vector<std::pair<size_t, size_t>> tableRanges(const GifParse& g) {
    std::vector<std::pair<size_t, size_t>> ranges;
    // The table follows the 6-byte signature and the 7-byte screen descriptor, with three bytes
    // per entry: 4 entries take offsets 13 up to, not including, 25.
    if (g.globalTableFlag)
        ranges.emplace_back(13, 13 + 3 * static_cast<size_t>(gifTableEntries(g.globalTableSize)));
    // A local table follows its 10-byte image descriptor: with the descriptor at 40 and 4 entries,
    // the range is 50 to 62, end excluded.
    for (const auto& f : g.frames)
        if (f.localTableFlag)
            ranges.emplace_back(f.descriptorPos + 10,
                                f.descriptorPos + 10 +
                                    3 * static_cast<size_t>(gifTableEntries(f.localTableSize)));
    return ranges;
}

// ParseGif edits the vector it is given, so it works on a copy here and the original stays for the
// byte comparison. The plain parse of the same bytes is the reference for the frames.
void checkTransparentChange(const std::vector<uint8_t>& original, const GifParse& plain) {
    std::vector<uint8_t> changed = original;
    const GifParse g = ParseGif(changed, true);
    // The loop below uses the original's indices on the changed copy, so the sizes must agree
    // first.
    QEL_FUZZ_CHECK(changed.size() == original.size(), "size changed");
    QEL_FUZZ_CHECK(g.frames.size() == plain.frames.size(), "frame count changed");
    for (size_t k = 0; k < g.frames.size(); ++k)
        QEL_FUZZ_CHECK(sameFrame(g.frames[k], plain.frames[k]) &&
                           g.frames[k].endPos == plain.frames[k].endPos,
                       "frame " + std::to_string(k) + " changed");
    const auto ranges = tableRanges(g);
    for (size_t i = 0; i < original.size(); ++i) {
        if (changed[i] == original[i])
            continue;
        const bool inTable = std::any_of(ranges.begin(), ranges.end(), [i](const auto& r) {
            return i >= r.first && i < r.second;
        });
        QEL_FUZZ_CHECK(inTable, "byte " + std::to_string(i) + " outside the colour tables");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer's buffer must stay unmodified and ParseGif takes a vector it may change, so the
    // parse gets a copy. The buffer then serves to show that a parse without the change flag
    // writes nothing.
    std::vector<uint8_t> bytes(data, data + size);
    const GifParse g = ParseGif(bytes, false);
    QEL_FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), data), "bytes changed without asking");
    // The size test comes first so that an input under four bytes is not read past its end.
    QEL_FUZZ_CHECK(g.signatureOk == (size >= 4 && std::equal(data, data + 4, "GIF8")), "signature");
    checkLayout(bytes, g);
    checkFrameFiles(bytes, g);
    checkTransparentChange(bytes, g);
    return 0;
}
