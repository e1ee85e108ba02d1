/*
 * Shows a recorded log in a table under two heading rows and writes it to a text file on request.
 * Load keeps the bytes, the buffer size and the vendor, then FillLogGrids hands the bytes to the
 * table model and lines up the three grids. The headings are separate one-row tables, so their
 * column widths must be set to match the log table's. The text file is built from the kept bytes
 * rather than from the table, and its dialogs and errors are handled in CreateTextFile and the
 * button's handler.
 */
#include "plugin/monitors/frmLogMonitor.h"

#include "language/Parlance.h"
#include "platform/AutomationError.h"
#include "platform/CodePage.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/monitors/LogRecord.h"
#include "plugin/monitors/LogTableModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace kiv {
namespace {

constexpr int32_t kTextLogCaption = 1239;
constexpr int32_t kTextClose = 1231;
constexpr int32_t kTextCreate = 1237;
constexpr int32_t kTextFilter = 1238;
constexpr int32_t kTextOverwrite = 1107;
constexpr int32_t kTextOverwriteTitle = 1108;
// One text for each of the first eight columns of MSFlexGrid3; the same three texts serve columns
// 2 to 4 and 5 to 7.
constexpr int32_t kHeadings[] = {1240, 1236, 1228, 1229, 1230, 1228, 1229, 1230};

// Twips of the layout.
constexpr int kNumberWidth = 600;
constexpr int kByteWidth = 540;
// Must follow kByteWidth: 6 * 540 = 3240 here, and 3 * 540 = 1620 for one band.
constexpr int kBytesWidth = 3240; // six byte columns
constexpr int kBandWidth = 1620;  // three byte columns
constexpr int kPictureWidth = 9000;
constexpr int kPictureHeight = 5400;

int px(int twips) {
    return qel::twipsToPixels(twips);
}

// Makes a one-row table that serves as a heading: no headers, scroll bars, editing, selection or
// focus, so the user cannot move it out of line with the log below.
QTableWidget* headingGrid(QWidget* parent, const char* name, int columns) {
    auto* grid = new QTableWidget(1, columns, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setBackgroundRole(QPalette::Button);
    return grid;
}

void setCentred(QTableWidget* grid, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    // The table owns the item and deletes the one it replaces, so filling the headings again
    // leaves nothing behind.
    grid->setItem(0, column, item);
}

} // namespace

frmLogMonitor::frmLogMonitor(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      clock_([] { return QDateTime::currentDateTime(); }) {
    setObjectName("frmLogMonitor");
    setProperty(qel::kTextIdProperty, kTextLogCaption);
    setWindowTitle("Log");

    Picture1_ = new QWidget(this);
    Picture1_->setObjectName("Picture1");
    Picture1_->setFixedSize(px(kPictureWidth), px(kPictureHeight));
    // Five columns: number, time, the RX and TX bands, and a strip above the scroll bar.
    // MSFlexGrid3 has nine because each band is split into three byte columns.
    MSFlexGrid2_ = headingGrid(Picture1_, "MSFlexGrid2", 5);
    MSFlexGrid3_ = headingGrid(Picture1_, "MSFlexGrid3", 9);
    MSFlexGrid1_ = new QTableView(Picture1_);
    MSFlexGrid1_->setObjectName("MSFlexGrid1");
    MSFlexGrid1_->horizontalHeader()->hide();
    MSFlexGrid1_->verticalHeader()->hide();
    MSFlexGrid1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1_->setSelectionMode(QAbstractItemView::NoSelection);
    MSFlexGrid1_->setFrameShape(QFrame::NoFrame);
    // Every row is one line high; the view then needs no per-row measuring for thousands of rows.
    MSFlexGrid1_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    model_ = new LogTableModel(this);
    MSFlexGrid1_->setModel(model_);

    Command1_ = new QPushButton("Close", this);
    Command1_->setObjectName("Command1");
    Command1_->setProperty(qel::kTextIdProperty, kTextClose);
    Command1_->setDefault(true);
    Command2_ = new QPushButton("Create text file", this);
    Command2_->setObjectName("Command2");
    Command2_->setProperty(qel::kTextIdProperty, kTextCreate);
    connect(Command1_, &QPushButton::clicked, this, &QDialog::hide);
    connect(Command2_, &QPushButton::clicked, this, [this] {
        // An exception must not escape into Qt's event loop, so whatever CreateTextFile lets
        // through ends here in a message.
        try {
            CreateTextFile();
        } catch (const std::exception& e) {
            qel::msgBox(e.what(), qel::mb::OKOnly | qel::mb::Exclamation, formText(kTextCreate));
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1_);
    buttons->addWidget(Command2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picture1_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    relabelForm(this);
}

frmLogMonitor::~frmLogMonitor() = default;

void frmLogMonitor::ShowMe(const std::vector<uint8_t>& data, int32_t bufferSize,
                           const std::string& vendor) {
    Load(data, bufferSize, vendor);
    exec();
}

void frmLogMonitor::Load(const std::vector<uint8_t>& data, int32_t bufferSize,
                         const std::string& vendor) {
    // The model is given a pointer to this member, not to the caller's vector, so the bytes must
    // stay here as long as the table shows them.
    data_ = data;
    bufferSize_ = bufferSize;
    vendor_ = vendor;
    // Must follow each change of data_, so that the model is set up again for the new bytes.
    FillLogGrids();
}

void frmLogMonitor::FillLogGrids() {
    const int inner = Picture1_->width();
    const int scrollWidth = qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent);

    // A longer log than the buffer (its length changed after the start) still shows whole.
    model_->setLog(&data_, std::max(bufferSize_, 0));
    MSFlexGrid1_->verticalHeader()->setDefaultSectionSize(MSFlexGrid1_->fontMetrics().height() + 4);
    // The headings take the same height as a log row; a font height of 13 gives 17.
    const int rowHeight = MSFlexGrid1_->verticalHeader()->defaultSectionSize();

    for (QTableWidget* grid : {MSFlexGrid2_, MSFlexGrid3_}) {
        grid->setRowHeight(0, rowHeight);
        grid->setGeometry(0, 0, inner, rowHeight);
    }
    // Both headings were placed at the top; this one moves down to become the second line.
    MSFlexGrid3_->move(0, rowHeight);
    setCentred(MSFlexGrid2_, 2, QStringLiteral("RX"));
    setCentred(MSFlexGrid2_, 3, QStringLiteral("TX"));
    for (int column = 0; column < 8; ++column) {
        setCentred(MSFlexGrid3_, column, QString::fromStdString(formText(kHeadings[column])));
    }
    // The log starts one pixel inside the second heading: with rows of 17 it begins at 33 instead
    // of 34.
    const int top = 2 * rowHeight - 1;
    MSFlexGrid1_->setGeometry(0, top, inner, Picture1_->height() - top);

    // A large screen font would cut "0xDD" in the narrow byte columns: they grow to fit it, and
    // the time column gives the room.
    const int byteWidth =
        std::max(px(kByteWidth), MSFlexGrid1_->fontMetrics().horizontalAdvance("0xDD") + 16);
    const int bandWidth = std::max(px(kBandWidth), 3 * byteWidth);
    // The time column takes what the others leave: of 600 pixels, 40 for the number and 252 for
    // six bytes leave 308.
    int timeWidth = inner - (px(kNumberWidth) + std::max(px(kBytesWidth), 6 * byteWidth));
    // Once the rows reach the view's height, room for the scroll bar is taken from the time
    // column. In a view of 327 pixels, 19 rows of 17 need 323 and fit, while 20 need 340 and cost
    // the time column a bar of 17, leaving 291.
    if (model_->rowCount() * rowHeight >= MSFlexGrid1_->height()) {
        timeWidth -= scrollWidth;
    }
    MSFlexGrid1_->setColumnWidth(0, px(kNumberWidth));
    MSFlexGrid1_->setColumnWidth(1, timeWidth);
    for (int column = 2; column < 8; ++column) {
        MSFlexGrid1_->setColumnWidth(column, byteWidth);
        MSFlexGrid3_->setColumnWidth(column, byteWidth);
    }
    MSFlexGrid2_->setColumnWidth(0, px(kNumberWidth));
    MSFlexGrid3_->setColumnWidth(0, px(kNumberWidth));
    MSFlexGrid2_->setColumnWidth(1, timeWidth);
    MSFlexGrid3_->setColumnWidth(1, timeWidth);
    MSFlexGrid2_->setColumnWidth(2, bandWidth);
    MSFlexGrid2_->setColumnWidth(3, bandWidth);
    // This strip fills the heading above the scroll bar. Without a bar the time column is wider
    // and pushes the strip past the right edge.
    MSFlexGrid2_->setColumnWidth(4, scrollWidth);
    MSFlexGrid3_->setColumnWidth(8, scrollWidth);
}

// Takes the time from clock_ at the moment of the call, so the stamp tells when the text was
// built, not when the log was loaded.
std::string frmLogMonitor::LogText() const {
    return JoinLogText(
        BuildLogText(data_, vendor_, LogTimeStamp(clock_()), formText, qel::ansiCodePage()));
}

void frmLogMonitor::CreateTextFile() {
    const std::string title = formText(kTextCreate);
    const std::string filter = formText(kTextFilter) + " (*.txt)";
    std::string initial = "log.txt";
    std::filesystem::path target;
    // Repeats until a name is settled: a new name or Yes leaves the loop towards saving, No asks
    // for another name, and cancelling either dialog ends the call with nothing written.
    for (;;) {
        const std::optional<std::string> chosen =
            qel::saveFileDialog(title, filter, initial, "txt");
        if (!chosen || chosen->empty()) {
            return;
        }
        std::error_code error;
        // This form of exists reports trouble through error instead of throwing. A path that
        // cannot be checked counts as new, and the save then shows whether it can be written.
        if (!std::filesystem::exists(*chosen, error)) {
            target = *chosen;
            break;
        }
        const int answer =
            qel::msgBox(formText(kTextOverwrite), qel::mb::YesNoCancel | qel::mb::Question,
                        formText(kTextOverwriteTitle));
        if (answer == qel::mb::Yes) {
            target = *chosen;
            break;
        }
        if (answer != qel::mb::No) {
            return;
        }
        // After No the file dialog opens again with the refused name, ready to be altered.
        initial = *chosen;
    }
    qel::WaitCursor wait;
    try {
        // Other kinds of exception pass through to the handler on the button.
        qel::saveFile(target, LogText());
    } catch (const qel::AutomationError& e) {
        // The old file is still whole; the user learns that the new one was not written.
        qel::msgBox(e.description(), qel::mb::OKOnly | qel::mb::Exclamation, title);
        return;
    }
    // Reached only after a successful save, so a file that could not be written is not remembered.
    qel::rememberUsedFile(target.string());
}

} // namespace kiv
