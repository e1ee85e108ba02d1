/*
 * Reads the bytes a node uses from a gateway over its link, again and again by timer, and shows
 * them as text in three tables, one per memory area. Init builds the area model, ConnectToNode
 * picks the node and StartTimer begins the passes. In each pass ReadMemory marks the wanted bytes
 * in image_, joins neighbours into runs, fetches these through readChunk and repaints the areas
 * whose values changed. Events run while a pass waits for an answer, so timer ticks, resizes and
 * StopTimer can arrive in its middle: InHere keeps passes from nesting, and passStopped lets one
 * end early.
 */
#include "plugin/monitors/DPMonitor.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "platform/EventPump.h"
#include "platform/Twips.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/ByteCellDelegate.h"
#include "plugin/monitors/PackedAreaSetup.h"

namespace kiv {

namespace {

constexpr int kMonitorRowTwips = 165;
// The request takes its byte count as a uint8_t, so 255 is the most one request can ask for; a
// larger count would be cut by the cast in readChunk.
constexpr int kMaxChunk = 255;
constexpr int32_t kAreaTexts[3] = {1061, 1062, 1063};

// The document element of the document a node belongs to (the node itself may be the document).
pugi::xml_node documentElement(pugi::xml_node node) {
    // A declaration or comments ahead of the root element are passed over. A null node has no
    // children and gives a null result.
    for (pugi::xml_node c : node.root().children()) {
        if (c.type() == pugi::node_element) {
            return c;
        }
    }
    return {};
}

int areaNumber(MemoryArea area) {
    return static_cast<int>(area);
}

double twipsPerPixel() {
    return qel::pixelsToTwips(1.0);
}

// A transaction whose trigger values are no numbers is not triggered: nothing here raises to the
// host.
bool triggered(pugi::xml_node transaction, pugi::xml_node options) {
    try {
        return IsTriggered(transaction, options);
    } catch (const qel::AutomationError&) {
        return false;
    }
}

// Sets a cell's text and background, making its item on first use.
void setCell(QTableWidget* grid, int row, int col, const QString& text, const QBrush& back) {
    QTableWidgetItem* item = grid->item(row, col);
    if (item == nullptr) {
        item = new QTableWidgetItem; // owned by the grid
        item->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, col, item);
    }
    item->setText(text);
    item->setBackground(back);
}

} // namespace

using qel::DescendantXPath;
using qel::FindByAttribute;
using qel::GetPropertyValue;
using qel::SelectNodes;

DPMonitor::DPMonitor(gwycfgDecl& link, TextSource texts, QWidget* parent)
    : QWidget(parent), link_(link), texts_(std::move(texts)) {
    // PaintArea takes its texts from image_, and a resize can call it before the first pass has
    // run.
    image_.fill(kUnused);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &DPMonitor::ReadMemory);
    for (int i = 0; i < 3; ++i) {
        panes_[i] = new QFrame(this);
        panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        captions_[i] = new QLabel(panes_[i]);
        captions_[i]->setFrameStyle(QFrame::Panel | QFrame::Raised);
        grids_[i] = new QTableWidget(panes_[i]);
        grids_[i]->horizontalHeader()->hide();
        grids_[i]->verticalHeader()->hide();
        grids_[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grids_[i]->setSelectionMode(QAbstractItemView::NoSelection);
        grids_[i]->setFocusPolicy(Qt::NoFocus);
        grids_[i]->setObjectName(QStringLiteral("MSFlexGrid1_%1").arg(i));
        QFont fixed = grids_[i]->font();
        // The hint makes Qt choose another fixed-width font where the named family is not
        // installed.
        fixed.setStyleHint(QFont::TypeWriter);
        fixed.setFamily(QStringLiteral("Monospace"));
        grids_[i]->setFont(fixed);
        // A view does not take ownership of its delegate, so the grid is made its parent. Each
        // grid has its own delegate and with it its own cache of texts.
        grids_[i]->setItemDelegate(new ByteCellDelegate(grids_[i]));
    }
}

DPMonitor::~DPMonitor() {
    timer_->stop();
}

QTableWidget* DPMonitor::grid(MemoryArea area) const {
    return grids_[areaNumber(area)];
}

QLabel* DPMonitor::caption(MemoryArea area) const {
    return captions_[areaNumber(area)];
}

double DPMonitor::property(const char* name, pugi::xml_node element) const {
    // A value that is no number counts as missing: nothing here raises to the host.
    try {
        return GetPropertyValue(name, element, options_);
    } catch (const qel::AutomationError&) {
        return 0;
    }
}

