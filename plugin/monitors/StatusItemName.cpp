/*
 * Gives the service windows their names, byte texts and fixed grids. SetUpFixedGrid prepares a
 * grid and SetNameCell fills column 0 through FixedCell, which makes cells on demand.
 * WidthForNames measures those cells, so it has to come after the names and the grid's font are
 * set.
 */
#include "plugin/monitors/StatusItemName.h"

#include "common/HexDouble.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/model/GatewayMemory.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace kiv {

QString StatusItemName(pugi::xml_node options, int16_t item) {
    const std::string listed = StatusItemText(options, item);
    // The text "XXXX" counts as no listed name and leads to the built-in ones.
    if (listed != "XXXX") {
        return QString::fromStdString(listed);
    }
    static const char* const kBuiltIn[] = {"Retransmission Error", "Single Node Missing",
                                           "Multiple Nodes Missing", "Overrun", "Other Error"};
    // The range test keeps the index inside the five names; item 1 reads entry 0, and any item
    // outside 1 to 5 gives an empty text.
    return item >= 1 && item <= 5 ? QString(kBuiltIn[item - 1]) : QString();
}

std::optional<std::vector<uint8_t>> FitBlock(const std::vector<uint8_t>& answer, size_t size) {
    if (answer.size() <= 1) {
        return std::nullopt;
    }
    // Copies no more than the answer holds, so the resize below can only pad. For size 4, two
    // bytes gain two zeros and six bytes lose their last two.
    std::vector<uint8_t> block(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(
                                                                    std::min(answer.size(), size)));
    block.resize(size, 0);
    return block;
}

QString HexByte(uint8_t value) {
    return QString::fromStdString(qel::FormatHex(2, value));
}

QString LanguageText(int32_t number) {
    return QString::fromStdString(formText(number));
}

void SetUpFixedGrid(QTableWidget& grid) {
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.setSelectionMode(QAbstractItemView::NoSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setFocusPolicy(Qt::NoFocus);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without scroll bars a row taller than asked pushes the last rows out of reach.
    grid.verticalHeader()->setMinimumSectionSize(1);
}

void SetNameCell(QTableWidget& grid, int row, const QString& name) {
    QTableWidgetItem* cell = FixedCell(grid, row, 0);
    cell->setText(name);
    cell->setToolTip(name);
}

int WidthForNames(const QTableWidget& grid, double nameShare, int width) {
    // A cell keeps a few pixels from its edges beside the text.
    constexpr int kCellPadding = 12;
    int widest = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (const QTableWidgetItem* cell = grid.item(row, 0)) {
            widest = std::max(widest, grid.fontMetrics().horizontalAdvance(cell->text()));
        }
    }
    // The name column gets only its share, so the needed width is divided by it, and nameShare
    // must be above 0. A widest name of 138 pixels plus 12 at a share of 0.5 needs 300.
    return std::max(width, static_cast<int>(std::ceil((widest + kCellPadding) / nameShare)));
}

// An existing cell comes back unchanged, flags included. The row and column must already exist in
// the grid, which owns the new cell.
QTableWidgetItem* FixedCell(QTableWidget& grid, int row, int col) {
    QTableWidgetItem* item = grid.item(row, col);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        grid.setItem(row, col, item);
    }
    return item;
}

} // namespace kiv
