/*
 * Shows a block of status bytes in a two-column table and sends single bytes to an address typed
 * into the table's last two rows. Fill reads the bytes first, then sets the names, puts the two
 * editors into their rows and widens the window to suit the names. Row heights, window size and
 * button places depend on each other, so placeButtons runs after every change of height or size.
 * closed_ is set when the dialog ends and keeps a late read from touching the table.
 */
#include "plugin/monitors/frmFBStatus.h"

#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/editors/frame/FrameObject.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/StatusItemName.h"

#include <QPushButton>
#include <QTableWidget>

namespace kiv {
namespace {

constexpr int kRows = 18;
constexpr int kStatusBytes = 16;
// The status bytes take rows 0 to 15, so the two editor rows come right after them and kRows must
// stay kStatusBytes + 2.
constexpr int kAddressRow = 16;
constexpr int kValueRow = 17;
constexpr int16_t kHexType = 7;

} // namespace

frmFBStatus::frmFBStatus(gwycfgDecl& link, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      link_(link), MSFlexGrid1(new QTableWidget(kRows, 2, this)), FrameObject1(new FrameObject),
      FrameObject2(new FrameObject), cmdWrite(new QPushButton("Write", this)),
      cmdUpdate(new QPushButton("Update", this)) {
    setObjectName("frmFBStatus");
    setWindowTitle("Status");
    MSFlexGrid1->setObjectName("MSFlexGrid1");
    SetUpFixedGrid(*MSFlexGrid1);
    // The grid's own row height until rows take the value editor's height.
    for (int row = 0; row < kRows; ++row) {
        MSFlexGrid1->setRowHeight(row, qel::twipsToPixels(240));
    }
    FrameObject1->setObjectName("FrameObject1");
    FrameObject2->setObjectName("FrameObject2");
    cmdWrite->setObjectName("cmdWrite");
    cmdUpdate->setObjectName("cmdUpdate");
    // Without this, Enter in one of the editors could press a button of the dialog and start a
    // read or a write.
    cmdWrite->setAutoDefault(false);
    cmdUpdate->setAutoDefault(false);
    connect(cmdWrite, &QPushButton::clicked, this, &frmFBStatus::Write);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmFBStatus::ReadStatusGrid);
    setFixedSize(qel::twipsToPixels(4680), qel::twipsToPixels(4995));
}

frmFBStatus::~frmFBStatus() = default;

void frmFBStatus::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The table covers the whole window and the buttons lie on top of its lower end, which is why
    // placeButtons raises them.
    MSFlexGrid1->setGeometry(rect());
    // The names take two thirds: a width of 312 gives 208 for the names and 104 for the values.
    const int nameWidth = static_cast<int>(width() / 1.5);
    MSFlexGrid1->setColumnWidth(0, nameWidth);
    MSFlexGrid1->setColumnWidth(1, width() - nameWidth);
    placeButtons();
}

void frmFBStatus::Fill(pugi::xml_node CurrentOptions) {
    ReadStatusGrid();
    static const char* const kFixedNames[] = {"Fieldbus ID High",
                                              "Fieldbus ID Low",
                                              "Sub Network Type High",
                                              "Sub Network Type Low",
                                              "Protocol Type High",
                                              "Protocol Type Low",
                                              "High byte of the module software version",
                                              "Low byte of the module software version"};
    for (int row = 0; row < kStatusBytes; ++row) {
        // Rows 0 to 7 ask for the status items 1 to 8 by number; rows 8 to 15 take the fixed names
        // 0 to 7.
        SetNameCell(*MSFlexGrid1, row,
                    row < 8 ? StatusItemName(CurrentOptions, static_cast<int16_t>(row + 1))
                            : QString(kFixedNames[row - 8]));
    }
    setValueRow(kAddressRow, "Address", FrameObject1);
    FrameObject1->Init("Address", kHexType, "0", 0, 2048);
    setValueRow(kValueRow, "Value", FrameObject2);
    FrameObject2->Init("Value", kHexType, "0", 0, 255);
    // The share 1 / 1.5 must match the column split in resizeEvent, or the width worked out here
    // would not suit the name column.
    setFixedSize(WidthForNames(*MSFlexGrid1, 1 / 1.5, width()), height());
    // Called directly because an unchanged window size brings no resize event, though the editor
    // rows have just changed height.
    placeButtons();
}

void frmFBStatus::ShowMe(pugi::xml_node CurrentOptions) {
    Fill(CurrentOptions);
    exec();
}

void frmFBStatus::setValueRow(int row, const QString& name, FrameObject* editor) {
    SetNameCell(*MSFlexGrid1, row, name);
    MSFlexGrid1->setRowHeight(row, editor->FullHeight());
    // The table owns a cell's widget and deletes the old one when a new one is set. Setting the
    // same editor again on a second Fill would therefore delete it while the window still uses it.
    if (MSFlexGrid1->cellWidget(row, 1) != editor) {
        MSFlexGrid1->setCellWidget(row, 1, editor);
    }
}

void frmFBStatus::placeButtons() {
    int below = 0;
    for (int row = 0; row < kRows; ++row) {
        below += MSFlexGrid1->rowHeight(row);
    }
    // Rows as high as the value editor may not leave the buttons room in a window of the set
    // size; the window then grows, so that no row and no button is hidden.
    const int minimum = cmdWrite->sizeHint().height();
    // After growing, the window height equals the sum exactly, so the call made from resizeEvent
    // passes this test and does not grow the window again.
    if (below + 2 * minimum > height()) {
        setFixedSize(width(), below + 2 * minimum);
        return; // the resize places the buttons
    }
    const int left = height() - below;
    // An odd pixel goes to the lower button: 73 pixels left give 36 to Write and 37 to Update.
    const int writeHeight = left / 2;
    cmdWrite->setGeometry(0, below, width(), writeHeight);
    cmdUpdate->setGeometry(0, below + writeHeight, width(), left - writeHeight);
    cmdWrite->raise();
    cmdUpdate->raise();
}

void frmFBStatus::ReadStatusGrid() {
    const qel::WaitCursor hourglass;
    const std::vector<uint8_t> answer = link_.ReadStatusBytes();
    // A read that ends after the window was closed has nobody to show it to.
    if (closed_) {
        return;
    }
    const auto block = FitBlock(answer, kStatusBytes);
    // Without a usable block the cells keep their former texts and the rows their former heights.
    if (!block) {
        return;
    }
    const int height = FrameObject1->FullHeight();
    for (int row = 0; row < kStatusBytes; ++row) {
        MSFlexGrid1->setRowHeight(row, height);
        FixedCell(*MSFlexGrid1, row, 1)->setText(HexByte((*block)[static_cast<size_t>(row)]));
    }
    placeButtons();
}

void frmFBStatus::Write() {
    const qel::WaitCursor hourglass;
    bool ok = false;
    const int address = FrameObject1->Value().toInt(&ok);
    const int value = FrameObject2->Value().toInt();
    // An address that is no number, or a value that does not fit one byte, ends the call before
    // anything is sent.
    if (!ok || value < 0 || value > 255) {
        return;
    }
    const auto byte = static_cast<uint8_t>(value);
    // The address goes to the gateway as the 16 bits it has.
    if (link_.MonWriteFbDataRequest(static_cast<uint16_t>(address), 1, &byte) == 0) {
        link_.WaitResponse();
    }
}

void frmFBStatus::done(int result) {
    // Set before the dialog ends, so that a read still running finds it on return. It is not
    // cleared again, so a window object serves one showing.
    closed_ = true;
    QDialog::done(result);
}

} // namespace kiv
