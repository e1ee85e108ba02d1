/*
 * Serves log records to a table view, decoding a cell when the view asks for it. The model keeps
 * only a pointer to the bytes, so the vector must outlive its use here, and a change in its length
 * needs another setLog to bring the row and record counts in line.
 */
#include "plugin/monitors/LogTableModel.h"

#include "platform/CodePage.h"
#include "plugin/monitors/LogRecord.h"

#include <algorithm>

namespace kiv {

void LogTableModel::setLog(const std::vector<uint8_t>* data, int rows) {
    // The reset encloses all three assignments, so an attached view drops its old indexes and asks
    // again with matching counts.
    beginResetModel();
    data_ = data;
    records_ = data != nullptr ? static_cast<int>(LogRecordCount(*data)) : 0;
    rows_ = std::max(rows, records_);
    endResetModel();
}

int LogTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : rows_;
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) {
        return {};
    }
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        return column == 4 || column == 7 ? QVariant(Qt::AlignCenter) : QVariant();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (column == 0) {
        return QString::number(index.row() + 1);
    }
    if (index.row() >= records_) {
        return {};
    }
    const size_t n = static_cast<size_t>(index.row()) + 1;
    if (column == 1) {
        return QString::number(LogRecordTime(*data_, n));
    }
    const uint8_t direction = LogRecordDirection(*data_, n);
    // The first of the direction's three columns: for a transmitted byte it is 5, so column 6
    // gives 6 - 5 = 1, the decimal form. Any other direction gives -1 and leaves the cells empty.
    const int first = direction == kLogReceived ? 2 : direction == kLogTransmitted ? 5 : -1;
    if (first < 0 || column < first || column > first + 2) {
        return {};
    }
    const auto value = static_cast<uint8_t>(LogRecordByte(*data_, n));
    switch (column - first) {
    case 0:
        return QString::fromStdString(LogHexByte(value));
    case 1:
        return QString::number(value);
    default:
        return QString::fromStdString(
            qel::toUtf8(std::string(1, static_cast<char>(value)), qel::ansiCodePage()));
    }
}

} // namespace kiv
