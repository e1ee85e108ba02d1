/*
 * Keeps one mark per byte of a gateway's packed memory image and shows the marks as coloured cells
 * in three tables, one per area. Init builds the model that converts addresses to map indexes;
 * Fill collects addresses from the XML and hands them to MarkBytes; Paint turns each index into a
 * colour through IndexColour. Marks add up over successive Fill calls, which is how a byte claimed
 * twice is noticed, so a refresh has to start with Clear. Resizing paints as well: a box's resize
 * event arrives in eventFilter, and layoutBox then sizes the table and repaints it.
 */
#include "plugin/monitors/DPColorGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/monitors/MonitorColours.h"
#include "plugin/monitors/PackedAreaSetup.h"

namespace kiv {

namespace {

constexpr int32_t kColorAreaTexts[3] = {1061, 1062, 1063};
constexpr int32_t kTextGeneral = 1094;
constexpr int32_t kTextStatus = 1259;
constexpr int32_t kTextOccupied = 1260;
const QColor kOccupiedColour(224, 224, 224);

struct Legend {
    const char* key;
    QColor colour;
};
// The order has to match the texts array in Init, because both are paired with legendTexts_ by
// index. The key only names the panel object.
const Legend kLegend[5] = {{"InArea", kInColour},
                           {"OutArea", kOutColour},
                           {"GeneralArea", kBothColour},
                           {"Status", kTriggerColour},
                           {"Occupied", kOccupiedColour}};

std::vector<pugi::xml_node> descendantsOfType(pugi::xml_node from, const char* type) {
    std::vector<pugi::xml_node> out;
    for (const pugi::xpath_node& n : qel::SelectNodes(from, qel::DescendantXPath("Type", type))) {
        out.push_back(n.node());
    }
    return out;
}

// Evaluating a transaction with unusable trigger values raises an AutomationError. It counts as
// not triggered, so one such entry does not end the loop in Fill.
bool isTriggered(pugi::xml_node transaction, pugi::xml_node options) {
    try {
        return IsTriggered(transaction, options);
    } catch (const qel::AutomationError&) {
        return false;
    }
}

// The cell's item, made on first use; cells carry no text, only their background.
void setBackground(QTableWidget* grid, int row, int col, const QBrush& back) {
    QTableWidgetItem* item = grid->item(row, col);
    if (item == nullptr) {
        item = new QTableWidgetItem; // owned by the grid
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, col, item);
    }
    item->setBackground(back);
}

} // namespace

