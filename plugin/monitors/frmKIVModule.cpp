/*
 * Shows what a module reports about itself as four name and value label pairs under a picture. The
 * constructor places the labels and gives each a text id; Fill then relabels the form, asks the
 * gateway for the type code and the information record, and writes over the value labels it has
 * answers for. A value without an answer keeps the "unknown" text from the relabelling, so
 * relabelling must come before the values are written.
 */
#include "plugin/monitors/frmKIVModule.h"

#include "common/HexDouble.h"
#include "language/Parlance.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/frmMessage.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/StatusItemName.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace kiv {
namespace {

constexpr int32_t kTextModuleCaption = 1177;
// In the order of enum Row, like the design texts in the constructor; the first name shares its
// text with the window caption.
constexpr int32_t kNameTexts[] = {1177, 1217, 1218, 1219};
constexpr int32_t kTextWaitCaption = 1079;
constexpr int32_t kTextWaitMessage = 1129;

QRect twipsRect(int left, int top, int width, int height) {
    return {qel::twipsToPixels(left), qel::twipsToPixels(top), qel::twipsToPixels(width),
            qel::twipsToPixels(height)};
}

QString unpaddedVersion(int32_t major, int32_t minor) {
    // The parts are joined as plain numbers: 2 and 5 give "2.5", not "2.05".
    return QString("%1.%2").arg(major).arg(minor);
}

} // namespace

frmKIVModule::frmKIVModule(gwycfgDecl& link, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      link_(link), Image1(new QLabel(this)) {
    setObjectName("frmKIVModule");
    setWindowTitle("Module Info");
    setProperty(qel::kTextIdProperty, kTextModuleCaption);
    Image1->setObjectName("Image1");
    Image1->setGeometry(twipsRect(120, 3600, 7440, 4245));
    Image1->setScaledContents(true);
    static const char* const kDesign[] = {"Fieldbus type", "Serial number", "Module SW version",
                                          "Bootloader version"};
    for (int row = 0; row < RowCount; ++row) {
        // The rows stand 240 twips apart, so the four tops are 1200, 1440, 1680 and 1920.
        const int top = 1200 + 240 * row;
        auto* name = new QLabel(kDesign[row], this);
        name->setObjectName(QString("lblName%1").arg(row));
        name->setProperty(qel::kTextIdProperty, kNameTexts[row]);
        name->setGeometry(twipsRect(3000, top, 2055, 405));
        auto* value = new QLabel(this);
        value->setObjectName(QString("lblValue%1").arg(row));
        // Each value shows "unknown" until the gateway tells it.
        value->setProperty(qel::kTextIdProperty, kTextUnknown);
        value->setGeometry(twipsRect(5160, top, 2295, 405));
        for (QLabel* label : {name, value}) {
            label->setWordWrap(true);
            // Plain text keeps Qt from reading markup into a name or value that happens to look
            // like it.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        lblValue[static_cast<size_t>(row)] = value;
    }
    setFixedSize(qel::twipsToPixels(7440), qel::twipsToPixels(4245));
}

frmKIVModule::~frmKIVModule() = default;

void frmKIVModule::Fill(const qel::PicturePtr& Picture, pugi::xml_node CurrentOptions) {
    const qel::WaitCursor hourglass;
    // A missing or null picture sets an empty pixmap, which also removes the picture of an earlier
    // call.
    Image1->setPixmap(Picture && !Picture->isNull() ? QPixmap::fromImage(*Picture) : QPixmap());
    // Puts the value labels back to "unknown" as well. Run later, it would wipe out the values set
    // below.
    relabelForm(this);

    // Offline the code stays 0 and still goes through the list lookup below, with the "unknown"
    // text as its fallback.
    int32_t code = 0;
    if (!link_.IsOffline()) {
        // The wait box lives as long as this block, so it is gone before the information record is
        // read.
        const PleaseWait wait(formText(kTextWaitCaption), formText(kTextWaitMessage),
                              "FindFieldbus");
        code = link_.ReadFieldbusType();
    }
    valueLabel(FieldbusType)
        .setText(QString::fromStdString(
            ListText("[FieldbusType]", code, CurrentOptions, formText(kTextUnknown))));

    const InformationRecord info = link_.ReadInformation();
    // A serial number of 0 is taken as no answer: the serial number and both versions then stay
    // "unknown" together, whatever else the record holds.
    if (info.SerialNumber != 0) {
        valueLabel(SerialNumber)
            .setText(QString::fromStdString(qel::DoubleToHex(info.SerialNumber)));
        valueLabel(SoftwareVersion)
            .setText(
                unpaddedVersion(info.FieldbusSoftwareVersionHigh, info.FieldbusSoftwareVersionLow));
        valueLabel(BootLoaderVersion)
            .setText(unpaddedVersion(info.BootLoaderVersionHigh, info.BootLoaderVersionLow));
    }
}

void frmKIVModule::ShowInfo(const qel::PicturePtr& Picture, pugi::xml_node CurrentOptions) {
    // The reads are finished before the window appears, so it opens with its values in place.
    Fill(Picture, CurrentOptions);
    exec();
}

} // namespace kiv
