#include <gtest/gtest.h>

#include <algorithm>

#include "GifBuilder.h"
#include "plugin/controls/ParseGif.h"

using namespace kiv;
using namespace kivtest;

namespace {

bool contains(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// Two frames with extensions around them: the fixture for the walk and for cut files.
std::vector<uint8_t> twoFrameGif() {
    GifFrameSpec a;
    a.width = 4;
    a.height = 2;
    a.pixels = solid(4, 2, 0);
    a.delay = 7;
    a.disposal = 1;
    GifFrameSpec b;
    b.left = 1;
    b.top = 1;
    b.width = 2;
    b.height = 1;
    b.pixels = {1, 3};
    b.delay = 600;
    b.disposal = 2;
    b.transparent = 3;
    b.localTable = {Rgb{9, 9, 9}, Rgb{8, 8, 8}, Rgb{7, 7, 7}, Rgb{6, 6, 6}};
    return GifBuilder(4, 2, kFour).loopExtension().frame(a).comment("between").frame(b).bytes();
}

} // namespace

TEST(ParseGif, WalksFramesAndKeepsTheirValues) {
    auto bytes = twoFrameGif();
    const GifParse g = ParseGif(bytes, true);
    ASSERT_TRUE(g.signatureOk);
    EXPECT_FALSE(g.truncated);
    EXPECT_EQ(g.screenWidth, 4);
    EXPECT_EQ(g.screenHeight, 2);
    EXPECT_TRUE(g.globalTableFlag);
    EXPECT_EQ(g.globalTableSize, 1);
    EXPECT_EQ(g.firstBlock, 13u + 12u);
    ASSERT_EQ(g.frames.size(), 2u);
    const GifFrameInfo& a = g.frames[0];
    EXPECT_EQ(a.startPos, g.firstBlock);
    EXPECT_EQ(a.delay, 7);
    EXPECT_EQ(a.disposal, 1);
    EXPECT_FALSE(a.transparentFlag);
    EXPECT_EQ(bytes[a.endPos], 0);
    const GifFrameInfo& b = g.frames[1];
    EXPECT_EQ(b.startPos, a.endPos + 1);
    EXPECT_EQ(b.left, 1);
    EXPECT_EQ(b.top, 1);
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.delay, 600);
    EXPECT_EQ(b.disposal, 2);
    EXPECT_TRUE(b.transparentFlag);
    EXPECT_EQ(b.transparentIndex, 3);
    EXPECT_TRUE(b.localTableFlag);
    EXPECT_EQ(b.localTableSize, 1);
    EXPECT_EQ(bytes[b.descriptorPos], 0x2C);
    EXPECT_EQ(bytes[b.endPos + 1], 0x3B);
    // The key colour of a frame with a local table comes from that table.
    EXPECT_EQ(gifKeyColour(bytes, g, 1), 6 + 256 * 6 + 65536 * 6);
}

TEST(ParseGif, FrameFilesCarryTheExtensionsBeforeTheirImage) {
    auto bytes = twoFrameGif();
    const GifParse g = ParseGif(bytes, true);
    ASSERT_EQ(g.frames.size(), 2u);
    const std::vector<uint8_t> loop = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E'};
    const std::vector<uint8_t> note = {'b', 'e', 't', 'w', 'e', 'e', 'n'};
    const auto f0 = gifFrameFile(bytes, g, 0);
    const auto f1 = gifFrameFile(bytes, g, 1);
    EXPECT_TRUE(contains(f0, loop));
    EXPECT_FALSE(contains(f0, note));
    EXPECT_TRUE(contains(f1, note));
    EXPECT_FALSE(contains(f1, loop));
    // Header and global table, then the frame's own bytes, then the trailer.
    ASSERT_GT(f1.size(), g.firstBlock);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + g.firstBlock, f1.begin()));
    EXPECT_EQ(f1.size(), g.firstBlock + (g.frames[1].endPos - g.frames[1].startPos + 1) + 1);
    EXPECT_EQ(f1.back(), 0x3B);
}

TEST(ParseGif, WithoutGlobalTableTheFirstBlockIsAt13) {
    GifFrameSpec f;
    f.pixels = {1};
    f.localTable = {Rgb{1, 2, 3}, Rgb{4, 5, 6}};
    auto bytes = GifBuilder(1, 1).frame(f).bytes();
    const GifParse g = ParseGif(bytes, true);
    EXPECT_FALSE(g.globalTableFlag);
    EXPECT_EQ(g.firstBlock, 13u);
    ASSERT_EQ(g.frames.size(), 1u);
    EXPECT_EQ(g.frames[0].startPos, 13u);
}

TEST(ParseGif, SignatureTestsOnlyFourBytes) {
    GifFrameSpec f;
    f.pixels = {0};
    auto old = GifBuilder(1, 1, kFour).signature87().frame(f).bytes();
    EXPECT_TRUE(ParseGif(old, true).signatureOk);
    auto odd = old;
    odd[4] = 'x';
    EXPECT_TRUE(ParseGif(odd, true).signatureOk);
    auto png = old;
    png[3] = '9';
    EXPECT_FALSE(ParseGif(png, true).signatureOk);
}

TEST(ParseGif, UnknownExtensionLabelAndStrayBytesAreSteppedOver) {
    GifFrameSpec f;
    f.pixels = {2};
    f.delay = 33;
    auto bytes = GifBuilder(1, 1, kFour).raw({0x21, 0x77, 0x00, 0x55}).frame(f).bytes();
    const GifParse g = ParseGif(bytes, true);
    ASSERT_EQ(g.frames.size(), 1u);
    EXPECT_EQ(g.frames[0].delay, 33);
    EXPECT_EQ(g.frames[0].startPos, g.firstBlock);
}