DPColorGrid::DPColorGrid(QWidget* parent) : QWidget(parent), StatusBar2(new QStatusBar(this)) {
    setObjectName("DPColorGrid");
    for (int i = 0; i < 3; ++i) {
        boxes_[i] = new QWidget(this);
        boxes_[i]->setObjectName(QString("Picture1_%1").arg(i));
        titles_[i] = new QLabel(boxes_[i]);
        titles_[i]->setObjectName(QString("Label1_%1").arg(i));
        titles_[i]->setTextFormat(Qt::PlainText);
        // layoutBox derives the height of the title bar from this label, so the height is fixed
        // here, before Init sets any caption.
        titles_[i]->setFixedHeight(titles_[i]->sizeHint().height());
        QTableWidget* g = new QTableWidget(boxes_[i]);
        g->setObjectName(QString("MSFlexGrid1_%1").arg(i));
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->setSelectionMode(QAbstractItemView::NoSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setFocusPolicy(Qt::NoFocus);
        g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // At 96 dpi a cell of 150 twips is 10 pixels wide and a row of 165 twips 11 pixels high.
        // Without the lower minimum the headers could force the sections to a larger size.
        g->horizontalHeader()->setMinimumSectionSize(1);
        g->verticalHeader()->setMinimumSectionSize(1);
        grids_[i] = g;
        boxFrames_[i].setStyle(qel::COutlookBorder::Sunken);
        boxFrames_[i].Init(this, boxes_[i]);
        titleFrames_[i].setStyle(qel::COutlookBorder::Raised);
        titleFrames_[i].Init(boxes_[i], titles_[i]);
        // The boxes are plain QWidgets, so their resize and paint events are handled by this
        // object's eventFilter instead of a subclass.
        boxes_[i]->installEventFilter(this);
    }
    StatusBar2->setObjectName("StatusBar2");
    StatusBar2->setSizeGripEnabled(false);
    for (size_t k = 0; k < legendTexts_.size(); ++k) {
        auto* panel = new QWidget(StatusBar2);
        panel->setObjectName(kLegend[k].key);
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(2, 0, 2, 0);
        auto* picture = new QLabel(panel);
        QPixmap swatch(12, 12);
        swatch.fill(kLegend[k].colour);
        picture->setPixmap(swatch);
        legendTexts_[k] = new QLabel(panel);
        legendTexts_[k]->setTextFormat(Qt::PlainText);
        row->addWidget(picture);
        row->addWidget(legendTexts_[k]);
        StatusBar2->addWidget(panel);
    }
}

void DPColorGrid::Init(int32_t /*MessageScheme*/, pugi::xml_node CurrentOptions,
                       pugi::xml_node CurrentConfig, const std::string& InName,
                       const std::string& OutName) {
    columnMode_ = 8;
    const std::string texts[5] = {InName, OutName, formText(kTextGeneral), formText(kTextStatus),
                                  formText(kTextOccupied)};
    for (size_t k = 0; k < legendTexts_.size(); ++k) {
        legendTexts_[k]->setText(QString::fromStdString(texts[k] + "  "));
    }
    // The tables stay hidden while model and captions change. No cells are painted here and the
    // marks are left alone, so the new layout appears with the next Paint or resize.
    for (QTableWidget* g : grids_) {
        g->hide();
    }
    // property() and isTriggered evaluate against options_, so Init has to run before the first
    // Fill.
    options_ = CurrentOptions;
    config_ = CurrentConfig;
    model_ = PackedAreaOf(options_, config_);
    for (int i = 0; i < 3; ++i) {
        titles_[i]->setText(QString::fromStdString(
            model_.Caption(static_cast<MemoryArea>(i), formText(kColorAreaTexts[i]))));
    }
    for (QTableWidget* g : grids_) {
        g->show();
    }
}

double DPColorGrid::property(const char* name, pugi::xml_node element) const {
    // A value that is no number counts as missing: the map raises nothing to the host.
    try {
        return qel::GetPropertyValue(name, element, options_);
    } catch (const qel::AutomationError&) {
        return 0;
    }
}

void DPColorGrid::Clear() {
    byteMap_.fill(Free);
}

DPColorGrid::MarkCode DPColorGrid::Mark(int index) const {
    if (index < 0 || index >= PackedAreaModel::kImageSize) {
        return Free;
    }
    return static_cast<MarkCode>(byteMap_[static_cast<size_t>(index)]);
}

void DPColorGrid::MarkBytes(int32_t Address, int32_t Length, MarkCode code, bool triggerPass) {
    // Bytes outside the map (a negative address, a configuration past the area rules) are
    // skipped; clamping first also keeps a huge length from looping.
    const int64_t first = model_.AddressToIndex(Address);
    // The sum is taken in 64 bits, so address plus length cannot overflow. With first -2 and
    // Length 5, from is 0 and to is 3: indexes 0 to 2 are marked. A negative Length counts as 0
    // and marks nothing.
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(first + std::max(Length, 0), PackedAreaModel::kImageSize);
    for (int64_t i = from; i < to; ++i) {
        uint8_t& entry = byteMap_[static_cast<size_t>(i)];
        // The old mark decides, not the new code: a byte marked In becomes Collision when Out
        // claims it, and also when a second In or a trigger does. Once a Collision, it stays one
        // until Clear.
        entry = entry != Free ? Collision : (triggerPass ? TriggerOrCounter : code);
    }
}

void DPColorGrid::markElement(pugi::xml_node element, bool triggerPass) {
    auto whole = [&](const char* name, pugi::xml_node e) {
        return static_cast<int32_t>(std::lround(property(name, e)));
    };
    for (pugi::xml_node data : descendantsOfType(element, "Data")) {
        // The direction is a property of the data object's parent. 1 gives Out and 2 gives In; a
        // value that is no number gives 0, which is Free, so a free byte then stays free.
        const auto code = static_cast<MarkCode>(whole("[InstanceType]", data.parent()) & 0xFF);
        MarkBytes(whole("[Address]", data), whole("[Length]", data), code, triggerPass);
    }
    // Objects of variable length occupy their largest size, so MaxLength is marked here where the
    // loop above takes Length.
    for (pugi::xml_node data : descendantsOfType(element, "VariableDataObject")) {
        const auto code = static_cast<MarkCode>(whole("[InstanceType]", data.parent()) & 0xFF);
        MarkBytes(whole("[Address]", data), whole("[MaxLength]", data), code, triggerPass);
    }
}

void DPColorGrid::Fill(const std::vector<std::string>& NodeKeys, bool LastNode,
                       pugi::xml_node Node) {
    // A key without an element is skipped. A key given twice marks its bytes twice and so shows
    // them as collisions.
    for (const std::string& key : NodeKeys) {
        const pugi::xml_node element = qel::FindByAttribute("NodeKey", key, Node);
        if (element) {
            markElement(element, false);
        }
    }
    // This search covers the whole of Node, whatever the keys are. Filling the same Node twice
    // between two Clears therefore turns its trigger bytes into collisions.
    for (pugi::xml_node t : descendantsOfType(Node, "Transaction")) {
        if (isTriggered(t, options_)) {
            MarkBytes(static_cast<int32_t>(std::lround(property("[TriggerAddress]", t))), 1,
                      TriggerOrCounter, true);
        }
    }
    // The counter bytes come from the model and not from Node, so LastNode should be true for one
    // Fill per refresh; a second one would mark them as collisions. An address below 0 means that
    // there is no such counter.
    if (LastNode) {
        if (model_.ReceiveCounterAddress() > -1) {
            MarkBytes(model_.ReceiveCounterAddress(), 1, TriggerOrCounter, false);
        }
        if (model_.TransmitCounterAddress() > -1) {
            MarkBytes(model_.TransmitCounterAddress(), 1, TriggerOrCounter, false);
        }
    }
}

std::optional<QColor> DPColorGrid::IndexColour(int e, int limit) const {
    if (e < 0 || e >= PackedAreaModel::kImageSize || e >= limit) {
        return std::nullopt;
    }
    switch (Mark(e)) {
    case Free:
        // An unmarked byte falls back to the model's own colour for that index, which may be none.
        return model_.CellColour(e);
    case In:
        return kInColour;
    case Out:
        return kOutColour;
    case TriggerOrCounter:
        return kTriggerColour;
    // Takes Collision and also any code above 4: markElement masks the instance type to 8 bits but
    // does not check its range, so a type of 7 ends up here.
    default:
        return kBothColour;
    }
}

void DPColorGrid::Paint() {
    for (int i = 0; i < 3; ++i) {
        PaintArea(static_cast<MemoryArea>(i));
    }
}

void DPColorGrid::setColumnMode(int32_t NewMode) {
    columnMode_ = NewMode;
    Paint();
}

void DPColorGrid::PaintArea(MemoryArea area) {
    QTableWidget* g = grids_[static_cast<size_t>(area)];
    g->hide();
    const int count = model_.Capacity(area);
    const double tpp = qel::pixelsToTwips(1.0);
    // The first layout assumes no scroll bar. Its row count then shows whether one is needed.
    AreaColumns layout =
        PackedAreaModel::LayoutAreaColumns(g->width(), 0, tpp, kCellTwips, columnMode_, count);
    // An area without capacity leaves its table hidden and sends no areaPainted.
    if (count <= 0) {
        return;
    }
    const int rowPx = qel::twipsToPixels(kRowTwips);
    // When the rows fill the height or the table is already scrolled, the columns are laid out
    // again with the bar's width taken off. For example, 20 rows of 11 pixels need 220, so a table
    // 200 high takes this path.
    if (layout.rows * rowPx >= g->height() || g->verticalScrollBar()->value() > 0) {
        const int bar = g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
        layout = PackedAreaModel::LayoutAreaColumns(g->width(), bar, tpp, kCellTwips, columnMode_,
                                                    count);
    }
    g->setHorizontalScrollBarPolicy(layout.bothScrollBars ? Qt::ScrollBarAsNeeded
                                                          : Qt::ScrollBarAlwaysOff);
    g->setColumnCount(layout.cols);
    g->setRowCount(layout.rows);
    g->setColumnWidth(0, qel::twipsToPixels(PackedAreaModel::kHeaderTwips));
    for (int k = 1; k < layout.cols; ++k) {
        g->setColumnWidth(k, qel::twipsToPixels(kCellTwips));
    }
    // Column 0 holds the row address, so one column fewer is left for bytes.
    const int perRow = layout.cols - 1;
    const int first = model_.FirstIndex(area);
    const int limit = model_.UsedEnd(area);
    const QBrush window = g->palette().brush(QPalette::Base);
    for (int r = 0; r < layout.rows; ++r) {
        g->setRowHeight(r, rowPx);
        QTableWidgetItem* header = g->item(r, 0);
        if (header == nullptr) {
            header = new QTableWidgetItem; // owned by the grid
            header->setFlags(Qt::ItemIsEnabled);
            // Hex letters are narrower than digits: addresses line up at their first digit.
            header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            g->setItem(r, 0, header);
        }
        header->setText(QString::fromStdString(PackedAreaModel::RowHeader(area, r, perRow, false)));
        for (int c = 1; c <= perRow; ++c) {
            // Cells run row by row through the map: with first 100 and 8 per row, row 2, column 3
            // is index 100 + 16 + 3 - 1 = 118. The last row can reach past limit; those cells get
            // no colour and take the window brush.
            const std::optional<QColor> colour = IndexColour(first + r * perRow + c - 1, limit);
            setBackground(g, r, c, colour ? QBrush(*colour) : window);
        }
    }
    g->show();
    emit areaPainted(static_cast<int>(area));
}

void DPColorGrid::resizeEvent(QResizeEvent*) {
    // Three boxes with a step of w + 3 fill the width: at 300 pixels w is 98 and the boxes start
    // at 0, 101 and 202, so the last one ends at 300.
    const int w = std::max(0, width() / 3 - 2);
    const int barHeight = StatusBar2->sizeHint().height();
    const int h = std::max(0, height() - barHeight);
    for (int i = 0; i < 3; ++i) {
        boxFrames_[i].Move(i * (w + 3), 0, w, h);
    }
    StatusBar2->setGeometry(0, height() - barHeight, width(), barHeight);
    // The box frames are drawn by paintEvent on this widget, so they need a repaint at their new
    // places.
    update();
}

void DPColorGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const qel::COutlookBorder& frame : boxFrames_) {
        frame.Paint(p);
    }
}

bool DPColorGrid::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 3; ++i) {
        if (watched != boxes_[i]) {
            continue;
        }
        if (event->type() == QEvent::Resize) {
            layoutBox(i);
        } else if (event->type() == QEvent::Paint) {
            // Painting on the box from here is allowed because the filter runs while the box's own
            // paint event is being delivered. The painter must be gone before the event goes on to
            // the box, which the end of this block ensures.
            QPainter p(boxes_[i]);
            titleFrames_[i].Paint(p);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DPColorGrid::layoutBox(int i) {
    const int bw = boxes_[i]->width();
    // The frame surrounds the label, so the inset counts twice, above and below. The table takes
    // the height that is left, never less than 0.
    titleFrames_[i].Move(0, 0, bw, titles_[i]->height() + 2 * titleFrames_[i].inset());
    const int top = titleFrames_[i].Height();
    grids_[i]->setGeometry(0, top, bw, std::max(0, boxes_[i]->height() - top));
    // The number of columns depends on the table's width, so each resize needs a new layout of the
    // cells and not just a redraw.
    PaintArea(static_cast<MemoryArea>(i));
}

} // namespace kiv
