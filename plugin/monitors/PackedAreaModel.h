#pragma once
// The gateway's I/O memory as the monitors show it: the used part of the input area (addresses
// 0-511), of the output area (512-1023) and of the general area (from 1024) packed one after the
// other into one image of 1024 cells. It maps addresses to image indexes and back, names and
// measures the three areas, colours their cells and lays out a grid of byte columns for one of
// them. Pure: no window and no document.
#include <cstdint>
#include <optional>
#include <string>

#include <QColor>

#include "plugin/model/GatewayMemory.h"

namespace kiv {

enum class MemoryArea { Input = 0, Output = 1, General = 2 };

// A grid's columns (the header column included), rows and scroll bars.
struct AreaColumns {
    int cols = 0;
    int rows = 0;
    bool bothScrollBars = false;
};

class PackedAreaModel {
public:
    static constexpr int kImageSize = 1024;
    static constexpr int kHeaderTwips = 600; // the row-header column
    static constexpr int kHexCellTwips = 340;
    static constexpr int kDecimalCellTwips = 460;

    PackedAreaModel() = default;
    // Counter addresses below 0 are not in use.
    PackedAreaModel(UsedAreas sizes, bool handshake, int32_t receiveCounter,
                    int32_t transmitCounter);

    int InUsed() const { return sizes_.inUse; }
    int InOutUsed() const { return sizes_.inOutUse; }
    int AllUsed() const { return sizes_.allUse; }
    bool Handshake() const { return handshake_; }
    int32_t ReceiveCounterAddress() const { return receiveCounter_; }
    int32_t TransmitCounterAddress() const { return transmitCounter_; }

    // The image index of a gateway address (may lie outside the image; callers check).
    int AddressToIndex(int32_t address) const;
    int32_t IndexToAddress(int index) const;
    MemoryArea AreaOf(int index) const;

    // Per area: the first gateway address, the number of cells its grid offers, the image index of
    // its first cell, the image index one past its used part, and its used size.
    static int32_t FirstAddress(MemoryArea area);
    int Capacity(MemoryArea area) const;
    int FirstIndex(MemoryArea area) const;
    int UsedEnd(MemoryArea area) const;
    int UsedSize(MemoryArea area) const { return UsedEnd(area) - FirstIndex(area); }

    // "  <area text> <used> bytes (<capacity>)".
    std::string Caption(MemoryArea area, const std::string& areaText) const;

    // The colour of a used cell; none for an index at or past its area's used end (the window
    // background) or outside the image.
    std::optional<QColor> CellColour(int index) const;

    // The address of row `row`'s first cell with `byteColumns` cells a row: "0200" in hexadecimal,
    // " 512" (right-aligned in 4) in decimal.
    static std::string RowHeader(MemoryArea area, int row, int byteColumns, bool nonHex);
    // A cell's text: " A"/"FF" in hexadecimal, " 10" in decimal; empty for a cell without a byte.
    static std::string CellText(int16_t cell, bool nonHex);
    static int CellTwips(bool nonHex) { return nonHex ? kDecimalCellTwips : kHexCellTwips; }

    // Columns for a grid `gridWidthPx` wide less `allowancePx` (a scroll bar's width), with
    // `twipsPerPixel`; mode 8 keeps the byte columns a multiple of 8 (at least 8), any other mode
    // takes as many as fit (at least 1).
    static AreaColumns LayoutAreaColumns(int gridWidthPx, int allowancePx, double twipsPerPixel,
                                         int cellTwips, int32_t columnMode, int capacity);

private:
    UsedAreas sizes_;
    bool handshake_ = false;
    int32_t receiveCounter_ = -1;
    int32_t transmitCounter_ = -1;
};

} // namespace kiv
