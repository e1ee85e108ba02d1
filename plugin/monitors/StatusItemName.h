#pragma once
// What the gateway's status and information windows share: the names of the eight status items,
// the fitting of an answer to its block size, and the shown form of one byte.
#include <QString>

class QTableWidget;
class QTableWidgetItem;

#include <cstdint>
#include <optional>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

// Language text shown for any value the gateway did not give.
constexpr int32_t kTextUnknown = 1125;

// The name of status item 1 to 8: the options' "[FBStatusItems]" list, else the built-in name
// (items 6 to 8 have none).
QString StatusItemName(pugi::xml_node options, int16_t item);

// An answer of one byte or less is no answer; a longer one is cut or padded with zeros to size.
std::optional<std::vector<uint8_t>> FitBlock(const std::vector<uint8_t>& answer, size_t size);

// "0x" and two upper-case hex digits.
QString HexByte(uint8_t value);

// The language text of a number as shown in a window.
QString LanguageText(int32_t number);

// A grid of read-only cells without headers, selection or scroll bars, as the service windows
// show their blocks, whose rows take exactly the heights the windows give them; FixedCell makes a
// missing cell.
void SetUpFixedGrid(QTableWidget& grid);
QTableWidgetItem* FixedCell(QTableWidget& grid, int row, int col);
// A row's name in column 0, with the whole name as its tip where the column cuts it short.
void SetNameCell(QTableWidget& grid, int row, const QString& name);
// The width a window needs for its grid's name column, `nameShare` of the width, to show every
// name in column 0 whole; at least `width`. The windows' set widths are for a narrower font.
int WidthForNames(const QTableWidget& grid, double nameShare, int width);

} // namespace kiv
