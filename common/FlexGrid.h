#pragma once
// A painted grid of cells: per-cell text, colours, bold and picture, a data number per row, one row
// height, column widths, a current cell, and notifications of leaving and entering a cell, click,
// double click and focus. By default column 0 holds block keys, as the property grid's categories:
// its text is not shown and neighbouring equal non-empty texts merge into one block; a grid with a
// plain first column shows it like any other. The grid never scrolls itself: its owner moves it
// inside a pane, and it paints only the rows inside the exposed area. An owner with many rows may
// hand their cells over on demand: after refill() each row asks the row filler for its cells the
// first time anything reads, sets or paints one of them, so a grid of thousands of rows costs only
// the rows shown.
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace qel {

class FlexGrid : public QWidget {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    int Rows() const { return rows_; }
    void setRows(int rows);
    int Cols() const { return static_cast<int>(colWidths_.size()); }
    // Keeps the cells of the columns that remain; new columns start empty and 64 pixels wide.
    void setCols(int cols);
    // Whether column 0 shows its text and draws every row line (true), or merges blocks (false).
    bool plainFirstColumn() const { return plainFirstColumn_; }
    void setPlainFirstColumn(bool plain);
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int h);
    int colWidth(int col) const;
    void setColWidth(int col, int w);
    int colPos(int col) const;
    // The width the column needs to paint its widest text whole (bold cells bold); 0 when empty.
    int textWidth(int col) const;

    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& c);
    QColor cellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& c);
    bool cellBold(int row, int col) const;
    void setCellBold(int row, int col, bool bold);
    void setCellPicture(int row, int col, const QPixmap& picture);
    QPixmap cellPicture(int row, int col) const;
    // The top of a row in the grid's own pixels.
    int rowPos(int row) const { return row * rowHeight_; }
    int rowData(int row) const;
    void setRowData(int row, int data);
    // Empties every cell and row number; no row asks the filler again until the next refill().
    void clearCells();

    // Called with a row number to set that row's cells through the setters above; it must not
    // touch other rows. Cell changes inside it schedule no repaint.
    using RowFiller = std::function<void(int row)>;
    void setRowFiller(RowFiller filler) { filler_ = std::move(filler); }
    // Every row asks the filler again before its cells are next used. Cells the filler leaves
    // alone keep what they held.
    void refill();
    // Rows that have asked the filler since the last refill().
    int filledRows() const { return filledSinceRefill_; }

    int row() const { return row_; }
    int col() const { return col_; }
    // Moves the current cell; a real move sends leaveCell before and enterCell after it.
    void setCurrent(int row, int col);
    // The cell under a point in the grid's own pixels; -1 outside.
    int rowAt(int y) const;
    // Column under the mouse at the last press or double click.
    int mouseCol() const { return mouseCol_; }
    int colAt(int x) const;

signals:
    void leaveCell();
    void enterCell();
    void clicked();
    void doubleClicked();
    void gotFocus();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    struct Cell {
        QString text;
        QColor back;
        QColor fore;
        bool bold = false;
        QPixmap picture;
    };
    Cell* cell(int row, int col);
    const Cell* cell(int row, int col) const;
    void ensureFilled(int row);
    void updateCell(int row, int col);

    int rows_ = 1;
    bool plainFirstColumn_ = false;
    int rowHeight_ = 16;
    std::vector<int> colWidths_;
    // A row's cells, made when the row is first used: a grid of thousands of rows holds only
    // the rows shown or set.
    std::vector<std::unique_ptr<Cell[]>> cells_;
    std::vector<int> rowData_;
    std::vector<char> pending_;
    RowFiller filler_;
    bool filling_ = false;
    int filledSinceRefill_ = 0;
    int row_ = 0;
    int col_ = 0;
    bool pressed_ = false;
    int mouseCol_ = -1;
};

} // namespace qel