// A transparent entry whose colour stands elsewhere in the table gets the colour S/2, where S is
// the second largest value of the scan, rounded half to even.
TEST(ParseGif, TransparentColourChange) {
    struct Case {
        std::vector<Rgb> table;
        uint8_t index;
        bool change;
        Rgb expected;
    };
    const std::vector<Case> cases = {
        // 1971210 also at entry 0: S = 1971210, C = 985605 = (5, 10, 15).
        {{Rgb{10, 20, 30}, Rgb{200, 0, 0}, Rgb{10, 20, 30}, Rgb{0, 0, 0}}, 2, true, Rgb{5, 10, 15}},
        // S = 5: 2.5 rounds to 2.
        {{Rgb{5, 0, 0}, Rgb{1, 0, 0}, Rgb{5, 0, 0}, Rgb{0, 0, 0}}, 2, true, Rgb{2, 0, 0}},
        // Unique colour: unchanged.
        {{Rgb{5, 0, 0}, Rgb{1, 0, 0}, Rgb{6, 0, 0}, Rgb{0, 0, 0}}, 2, true, Rgb{6, 0, 0}},
        // Switched off: unchanged.
        {{Rgb{10, 20, 30}, Rgb{200, 0, 0}, Rgb{10, 20, 30}, Rgb{0, 0, 0}},
         2,
         false,
         Rgb{10, 20, 30}},
    };
    for (const Case& c : cases) {
        GifFrameSpec f;
        f.pixels = {c.index};
        f.transparent = c.index;
        auto bytes = GifBuilder(1, 1, c.table).frame(f).bytes();
        const GifParse g = ParseGif(bytes, c.change);
        ASSERT_EQ(g.frames.size(), 1u);
        const size_t at = 3u * c.index;
        const Rgb inTable = {g.globalTable[at], g.globalTable[at + 1], g.globalTable[at + 2]};
        const Rgb inFile = {bytes[13 + at], bytes[14 + at], bytes[15 + at]};
        EXPECT_EQ(inTable, c.expected);
        EXPECT_EQ(inFile, c.expected);
        const auto frameFile = gifFrameFile(bytes, g, 0);
        EXPECT_EQ((Rgb{frameFile[13 + at], frameFile[14 + at], frameFile[15 + at]}), c.expected);
    }
}

TEST(ParseGif, SecondValueIsCarriedToTheNextFrameOfTheParse) {
    // Frame 0 leaves S = 1971210; frame 1's local table is all black, so its scan never raises S
    // and its transparent entry becomes 1971210 / 2.
    GifFrameSpec a;
    a.pixels = {2};
    a.transparent = 2;
    GifFrameSpec b;
    b.pixels = {0};
    b.transparent = 0;
    b.localTable = {Rgb{0, 0, 0}, Rgb{0, 0, 0}};
    auto bytes = GifBuilder(1, 1, {Rgb{10, 20, 30}, Rgb{200, 0, 0}, Rgb{10, 20, 30}, Rgb{0, 0, 0}})
                     .frame(a)
                     .frame(b)
                     .bytes();
    const GifParse g = ParseGif(bytes, true);
    ASSERT_EQ(g.frames.size(), 2u);
    const size_t local = g.frames[1].descriptorPos + 10;
    EXPECT_EQ((Rgb{bytes[local], bytes[local + 1], bytes[local + 2]}), (Rgb{5, 10, 15}));
    EXPECT_EQ(gifKeyColour(bytes, g, 1), 985605);
}

TEST(ParseGif, CutAtEveryLengthStaysInsideTheData) {
    const auto whole = twoFrameGif();
    for (size_t len = 0; len <= whole.size(); ++len) {
        // An exact-size heap copy, so a read past the end is caught by the address checker.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(len));
        cut.shrink_to_fit();
        const GifParse g = ParseGif(cut, true);
        EXPECT_LE(g.frames.size(), 2u) << len;
        for (size_t k = 0; k < g.frames.size(); ++k) {
            EXPECT_LT(g.frames[k].endPos, cut.size()) << len;
            EXPECT_FALSE(gifFrameFile(cut, g, k).empty());
            gifKeyColour(cut, g, k);
        }
        if (len + 1 < whole.size()) {
            EXPECT_LT(g.frames.size(), 2u) << len; // the last image is cut
        }
    }
}

TEST(ParseGif, BogusBlocksNeverReadPastTheData) {
    const std::vector<std::vector<uint8_t>> tails = {
        {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x87},             // local table of 256 entries missing
        {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 2, 0xFF, 1}, // sub-block longer than the data
        {0x21, 0xF9, 4},                                  // graphic control cut short
        {0x21, 0xFE, 0x40, 'x'},                          // comment running off the end
        {0x21},                                           // label missing
        {0x2C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 1, 0, 0}, // huge image
    };
    for (const auto& tail : tails) {
        std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x00, 0, 0};
        for (const uint8_t b : tail) // a range insert here trips g++ 12's bounds analysis at -O2
            bytes.push_back(b);
        bytes.shrink_to_fit();
        const GifParse g = ParseGif(bytes, true);
        for (size_t k = 0; k < g.frames.size(); ++k) {
            EXPECT_LT(g.frames[k].endPos, bytes.size());
            EXPECT_EQ(gifKeyColour(bytes, g, k), -1); // no table to take a key from
        }
    }
}
