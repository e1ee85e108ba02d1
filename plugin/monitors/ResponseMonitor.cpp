/*
 * Shows a caption above two grids of one row each and fills them column by column. AddFrameSection
 * appends to the upper grid, while AddResponse rebuilds the lower one; ClearFrame empties both and
 * ClearResponse the lower alone. Everything sits in an inner widget, which resizeEvent fits inside
 * the frame's border before layoutInside shares out its height.
 */
#include "plugin/monitors/ResponseMonitor.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>

#include "platform/Twips.h"

namespace kiv {

namespace {

constexpr int kSectionTwips = 1800;
constexpr int kByteTwips = 310;
constexpr int kByteRowTwips = 175;
constexpr int kCaptionTwips = 240;

// The grid starts with its single row and no column. Clearing later sets only the column count to
// 0, so the row and its height stay for the next filling.
QTableWidget* makeGrid(QWidget* parent) {
    auto* g = new QTableWidget(1, 0, parent);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    // The panes are low and the byte columns narrow: a row no higher than its text, and texts
    // cut rather than replaced by an ellipsis.
    g->setTextElideMode(Qt::ElideNone);
    g->setRowHeight(0, g->fontMetrics().height() + 4);
    return g;
}

void setFirstRow(QTableWidget* g, int col, const QString& text) {
    auto* item = new QTableWidgetItem(text); // owned by the grid
    // Enabled alone: the cell is drawn as normal text but can be neither selected nor edited.
    item->setFlags(Qt::ItemIsEnabled);
    g->setItem(0, col, item);
}

} // namespace

ResponseMonitor::ResponseMonitor(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    inside_ = new QWidget(this);
    label_ = new QLabel(inside_);
    label_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label_->setFixedHeight(qel::twipsToPixels(kCaptionTwips));
    sections_ = makeGrid(inside_);
    bytes_ = makeGrid(inside_);
    sections_->setObjectName(QStringLiteral("MSFlexGrid1"));
    bytes_->setObjectName(QStringLiteral("MSFlexGrid2"));
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(9.75);
    bytes_->setFont(courier);
    // Replaces the height makeGrid took from the grid's first font, before Courier was set.
    bytes_->setRowHeight(0, qel::twipsToPixels(kByteRowTwips));
    ClearFrame();
}

void ResponseMonitor::AddFrameSection(const std::string& Name) {
    // The count before growing is the index of the new column.
    const int col = sections_->columnCount();
    sections_->setColumnCount(col + 1);
    sections_->setColumnWidth(col, qel::twipsToPixels(kSectionTwips));
    setFirstRow(sections_, col, QString::fromStdString(Name));
}

void ResponseMonitor::ClearFrame() {
    sections_->setColumnCount(0);
    bytes_->setColumnCount(0);
}

void ResponseMonitor::ClearResponse() {
    bytes_->setColumnCount(0);
}

void ResponseMonitor::AddResponse(const std::vector<uint8_t>& Bytes) {
    // Going through 0 columns deletes the items of the previous answer. An empty answer leaves the
    // row without columns.
    bytes_->setColumnCount(0);
    bytes_->setColumnCount(static_cast<int>(Bytes.size()));
    for (size_t i = 0; i < Bytes.size(); ++i) {
        const int col = static_cast<int>(i);
        bytes_->setColumnWidth(col, qel::twipsToPixels(kByteTwips));
        char text[4];
        std::snprintf(text, sizeof text, "%02X", Bytes[i]);
        setFirstRow(bytes_, col, QString::fromLatin1(text));
    }
}

std::string ResponseMonitor::Caption() const {
    return label_->text().toStdString();
}

void ResponseMonitor::setCaption(const std::string& caption) {
    label_->setText(QString::fromStdString(caption));
}

QFont ResponseMonitor::Font() const {
    return sections_->font();
}

void ResponseMonitor::setSectionFont(const QFont& font) {
    sections_->setFont(font);
    label_->setFont(font);
}

void ResponseMonitor::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // contentsRect leaves out the sunken border, so the grids do not cover it.
    inside_->setGeometry(contentsRect());
    layoutInside();
}

// Gives the caption its fixed height and halves the rest, with one pixel between the grids. At
// height 100 with a caption of 16, 84 remain: the upper grid gets 42 and the lower 41.
void ResponseMonitor::layoutInside() {
    const int w = inside_->width();
    const int h = inside_->height();
    int top = 0;
    // Without a caption the label gives up its row and the grids start at the top.
    if (label_->text().isEmpty()) {
        label_->hide();
    } else {
        label_->show();
        label_->setGeometry(0, 0, w, label_->height());
        top = label_->height();
    }
    const int a = h - top;
    // Held at 0 because a panel lower than its caption leaves a negative rest.
    const int a1 = std::max(0, a / 2);
    const int a2 = std::max(0, a - a / 2 - 1);
    sections_->setGeometry(0, top, w, a1);
    bytes_->setGeometry(0, top + a1 + 1, w, a2);
}

} // namespace kiv
