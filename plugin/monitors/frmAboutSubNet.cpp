/*
 * Shows the gateway's sub-network status as rows of an item name and a hexadecimal byte. Fill sets
 * the names from the options first, because an empty name marks a row as unused when values are
 * written later. It then either shows "unknown" for an offline link or calls ReadSubNetStatus,
 * which the Update button also runs. Closing the dialog sets a flag that a read still under way
 * checks before it touches the labels.
 */
#include "plugin/monitors/frmAboutSubNet.h"

#include "language/Parlance.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/frmMessage.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/StatusItemName.h"

#include <QLabel>
#include <QPushButton>

namespace kiv {
namespace {

constexpr int32_t kTextSubNetCaption = 1178;
constexpr int32_t kTextUpdate = 1179;
constexpr int32_t kTextSubNetClose = 1231;
constexpr int32_t kTextSubNetWaitCaption = 1079;
constexpr int32_t kTextSubNetWaitMessage = 1180;
// The block size asked of FitBlock. The rows take its bytes from index 0 on, so kItems must not
// exceed it.
constexpr int kSubNetStatusBytes = 16;

QRect subNetTwipsRect(int left, int top, int width, int height) {
    return {qel::twipsToPixels(left), qel::twipsToPixels(top), qel::twipsToPixels(width),
            qel::twipsToPixels(height)};
}

} // namespace

frmAboutSubNet::frmAboutSubNet(gwycfgDecl& link, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      link_(link), cmdUpdate(new QPushButton("Update", this)),
      cmdClose(new QPushButton("Close", this)) {
    setObjectName("frmAboutSubNet");
    setWindowTitle("Sub Network Status");
    setProperty(qel::kTextIdProperty, kTextSubNetCaption);
    for (int i = 0; i < kItems; ++i) {
        // Rows are 240 twips apart: row 0 is at 240, row 3 at 960.
        const int top = 240 + 240 * i;
        auto* name = new QLabel(this);
        name->setObjectName(QString("lblName%1").arg(i));
        name->setGeometry(subNetTwipsRect(240, top, 2055, 255));
        auto* value = new QLabel(this);
        value->setObjectName(QString("lblValue%1").arg(i));
        value->setGeometry(subNetTwipsRect(2520, top, 2175, 255));
        for (QLabel* label : {name, value}) {
            label->setTextFormat(Qt::PlainText);
        }
        lblName[static_cast<size_t>(i)] = name;
        lblValue[static_cast<size_t>(i)] = value;
    }
    cmdUpdate->setObjectName("cmdUpdate");
    cmdUpdate->setProperty(qel::kTextIdProperty, kTextUpdate);
    cmdUpdate->setGeometry(subNetTwipsRect(2400, 2640, 975, 375));
    // Keeps Update from becoming the default button when it has the focus, so Enter still closes
    // the dialog.
    cmdUpdate->setAutoDefault(false);
    cmdClose->setObjectName("cmdClose");
    cmdClose->setProperty(qel::kTextIdProperty, kTextSubNetClose);
    cmdClose->setGeometry(subNetTwipsRect(3480, 2640, 975, 375));
    cmdClose->setDefault(true);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmAboutSubNet::ReadSubNetStatus);
    // Like the title bar's close button, reject ends in done, where closed_ is set.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(qel::twipsToPixels(4680), qel::twipsToPixels(3195));
    relabelForm(this);
}

frmAboutSubNet::~frmAboutSubNet() = default;

void frmAboutSubNet::Fill(pugi::xml_node CurrentOptions) {
    for (int i = 0; i < kItems; ++i) {
        // Item numbers start at 1, rows at 0: row 0 shows item 1.
        nameLabel(i).setText(StatusItemName(CurrentOptions, static_cast<int16_t>(i + 1)));
    }
    if (link_.IsOffline()) {
        cmdUpdate->setEnabled(false);
        showUnknown();
        return;
    }
    cmdUpdate->setEnabled(true);
    // Stays up until Fill returns and so covers the first read. A later click on Update shows only
    // the wait cursor.
    const PleaseWait wait(formText(kTextSubNetWaitCaption), formText(kTextSubNetWaitMessage),
                          "FindFieldbus");
    ReadSubNetStatus();
}

void frmAboutSubNet::ShowMe(pugi::xml_node CurrentOptions) {
    Fill(CurrentOptions);
    exec();
}

// Rows without a name get an empty value, so unused rows stay blank instead of reading "unknown".
void frmAboutSubNet::showUnknown() {
    for (int i = 0; i < kItems; ++i) {
        valueLabel(i).setText(nameLabel(i).text().isEmpty() ? QString()
                                                            : LanguageText(kTextUnknown));
    }
}

void frmAboutSubNet::ReadSubNetStatus() {
    const qel::WaitCursor hourglass;
    // The link may have gone offline or come back since the last read, so the button follows its
    // state each time.
    cmdUpdate->setEnabled(!link_.IsOffline());
    const std::vector<uint8_t> answer = link_.ReadStatusBytes();
    // A read that ends after the window was closed has nobody to show it to.
    if (closed_) {
        return;
    }
    // Clears the previous values first: if the answer yields no block, the rows read "unknown"
    // instead of keeping old bytes.
    showUnknown();
    const auto block = FitBlock(answer, kSubNetStatusBytes);
    if (!block) {
        return;
    }
    for (int i = 0; i < kItems; ++i) {
        if (!nameLabel(i).text().isEmpty()) {
            // Row i shows byte i of the block; unnamed rows are skipped but still use up their
            // index.
            valueLabel(i).setText(HexByte((*block)[static_cast<size_t>(i)]));
        }
    }
}

// Accept and reject both pass through here, which makes it the one place to record that the dialog
// has ended.
void frmAboutSubNet::done(int result) {
    closed_ = true;
    QDialog::done(result);
}

} // namespace kiv
