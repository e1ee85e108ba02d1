/*
 * Holds the packed image as three running ends, inUse, inOutUse and allUse: each area starts where
 * the one before it stops. The address conversions, AreaOf and the measuring methods all derive
 * from these ends, so they agree only while the ends never decrease. CellColour builds on those
 * methods, whereas the row, cell and column functions are static and need only their arguments. No
 * cell contents are kept here, and no method alters the sizes.
 */
#include "plugin/monitors/PackedAreaModel.h"

#include <cmath>
#include <cstdio>

namespace kiv {

namespace {
const QColor kCounterColour(0x00, 0xFF, 0x00);
const QColor kStatusByteColour(0x80, 0x80, 0x80);
const QColor kUsedColour(0xE0, 0xE0, 0xE0);
} // namespace

PackedAreaModel::PackedAreaModel(UsedAreas sizes, bool handshake, int32_t receiveCounter,
                                 int32_t transmitCounter)
    : sizes_(sizes), handshake_(handshake), receiveCounter_(receiveCounter),
      transmitCounter_(transmitCounter) {}

// Shifts an output or general address down over the unused cells before it. With 32 input and 16
// output bytes used, address 512 gives index 32 and 1024 gives 48.
int PackedAreaModel::AddressToIndex(int32_t address) const {
    if (address < 512) {
        return address;
    }
    if (address < 1024) {
        return address - 512 + sizes_.inUse;
    }
    return address - 1024 + sizes_.inOutUse;
}

// Undoes AddressToIndex for used addresses. With ends 32 and 48, index 40 gives 520 and index 50
// gives 1026.
int32_t PackedAreaModel::IndexToAddress(int index) const {
    if (index < sizes_.inUse) {
        return index;
    }
    if (index < sizes_.inOutUse) {
        return index - sizes_.inUse + 512;
    }
    return index - sizes_.inOutUse + 1024;
}

MemoryArea PackedAreaModel::AreaOf(int index) const {
    // Testing the later end first leaves an empty output area without an index: when both ends are
    // 32, index 32 is already general.
    if (index >= sizes_.inOutUse) {
        return MemoryArea::General;
    }
    return index >= sizes_.inUse ? MemoryArea::Output : MemoryArea::Input;
}

int32_t PackedAreaModel::FirstAddress(MemoryArea area) {
    switch (area) {
    case MemoryArea::Input:
        return 0;
    case MemoryArea::Output:
        return 512;
    case MemoryArea::General:
        break;
    }
    return 1024;
}

int PackedAreaModel::Capacity(MemoryArea area) const {
    // The general area gets what the packing leaves of the image, 1024 - 48 = 976 cells when
    // inOutUse is 48.
    return area == MemoryArea::General ? kImageSize - sizes_.inOutUse : 512;
}

int PackedAreaModel::FirstIndex(MemoryArea area) const {
    switch (area) {
    case MemoryArea::Input:
        return 0;
    case MemoryArea::Output:
        return sizes_.inUse;
    case MemoryArea::General:
        break;
    }
    return sizes_.inOutUse;
}

int PackedAreaModel::UsedEnd(MemoryArea area) const {
    switch (area) {
    case MemoryArea::Input:
        return sizes_.inUse;
    case MemoryArea::Output:
        return sizes_.inOutUse;
    case MemoryArea::General:
        break;
    }
    return sizes_.allUse;
}

std::string PackedAreaModel::Caption(MemoryArea area, const std::string& areaText) const {
    return "  " + areaText + " " + std::to_string(UsedSize(area)) + " bytes (" +
           std::to_string(Capacity(area)) + ")";
}

std::optional<QColor> PackedAreaModel::CellColour(int index) const {
    if (index < 0 || index >= kImageSize) {
        return std::nullopt;
    }
    const MemoryArea area = AreaOf(index);
    if (index >= UsedEnd(area)) {
        return std::nullopt;
    }
    // Tested before the status bytes, so a counter lying on one of them shows in the counter's
    // colour.
    if ((receiveCounter_ >= 0 && index == AddressToIndex(receiveCounter_)) ||
        (transmitCounter_ >= 0 && index == AddressToIndex(transmitCounter_))) {
        return kCounterColour;
    }
    switch (area) {
    case MemoryArea::Input:
        return handshake_ && index <= 1 ? kStatusByteColour : kUsedColour;
    case MemoryArea::Output:
        return handshake_ && index < sizes_.inUse + 2 ? kStatusByteColour : kUsedColour;
    case MemoryArea::General:
        break;
    }
    return kUsedColour;
}

std::string PackedAreaModel::RowHeader(MemoryArea area, int row, int byteColumns, bool nonHex) {
    // Row 2 of the output area with 8 byte columns starts at 512 + 16 = 528, shown as "0210" or "
    // 528".
    const long address = FirstAddress(area) + static_cast<long>(row) * byteColumns;
    char text[16];
    std::snprintf(text, sizeof text, nonHex ? "%4ld" : "%04lX", address);
    return text;
}

std::string PackedAreaModel::CellText(int16_t cell, bool nonHex) {
    if (cell < 0 || cell > 255) {
        return {};
    }
    char text[8];
    std::snprintf(text, sizeof text, nonHex ? "%3d" : "%2X", cell);
    return text;
}

AreaColumns PackedAreaModel::LayoutAreaColumns(int gridWidthPx, int allowancePx,
                                               double twipsPerPixel, int cellTwips,
                                               int32_t columnMode, int capacity) {
    // The scale must round to at least 1, as it divides here; 15 twips a pixel make the header 40
    // pixels.
    const int headerPx = static_cast<int>(kHeaderTwips / std::lround(twipsPerPixel));
    const long available = std::lround((gridWidthPx - headerPx - allowancePx) * twipsPerPixel);
    // Floor division: a grid narrower than its header column has room for no cell.
    const long fit =
        available >= 0 ? available / cellTwips : -((-available + cellTwips - 1) / cellTwips);
    // The count includes the header column. A grid of 500 pixels less 17, at 15 twips a pixel and
    // 340 a cell, has 6645 twips for 19 cells, so n is 20: mode 8 gives 17 columns, any other mode
    // 20.
    const int n = static_cast<int>(fit + 1);
    AreaColumns out;
    if (columnMode == 8) {
        out.cols = (n / 8) * 8 + 1;
        if (out.cols < 9) {
            out.cols = 9;
            out.bothScrollBars = true;
        }
    } else {
        out.cols = n;
        if (n <= 2) {
            out.cols = 2;
            out.bothScrollBars = true;
        }
    }
    // Never below 1, because both branches leave at least two columns. Rows round up: 512 cells at
    // 19 a row need 27.
    const int perRow = out.cols - 1;
    out.rows = capacity > 0 ? (capacity + perRow - 1) / perRow : 0;
    return out;
}

} // namespace kiv
