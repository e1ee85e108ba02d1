/*
 * Shows a 32-byte block as hexadecimal values beside fixed row names. Fill writes the names, sets
 * the window width from them and then reads the bytes; the button repeats only the read. A read
 * without a usable answer leaves the value cells as they were. closed_, set when the dialog ends,
 * stops a read that comes back late from writing to the table.
 */
#include "plugin/monitors/frmKIVStatus.h"

#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/StatusItemName.h"

#include <QPushButton>
#include <QTableWidget>

namespace kiv {
namespace {

constexpr int kInformationBytes = 32;
constexpr int kRowTwips = 240;

// Names the byte at an offset of the block, so the order of the table is the order of the bytes.
// The serial number, for example, spans the six rows 8 to 13.
const char* rowName(int row) {
    static const char* const kNames[] = {"Fieldbus id-nr High",
                                         "Fieldbus id-nr Low",
                                         "Sub Network Type High",
                                         "Sub Network Type Low",
                                         "Protocol Type High",
                                         "Protocol Type Low",
                                         "GWY Module sw version High",
                                         "GWY Module sw version Low",
                                         "Serial number HI",
                                         "Serial Number",
                                         "Serial Number",
                                         "Serial Number",
                                         "Serial Number",
                                         "Serial number LO",
                                         "Vendor ID High",
                                         "Vendor ID Low",
                                         "Fieldbus Type High",
                                         "Fieldbus Type Low",
                                         "KIV Module sw version High",
                                         "KIV Module sw version Low",
                                         "Bootloader version High",
                                         "Bootloader version Low"};
    // The limit must equal the number of names: row 21 is the last one with its own name, and rows
    // 22 to 31 are "Reserved".
    return row < 22 ? kNames[row] : "Reserved";
}

} // namespace

frmKIVStatus::frmKIVStatus(gwycfgDecl& link, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      link_(link), MSFlexGrid1(new QTableWidget(kInformationBytes, 2, this)),
      cmdUpdate(new QPushButton("Update", this)) {
    setObjectName("frmKIVStatus");
    setWindowTitle("KIV Status");
    MSFlexGrid1->setObjectName("MSFlexGrid1");
    SetUpFixedGrid(*MSFlexGrid1);
    for (int row = 0; row < kInformationBytes; ++row) {
        MSFlexGrid1->setRowHeight(row, qel::twipsToPixels(kRowTwips));
    }
    cmdUpdate->setObjectName("cmdUpdate");
    // Keeps Enter from starting a new read.
    cmdUpdate->setAutoDefault(false);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmKIVStatus::ReadInformationGrid);
    setFixedSize(qel::twipsToPixels(4680), qel::twipsToPixels(8205));
}

frmKIVStatus::~frmKIVStatus() = default;

void frmKIVStatus::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The table fills the window and the button is laid over its lower edge, so the button has to
    // be raised to stay visible.
    MSFlexGrid1->setGeometry(rect());
    MSFlexGrid1->setColumnWidth(0, width() / 2);
    // Taking the rest rather than a second half leaves no gap at odd widths: 313 splits into 156
    // and 157.
    MSFlexGrid1->setColumnWidth(1, width() - width() / 2);
    const int h = cmdUpdate->sizeHint().height();
    cmdUpdate->setGeometry(0, height() - h, width(), h);
    cmdUpdate->raise();
}

void frmKIVStatus::Fill() {
    for (int row = 0; row < kInformationBytes; ++row) {
        // The names have to be in the table before the width is worked out from them below.
        SetNameCell(*MSFlexGrid1, row, rowName(row));
    }
    // The share 0.5 is the name column's part in resizeEvent; the two must change together. The
    // height is kept.
    setFixedSize(WidthForNames(*MSFlexGrid1, 0.5, width()), height());
    ReadInformationGrid();
}

// The options have no part in this window, since its row names are fixed.
void frmKIVStatus::ShowMe(pugi::xml_node /*CurrentOptions*/) {
    Fill();
    exec();
}

void frmKIVStatus::ReadInformationGrid() {
    const qel::WaitCursor hourglass;
    const std::vector<uint8_t> answer = link_.ReadInformationBytes();
    // A read that ends after the window was closed has nobody to show it to.
    if (closed_) {
        return;
    }
    // The loop below reads all 32 bytes by index, so it may run only on a block fitted to that
    // size.
    const auto block = FitBlock(answer, kInformationBytes);
    if (!block) {
        return;
    }
    for (int row = 0; row < kInformationBytes; ++row) {
        FixedCell(*MSFlexGrid1, row, 1)->setText(HexByte((*block)[static_cast<size_t>(row)]));
    }
}

void frmKIVStatus::done(int result) {
    // Marked before the base class ends the dialog, so that a read still running sees it. Nothing
    // clears the flag, so a closed window takes no further values.
    closed_ = true;
    QDialog::done(result);
}

} // namespace kiv
