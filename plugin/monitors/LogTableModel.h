#pragma once
// The log records as table rows, made when a row is shown (a full log holds thousands): column 0
// the row number, 1 the time stamp, 2 to 4 a received byte (hexadecimal, decimal, character),
// 5 to 7 a transmitted one. Rows past the last whole record hold their number only.
#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

namespace kiv {

class LogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr int kColumns = 8;

    // rows below the record count are raised to it.
    void setLog(const std::vector<uint8_t>* data, int rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const std::vector<uint8_t>* data_ = nullptr;
    int records_ = 0;
    int rows_ = 0;
};

} // namespace kiv
