/*
 * Stores cells row by row and paints the rows inside the exposed area. Setters, readers and
 * paintEvent() reach a cell through cell(), which first lets the filler supply a row still marked
 * pending by refill(), then allocates the row's cells if needed. cells_, rowData_ and pending_ run
 * in parallel with one entry per row, while colWidths_ sets the length of each allocated row.
 * Mouse presses move the current cell through setCurrent(), and the owner follows along by
 * signals.
 */
#include "common/FlexGrid.h"

#include <QFontMetrics>

#include "common/SysColors.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace qel {

namespace {
constexpr int kDefaultCols = 3;
}

// The per-row vectors start with one entry to match the initial rows_ of 1. WA_OpaquePaintEvent
// stops Qt from erasing the background, so paintEvent() has to cover the whole exposed area
// itself.
FlexGrid::FlexGrid(QWidget* parent)
    : QWidget(parent), colWidths_(kDefaultCols, 64), cells_(1), rowData_(1, 0), pending_(1, 0) {
    setObjectName(QStringLiteral("MSFlexGrid1"));
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The three per-row vectors must be resized together, because ensureFilled() and cell() index them
// by any row below rows_. Added rows are not pending, so the filler is not asked for them until
// the next refill(). A current row that falls off the end moves to the last row without leaveCell
// or enterCell.
void FlexGrid::setRows(int rows) {
    rows_ = std::max(0, rows);
    cells_.resize(static_cast<size_t>(rows_));
    rowData_.resize(static_cast<size_t>(rows_), 0);
    pending_.resize(static_cast<size_t>(rows_), 0);
    if (row_ >= rows_)
        row_ = std::max(0, rows_ - 1);
    update();
}

// A row's array does not know its own length; it is always colWidths_.size(). Allocated rows are
// therefore rebuilt whenever the count changes: going from 3 to 5 columns moves three cells and
// leaves two default ones. At least one column remains, which setCurrent() needs for a valid clamp
// range.
void FlexGrid::setCols(int cols) {
    const size_t newCols = static_cast<size_t>(std::max(1, cols));
    const size_t oldCols = colWidths_.size();
    if (newCols == oldCols)
        return;
    for (std::unique_ptr<Cell[]>& row : cells_) {
        if (!row)
            continue;
        auto cells = std::make_unique<Cell[]>(newCols);
        std::move(row.get(), row.get() + std::min(oldCols, newCols), cells.get());
        row = std::move(cells);
    }
    colWidths_.resize(newCols, 64);
    col_ = std::min(col_, static_cast<int>(newCols) - 1);
    update();
}

void FlexGrid::setPlainFirstColumn(bool plain) {
    plainFirstColumn_ = plain;
    update();
}

// rowAt() and paintEvent() divide by the height, so it must never reach zero.
void FlexGrid::setRowHeight(int h) {
    rowHeight_ = std::max(1, h);
    update();
}

int FlexGrid::colWidth(int col) const {
    return col >= 0 && col < Cols() ? colWidths_[static_cast<size_t>(col)] : 0;
}

// A width of 0 hides the column: paintEvent() skips it and colAt() cannot return it.
void FlexGrid::setColWidth(int col, int w) {
    if (col >= 0 && col < Cols())
        colWidths_[static_cast<size_t>(col)] = std::max(0, w);
    update();
}

int FlexGrid::colPos(int col) const {
    int x = 0;
    for (int c = 0; c < col && c < Cols(); ++c)
        x += colWidths_[static_cast<size_t>(c)];
    return x;
}

// Without a filler no row is marked, and setRowFiller() marks none itself, so the filler has to be
// set before this call.
void FlexGrid::refill() {
    std::fill(pending_.begin(), pending_.end(), filler_ ? 1 : 0);
    filledSinceRefill_ = 0;
    update();
}

void FlexGrid::ensureFilled(int row) {
    char& pending = pending_[static_cast<size_t>(row)];
    if (!pending)
        return;
    // Cleared before the filler runs, because the filler's setters come back through cell() to
    // this same row and would otherwise recurse without end.
    pending = 0;
    ++filledSinceRefill_;
    if (!filler_)
        return;
    // The old state is restored instead of plain false, so that a fill nested inside another does
    // not switch repaints back on for the outer one.
    const bool wasFilling = filling_;
    filling_ = true;
    filler_(row);
    filling_ = wasFilling;
}

void FlexGrid::updateCell(int row, int col) {
    // A row filled while painting must not ask for another paint.
    if (!filling_)
        update(colPos(col), row * rowHeight_, colWidth(col), rowHeight_);
}

// Gives null outside the grid. The row is filled before its array is looked at, since the filler's
// setters may already have allocated it. The pointer stays good until setCols(), clearCells() or a
// setRows() that drops the row.
FlexGrid::Cell* FlexGrid::cell(int row, int col) {
    if (row < 0 || row >= rows_ || col < 0 || col >= Cols())
        return nullptr;
    ensureFilled(row);
    std::unique_ptr<Cell[]>& cells = cells_[static_cast<size_t>(row)];
    if (!cells)
        cells = std::make_unique<Cell[]>(colWidths_.size());
    return &cells[static_cast<size_t>(col)];
}

// Reading a cell fills its row first; the filled row is what the cell has always been meant to
// show, so the grid stays logically unchanged.
const FlexGrid::Cell* FlexGrid::cell(int row, int col) const {
    return const_cast<FlexGrid*>(this)->cell(row, col);
}

QString FlexGrid::text(int row, int col) const {
    const Cell* c = cell(row, col);
    return c ? c->text : QString();
}

void FlexGrid::setText(int row, int col, const QString& text) {
    if (Cell* c = cell(row, col)) {
        c->text = text;
        updateCell(row, col);
    }
}

// An invalid colour means the cell has none of its own, so setting QColor() returns it to the
// window colour.
QColor FlexGrid::cellBackColor(int row, int col) const {
    const Cell* c = cell(row, col);
    return c && c->back.isValid() ? c->back : sys::Window(this);
}

void FlexGrid::setCellBackColor(int row, int col, const QColor& color) {
    if (Cell* c = cell(row, col)) {
        c->back = color;
        updateCell(row, col);
    }
}

QColor FlexGrid::cellForeColor(int row, int col) const {
    const Cell* c = cell(row, col);
    return c && c->fore.isValid() ? c->fore : sys::WindowText(this);
}

void FlexGrid::setCellForeColor(int row, int col, const QColor& color) {
    if (Cell* c = cell(row, col)) {
        c->fore = color;
        updateCell(row, col);
    }
}

bool FlexGrid::cellBold(int row, int col) const {
    const Cell* c = cell(row, col);
    return c && c->bold;
}

void FlexGrid::setCellBold(int row, int col, bool bold) {
    if (Cell* c = cell(row, col)) {
        c->bold = bold;
        updateCell(row, col);
    }
}

void FlexGrid::setCellPicture(int row, int col, const QPixmap& picture) {
    if (Cell* c = cell(row, col)) {
        c->picture = picture;
        updateCell(row, col);
    }
}

QPixmap FlexGrid::cellPicture(int row, int col) const {
    const Cell* c = cell(row, col);
    return c ? c->picture : QPixmap();
}

int FlexGrid::rowData(int row) const {
    if (row < 0 || row >= rows_)
        return 0;
    const_cast<FlexGrid*>(this)->ensureFilled(row);
    return rowData_[static_cast<size_t>(row)];
}

void FlexGrid::setRowData(int row, int data) {
    if (row >= 0 && row < rows_) {
        // Filling first keeps a later fill from overwriting the number set here.
        ensureFilled(row);
        rowData_[static_cast<size_t>(row)] = data;
    }
}

void FlexGrid::clearCells() {
    for (std::unique_ptr<Cell[]>& row : cells_)
        row.reset();
    std::fill(rowData_.begin(), rowData_.end(), 0);
    std::fill(pending_.begin(), pending_.end(), 0);
    update();
}

// With 5 rows, a request for row 9 lands on row 4; with no rows it lands on row 0. During
// leaveCell, row() and col() still give the old cell, and during enterCell the new one.
void FlexGrid::setCurrent(int row, int col) {
    row = std::clamp(row, 0, std::max(0, rows_ - 1));
    col = std::clamp(col, 0, Cols() - 1);
    if (row == row_ && col == col_)
        return;
    emit leaveCell();
    row_ = row;
    col_ = col;
    emit enterCell();
}

int FlexGrid::rowAt(int y) const {
    // Tested before dividing, because integer division rounds towards zero: at height 16, y = -5
    // would count as row 0.
    if (y < 0)
        return -1;
    const int r = y / rowHeight_;
    return r < rows_ ? r : -1;
}

int FlexGrid::colAt(int x) const {
    if (x < 0)
        return -1;
    // Running right edge of the columns so far. With widths 64, 0 and 64, x = 64 passes the first
    // two and gives column 2.
    int left = 0;
    for (int c = 0; c < Cols(); ++c) {
        left += colWidths_[static_cast<size_t>(c)];
        if (x < left)
            return c;
    }
    return -1;
}

// Reads each row through cell(), so it fills all pending rows and gives up the saving of filling
// on demand.
int FlexGrid::textWidth(int col) const {
    if (col < 0 || col >= Cols())
        return 0;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics normal(font());
    const QFontMetrics boldMetrics(bold);
    int widest = 0;
    for (int r = 0; r < rows_; ++r) {
        const Cell& c = *cell(r, col);
        if (!c.text.isEmpty())
            widest = std::max(widest, (c.bold ? boldMetrics : normal).horizontalAdvance(c.text));
    }
    // Painted two pixels in from the cell's left line and one from its right.
    return widest == 0 ? 0 : widest + 3;
}

void FlexGrid::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRect area = e->rect();
    p.fillRect(area, sys::Window(this));
    if (rows_ == 0)
        return;
    // At height 16, an exposed area from y = 20 to y = 50 paints rows 1 to 3.
    const int first = std::max(0, area.top() / rowHeight_);
    const int last = std::min(rows_ - 1, area.bottom() / rowHeight_);
    const QColor lineColour = palette().color(QPalette::Midlight);
    QFont normal = font();
    QFont bold = font();
    bold.setBold(true);
    for (int r = first; r <= last; ++r) {
        const int top = r * rowHeight_;
        int left = 0;
        for (int c = 0; c < Cols(); ++c) {
            const int w = colWidths_[static_cast<size_t>(c)];
            if (w <= 0)
                continue;
            // This may run the filler in the middle of painting, which is why updateCell() stays
            // quiet while filling. The reference survives the look at the next row below, as each
            // row has its own allocation.
            const Cell& cl = *cell(r, c);
            const QRect rc(left, top, w, rowHeight_);
            p.fillRect(rc, cl.back.isValid() ? cl.back : sys::Window(this));
            if (!cl.picture.isNull()) {
                // The size in logical pixels centres a high-resolution picture correctly; a 16
                // pixel wide one in a 64 pixel column starts 24 pixels in.
                const QSize ps = cl.picture.deviceIndependentSize().toSize();
                p.drawPixmap(rc.left() + (w - ps.width()) / 2,
                             rc.top() + (rowHeight_ - ps.height()) / 2, cl.picture);
            }
            if ((c > 0 || plainFirstColumn_) && !cl.text.isEmpty()) {
                p.setFont(cl.bold ? bold : normal);
                p.setPen(cl.fore.isValid() ? cl.fore : sys::WindowText(this));
                p.drawText(rc.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, cl.text);
            }
            p.setPen(lineColour);
            // The lines lie on the cell's own last pixel column and row, so they are drawn after
            // its background, picture and text.
            p.drawLine(rc.right(), rc.top(), rc.right(), rc.bottom());
            // Equal non-empty texts in column 0 merge: no line between them.
            const bool merged = c == 0 && !plainFirstColumn_ && r + 1 < rows_ &&
                                !cl.text.isEmpty() && cell(r + 1, 0)->text == cl.text;
            // The last row always keeps its line. The comparison can fill the row just below the
            // exposed area.
            if (!merged)
                p.drawLine(rc.left(), rc.bottom(), rc.right(), rc.bottom());
            left += w;
        }
    }
}

void FlexGrid::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    const int r = rowAt(pt.y());
    const int c = colAt(pt.x());
    // Stored before setCurrent(), so that slots of leaveCell and enterCell already see the column
    // pressed.
    mouseCol_ = c;
    if (r < 0 || c < 0)
        return;
    pressed_ = true;
    setCurrent(r, c);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e) {
    // Only a press that hit a cell sets pressed_, so a release after a press beside the cells
    // gives no click.
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    emit clicked();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    mouseCol_ = colAt(pt.x());
    if (rowAt(pt.y()) < 0 || mouseCol_ < 0)
        return;
    // The second release of a double click is no click of its own.
    pressed_ = false;
    emit doubleClicked();
}

void FlexGrid::focusInEvent(QFocusEvent*) {
    emit gotFocus();
}

} // namespace qel