void DPMonitor::Init(int32_t /*MessageScheme*/, pugi::xml_node CurrentOptions,
                     pugi::xml_node CurrentConfig) {
    options_ = CurrentOptions;
    config_ = CurrentConfig;
    columnMode_ = 8;
    for (QTableWidget* g : grids_) {
        g->hide();
    }
    // The layout shared with the memory map: a configuration it cannot measure (no gateway
    // element, a place that is no number) uses no area.
    model_ = PackedAreaOf(options_, config_);
    MeasureAreas();
    for (QTableWidget* g : grids_) {
        g->show();
    }
    layoutPanes();
}

void DPMonitor::MeasureAreas() {
    for (int i = 0; i < 3; ++i) {
        const auto area = static_cast<MemoryArea>(i);
        // The text source may be empty; the model then gets an empty area name for the caption.
        captions_[i]->setText(
            QString::fromStdString(model_.Caption(area, texts_ ? texts_(kAreaTexts[i]) : "")));
    }
}

void DPMonitor::ConnectToNode(const std::string& NodeKey) {
    // The search starts from config_, so Init has to come first. An unknown key leaves node_ null,
    // and ReadMemory then returns without sending a request.
    node_ = FindByAttribute("NodeKey", NodeKey, documentElement(config_));
}

void DPMonitor::StartTimer() {
    timer_->setInterval(kReadInterval);
    timer_->start();
    // Has to be cleared before the direct call below, which would otherwise return at once. That
    // call gives the first values without waiting for an interval; if an earlier pass is still
    // waiting, InHere turns it away and the next tick reads.
    abort_ = false;
    ReadMemory();
}

void DPMonitor::StopTimer() {
    abort_ = true;
    // StartTimer clears abort_ but not this flag. A pass that is still waiting while the timer is
    // stopped and started again thus stays cancelled; ReadMemory resets the flag only when a new
    // pass begins.
    passCancelled_ = true;
    timer_->stop();
    timer_->setInterval(0);
}

void DPMonitor::Suspend() {
    abort_ = true;
    passCancelled_ = true;
    // Must be read before StopTimer, after which Running is false. For the same reason a second
    // Suspend in a row records false, and Continue then starts nothing.
    wasRunning_ = Running();
    StopTimer();
}

void DPMonitor::Continue() {
    if (wasRunning_) {
        StartTimer();
    }
}

bool DPMonitor::Running() const {
    return timer_->isActive() && timer_->interval() > 0;
}

void DPMonitor::mark(int32_t address, int32_t count) {
    if (count < 1) {
        return;
    }
    const long first = model_.AddressToIndex(address);
    // Only the part inside the image is marked: first -3 with count 5 sets indexes 0 and 1.
    for (long i = std::max(0L, first); i < first + count && i < PackedAreaModel::kImageSize; ++i) {
        image_[static_cast<size_t>(i)] = kNotRead;
    }
}

// Collects the bytes to read in the next pass. Overlapping objects do no harm here, since marking
// a byte twice leaves the same kNotRead.
void DPMonitor::markNode() {
    const auto whole = [this](const char* name, pugi::xml_node e) {
        return static_cast<int32_t>(std::lround(property(name, e)));
    };
    for (const auto& x : SelectNodes(node_, DescendantXPath("Type", "Data"))) {
        mark(whole("[Address]", x.node()), whole("[Length]", x.node()));
    }
    // The length in use can vary, so the largest one is read.
    for (const auto& x : SelectNodes(node_, DescendantXPath("Type", "VariableDataObject"))) {
        mark(whole("[Address]", x.node()), whole("[MaxLength]", x.node()));
    }
    for (int32_t counter : {model_.ReceiveCounterAddress(), model_.TransmitCounterAddress()}) {
        if (counter >= 0) {
            mark(counter, 1);
        }
    }
    for (const auto& x : SelectNodes(node_, DescendantXPath("Type", "Transaction"))) {
        if (triggered(x.node(), options_)) {
            mark(whole("[TriggerAddress]", x.node()), 1);
        }
    }
    if (model_.Handshake()) {
        // These are map indexes and not addresses, so they are set directly instead of through
        // mark, which would convert them. With InUsed() at 16 the bytes are 0, 1, 16 and 17.
        for (int i : {0, 1, model_.InUsed(), model_.InUsed() + 1}) {
            if (i >= 0 && i < PackedAreaModel::kImageSize) {
                image_[static_cast<size_t>(i)] = kNotRead;
            }
        }
    }
}

