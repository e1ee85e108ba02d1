#include "plugin/monitors/PackedAreaModel.h"

#include <gtest/gtest.h>

using namespace kiv;

namespace {

// Input used to 310, output to 402 (92 bytes), general to 420 (18 bytes).
PackedAreaModel model(bool handshake = true, int32_t rx = -1, int32_t tx = -1) {
    return PackedAreaModel(UsedAreas{310, 402, 420}, handshake, rx, tx);
}

TEST(PackedAreaModel, AddressesMapIntoThePackedImageAndBack) {
    const PackedAreaModel m = model();
    struct Case {
        int32_t address;
        int index;
        MemoryArea area;
    };
    const Case cases[] = {
        {0, 0, MemoryArea::Input},        {309, 309, MemoryArea::Input},
        {512, 310, MemoryArea::Output},   {603, 401, MemoryArea::Output},
        {1024, 402, MemoryArea::General}, {1041, 419, MemoryArea::General},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.AddressToIndex(c.address), c.index) << c.address;
        EXPECT_EQ(m.IndexToAddress(c.index), c.address) << c.index;
        EXPECT_EQ(m.AreaOf(c.index), c.area) << c.index;
    }
}

TEST(PackedAreaModel, CaptionsGiveUsedSizeAndCapacity) {
    const PackedAreaModel m = model();
    EXPECT_EQ(m.Caption(MemoryArea::Input, "In"), "  In 310 bytes (512)");
    EXPECT_EQ(m.Caption(MemoryArea::Output, "Out"), "  Out 92 bytes (512)");
    EXPECT_EQ(m.Caption(MemoryArea::General, "Gen"), "  Gen 18 bytes (622)");
    // Input and output together fill the image: the general area has no room at all.
    const PackedAreaModel full(UsedAreas{512, 1024, 1024}, false, -1, -1);
    EXPECT_EQ(full.Capacity(MemoryArea::General), 0);
}

TEST(PackedAreaModel, CellColours) {
    const QColor grey(0x80, 0x80, 0x80), light(0xE0, 0xE0, 0xE0), green(0, 0xFF, 0);
    const PackedAreaModel hs = model(true, 600, 1030);
    const PackedAreaModel plain = model(false);
    struct Case {
        const PackedAreaModel* m;
        int index;
        std::optional<QColor> colour;
    };
    const Case cases[] = {
        {&hs, 0, grey},
        {&hs, 1, grey},
        {&hs, 2, light},
        {&hs, 310, grey},
        {&hs, 311, grey},
        {&hs, 312, light},
        {&hs, 398, green},
        {&hs, 408, green},
        {&plain, 0, light},
        {&plain, 310, light},
        {&hs, 420, std::nullopt},
        {&hs, -1, std::nullopt},
        {&hs, 1024, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m->CellColour(c.index), c.colour) << c.index;
    }
    // The input area's used end is not the output area's first cell's business.
    const PackedAreaModel gap(UsedAreas{10, 20, 20}, false, -1, -1);
    EXPECT_FALSE(gap.CellColour(20).has_value());
}

TEST(PackedAreaModel, HeaderAndCellTexts) {
    EXPECT_EQ(PackedAreaModel::RowHeader(MemoryArea::Output, 0, 8, false), "0200");
    EXPECT_EQ(PackedAreaModel::RowHeader(MemoryArea::Output, 0, 8, true), " 512");
    EXPECT_EQ(PackedAreaModel::RowHeader(MemoryArea::General, 0, 8, false), "0400");
    EXPECT_EQ(PackedAreaModel::RowHeader(MemoryArea::General, 0, 8, true), "1024");
    EXPECT_EQ(PackedAreaModel::RowHeader(MemoryArea::Input, 3, 16, false), "0030");
    EXPECT_EQ(PackedAreaModel::RowHeader(MemoryArea::Input, 3, 16, true), "  48");
    struct Case {
        int16_t cell;
        const char* hex;
        const char* dec;
    };
    const Case cases[] = {
        {10, " A", " 10"}, {255, "FF", "255"}, {0, " 0", "  0"}, {-1, "", ""}, {-2, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(PackedAreaModel::CellText(c.cell, false), c.hex) << c.cell;
        EXPECT_EQ(PackedAreaModel::CellText(c.cell, true), c.dec) << c.cell;
    }
}

TEST(PackedAreaModel, ColumnLayout) {
    // 15 twips a pixel: the header column takes 40 pixels, a hexadecimal cell 340 twips.
    struct Case {
        int width;
        int allowance;
        int mode;
        int capacity;
        AreaColumns want;
    };
    const Case cases[] = {
        {199, 0, 8, 512, {9, 64, false}},  // room for exactly 7 cells still gives 8 columns
        {100, 0, 8, 512, {9, 64, true}},   // room for 2: at least 8, with both scroll bars
        {100, 0, 0, 512, {3, 256, false}}, // free columns: as many as fit
        {41, 0, 0, 512, {2, 512, true}},   // no room: one byte column, both scroll bars
        {30, 0, 0, 512, {2, 512, true}},   // narrower than the header column
        {30, 0, 8, 512, {9, 64, true}},
        {426, 0, 8, 512, {17, 32, false}}, // room for 17 cells: 16 byte columns
        {426, 0, 0, 512, {18, 31, false}},
        {426, 60, 8, 512, {9, 64, false}}, // the allowance takes cells: 14 fit, 8 columns
        {426, 0, 8, 0, {17, 0, false}},
    };
    for (const Case& c : cases) {
        const AreaColumns got =
            PackedAreaModel::LayoutAreaColumns(c.width, c.allowance, 15.0, 340, c.mode, c.capacity);
        EXPECT_EQ(got.cols, c.want.cols) << c.width << "/" << c.mode;
        EXPECT_EQ(got.rows, c.want.rows) << c.width << "/" << c.mode;
        EXPECT_EQ(got.bothScrollBars, c.want.bothScrollBars) << c.width << "/" << c.mode;
    }
}

} // namespace