void DPMonitor::ReadMemory() {
    // A timer tick can arrive while a pass waits in readChunk. A nested pass would reset image_
    // under the outer one.
    if (abort_ || InHere) {
        return;
    }
    InHere = true;
    passCancelled_ = false;
    // Resets InHere on every way out, early returns and exceptions included; a flag left set would
    // block all later passes.
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{InHere};
    if (!node_) {
        return;
    }
    // The image is rebuilt from nothing in each pass, so the previous values are kept for
    // readChunk to compare with.
    const Image old = image_;
    image_.fill(kUnused);
    markNode();

    std::array<bool, 3> changed{};
    bool ended = false;
    const int allUsed = std::min(model_.AllUsed(), PackedAreaModel::kImageSize);
    int index = 0;
    while (index < allUsed && !ended) {
        if (image_[static_cast<size_t>(index)] != kNotRead) {
            ++index;
            continue;
        }
        // A run ends at the last used index of its area, because its addresses are all counted up
        // from the first byte's address. With indexes 4 to 9 wanted and an area ending at 7, the
        // runs are 4 to 7 and 8 to 9.
        const int last = model_.UsedEnd(model_.AreaOf(index)) - 1;
        int end = index;
        while (end < last && image_[static_cast<size_t>(end) + 1] != kUnused) {
            ++end;
        }
        const int32_t start = model_.IndexToAddress(index);
        // A run of 600 bytes is read as 255, 255 and 90. A skipped chunk does not stop the loop;
        // only EndPass ends the run and the pass.
        for (int offset = 0; offset <= end - index; offset += kMaxChunk) {
            const int count = std::min(kMaxChunk, end - index - offset + 1);
            if (readChunk(old, index + offset, start + offset, count, changed) == Chunk::EndPass) {
                ended = true;
                break;
            }
        }
        index = end + 1;
    }
    // Cleared before painting, so that a resize from here on paints again; layoutPanes leaves the
    // cells alone while the flag is set.
    InHere = false;
    if (ended || passStopped()) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (changed[static_cast<size_t>(i)]) {
            PaintArea(static_cast<MemoryArea>(i));
        }
    }
}

// Sends one request, waits for its answer and stores it in image_. Stored and Skipped let the pass
// go on, while EndPass gives up the remaining chunks too.
DPMonitor::Chunk DPMonitor::readChunk(const Image& old, int index, int32_t address, int count,
                                      std::array<bool, 3>& changed) {
    if (passStopped()) {
        return Chunk::EndPass;
    }
    const int16_t started =
        link_.MonReadFbDataRequest(static_cast<uint16_t>(address), static_cast<uint8_t>(count));
    uint8_t length = 0;
    const uint8_t* data = nullptr;
    if (started == 3 || started == 4) {
        if (!link_.IsOffline()) {
            // The port is gone: the collection below reports it once and takes the link offline.
            link_.setLinkLossReported(false);
            link_.GetResponse(length, data);
        }
        link_.SetOffline(true);
        return Chunk::EndPass;
    }
    if (started != 0) {
        return Chunk::EndPass;
    }
    int16_t status = 0;
    bool stopped = false;
    qel::waitUntil(
        [&] {
            stopped = passStopped();
            // Status 1 keeps the wait going and any other value ends it. The stop is tested first,
            // so no answer is collected here once the pass is stopped.
            return stopped || (status = link_.GetResponse(length, data)) != 1;
        },
        qel::WaitEvents::Run);
    // One last collection is made and its result dropped; image_ is not touched.
    if (stopped) {
        link_.GetResponse(length, data);
        return Chunk::EndPass;
    }
    // A stop can also come during the GetResponse call that ended the wait, when stopped is still
    // false, so it is tested again before anything is stored.
    if (passStopped()) {
        return Chunk::EndPass;
    }
    // A failed or empty answer costs only this chunk: its cells keep kNotRead and the pass
    // continues with the next one.
    if (status != 0 || length == 0 || data == nullptr) {
        return Chunk::Skipped;
    }
    // The smallest of three limits counts: the bytes received, the bytes asked for and the room
    // left in the image. An answer of 10 bytes to a request for 8 stores 8.
    const int stored = std::min<int>({length, count, PackedAreaModel::kImageSize - index});
    for (int i = 0; i < stored; ++i) {
        const auto cell = static_cast<size_t>(index + i);
        const int16_t value = data[i];
        if (old[cell] != value) {
            changed[static_cast<size_t>(areaNumber(model_.AreaOf(index + i)))] = true;
        }
        image_[cell] = value;
    }
    return Chunk::Stored;
}

void DPMonitor::setColumnMode(int32_t NewMode) {
    columnMode_ = NewMode;
    PaintAll();
}

void DPMonitor::setNonHex(bool NewNonHex) {
    // The number format changes the cell width as well as the texts, and so the column count,
    // which is why all areas are laid out anew.
    nonHex_ = NewNonHex;
    PaintAll();
}

QFont DPMonitor::Font() const {
    return captions_[0]->font();
}

void DPMonitor::setCaptionFont(const QFont& font) {
    for (QLabel* c : captions_) {
        c->setFont(font);
    }
    // The caption's height follows its font, and the grid below starts where the caption ends.
    layoutPanes();
}

void DPMonitor::PaintAll() {
    for (int i = 0; i < 3; ++i) {
        PaintArea(static_cast<MemoryArea>(i));
    }
}

void DPMonitor::PaintArea(MemoryArea area) {
    QTableWidget* g = grids_[static_cast<size_t>(areaNumber(area))];
    g->hide();
    const int cellTwips = PackedAreaModel::CellTwips(nonHex_);
    const int capacity = model_.Capacity(area);
    const double tpp = twipsPerPixel();
    AreaColumns layout =
        PackedAreaModel::LayoutAreaColumns(g->width(), 0, tpp, cellTwips, columnMode_, capacity);
    // The grid of an area without capacity stays hidden, and no areaPainted is sent for it.
    if (capacity <= 0) {
        return;
    }
    const int rowPx = qel::twipsToPixels(kMonitorRowTwips);
    // The layout above assumed no scroll bar. If its rows reach the grid's height, or the grid is
    // scrolled already, the bar's width is taken off and the columns are computed again, which can
    // give fewer per row.
    if (layout.rows * rowPx >= g->height() || g->verticalScrollBar()->value() > 0) {
        const int bar = g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
        layout = PackedAreaModel::LayoutAreaColumns(g->width(), bar, tpp, cellTwips, columnMode_,
                                                    capacity);
    }
    g->setHorizontalScrollBarPolicy(layout.bothScrollBars ? Qt::ScrollBarAsNeeded
                                                          : Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    g->setColumnCount(layout.cols);
    g->setRowCount(layout.rows);
    g->setColumnWidth(0, qel::twipsToPixels(PackedAreaModel::kHeaderTwips));
    for (int k = 1; k < layout.cols; ++k) {
        g->setColumnWidth(k, qel::twipsToPixels(cellTwips));
    }
    const int perRow = layout.cols - 1;
    const int first = model_.FirstIndex(area);
    const int usedEnd = model_.UsedEnd(area);
    const QBrush window = g->palette().brush(QPalette::Base);
    const QBrush header = g->palette().brush(QPalette::Button);
    for (int j = 0; j < layout.rows; ++j) {
        g->setRowHeight(j, rowPx);
        setCell(g, j, 0,
                QString::fromStdString(PackedAreaModel::RowHeader(area, j, perRow, nonHex_)),
                header);
        // setCell has just made the item if it was missing, so it exists here.
        g->item(j, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (int k = 1; k <= perRow; ++k) {
            // Column 0 is the address, so bytes start at column 1: with first 40 and 8 per row,
            // row 1, column 1 is index 48.
            const int index = first + j * perRow + k - 1;
            // Indexes from usedEnd on only fill up the grid. They get no colour and therefore
            // neither text nor a look into image_.
            const std::optional<QColor> colour =
                index < usedEnd ? model_.CellColour(index) : std::nullopt;
            const QString text = colour ? QString::fromStdString(PackedAreaModel::CellText(
                                              image_[static_cast<size_t>(index)], nonHex_))
                                        : QString();
            setCell(g, j, k, text, colour ? QBrush(*colour) : window);
        }
    }
    g->show();
    emit areaPainted(areaNumber(area));
}

void DPMonitor::layoutPanes() {
    // At a width of 600 each pane is 198 wide and they start at 0, 201 and 402, leaving gaps of 3
    // pixels and ending at 600.
    const int w = std::max(0, width() / 3 - 2);
    const int h = std::max(0, height());
    for (int i = 0; i < 3; ++i) {
        panes_[i]->setGeometry(i * (w + 3), 0, w, h);
        const QRect inner = panes_[i]->contentsRect();
        const int ch = captions_[i]->sizeHint().height();
        captions_[i]->setGeometry(inner.left(), inner.top(), inner.width(), ch);
        grids_[i]->setGeometry(inner.left(), inner.top() + ch, inner.width(),
                               std::max(0, inner.height() - ch));
        // During a pass image_ is only partly filled, so a resize then moves the grids without
        // painting cells from it.
        if (!InHere) {
            PaintArea(static_cast<MemoryArea>(i));
        }
    }
}

void DPMonitor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanes();
}

} // namespace kiv
