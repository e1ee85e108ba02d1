/*
 * Builds the about box from fixed positions and fills it in two stages. The constructor creates
 * the labels, attaches language text ids and shows the plug-in's version, with the vendor link
 * hidden until setVendorURL gets an address. Fill then adds the product texts and reads the
 * gateway: ShowModuleIdentity handles the fieldbus type and status bytes, and the information
 * record gives serial number and module versions. Methods reach the labels by object name, so
 * those names tie the constructor to the rest. ShowMe runs Fill before the modal loop starts.
 */
#include "plugin/monitors/frmAbout.h"

#include "common/HexDouble.h"
#include "language/Parlance.h"
#include "platform/Prompts.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/HyperLabel.h"
#include "plugin/controls/frmMessage.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/StatusItemName.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace kiv {
namespace {

constexpr int32_t kTextAboutCaption = 1075;
constexpr int32_t kTextAboutWaitCaption = 1079;
constexpr int32_t kTextAboutWaitMessage = 1129;
// Left edges of the name and value columns. Positions and sizes here are in twips and go through
// twipsToPixels before Qt sees them.
constexpr int kNameLeft = 480;
constexpr int kValueLeft = 3480;
constexpr int kAboutRowTwips = 240;
constexpr int kSeparatorTops[] = {1050, 2505, 3945, 5625};

// Pads the minor number to two digits: 3 and 7 give "3.07", 3 and 12 give "3.12".
QString paddedVersion(int32_t major, int32_t minor) {
    return QString("%1.%2").arg(major).arg(minor, 2, 10, QChar('0'));
}

// Changes a copy of the widget's current font, so a size set earlier is kept.
void makeBold(QWidget* w) {
    QFont font = w->font();
    font.setBold(true);
    w->setFont(font);
}

} // namespace

PluginFileVersion PluginFileVersion::build() {
    return {KIV_PLUGIN_VERSION_MAJOR, KIV_PLUGIN_VERSION_MINOR, KIV_PLUGIN_REVISION};
}

frmAbout::frmAbout(QWidget* parent, PluginFileVersion version)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      HyperLabel2(new HyperLabel(this, "HyperLabel2")), cmdClose(new QPushButton("Close", this)) {
    setObjectName("frmAbout");
    setWindowTitle("About");
    setProperty(qel::kTextIdProperty, kTextAboutCaption);

    QLabel* product = addLabel("lblProductName", kNameLeft, 120, 6375, 0, "Product Name");
    QFont big = product->font();
    big.setPointSizeF(13.5);
    product->setFont(big);
    makeBold(addLabel("lblVersionName", kNameLeft, 600, 3000, 1246));
    makeBold(addLabel("lblTotalVersion", kValueLeft, 600, 3480, 0, "Complete version"));
    makeBold(addLabel("lblPluginName", kNameLeft, 1320, 6480, 1079));
    addLabel("lblPluginVersionName", kNameLeft, 1560, 3000, 1080);
    addLabel("lblPluginVersion", kValueLeft, 1560, 975, 0);
    addLabel("lblRevision", 4080, 1560, 2880, 0);
    addLabel("lblDescription", kNameLeft, 1800, 6480, 1078);
    addLabel("lblCopyright", kNameLeft, 2040, 6480, 1077);
    makeBold(addLabel("lblSubNet", kNameLeft, 2760, 6480, 1132, "Sub-network interface"));
    addLabel("lblFirmwareName", kNameLeft, 3000, 3000, 1124, "FirmwareVersion");
    addLabel("lblFirmware", kValueLeft, 3000, 3480, kTextUnknown, "Unknown");
    addLabel("lblInterfaceName", kNameLeft, 3240, 3000, 1175, "Sub Network Type");
    addLabel("lblInterface", kValueLeft, 3240, 3480, kTextUnknown);
    addLabel("lblProtocolName", kNameLeft, 3480, 3000, 1176, "Protocol Type");
    addLabel("lblProtocol", kValueLeft, 3480, 3480, kTextUnknown);
    makeBold(addLabel("lblFieldbus", kNameLeft, 4200, 6480, 1131, "Fieldbus interface"));
    addLabel("lblFieldbusTypeName", kNameLeft, 4440, 3000, 1177, "Fieldbus type");
    addLabel("lblFieldbusType", kValueLeft, 4440, 3480, kTextUnknown);
    addLabel("lblSerialName", kNameLeft, 4680, 3000, 1217, "Serial number");
    addLabel("lblSerial", kValueLeft, 4680, 3480, kTextUnknown);
    addLabel("lblModuleName", kNameLeft, 4920, 3000, 1218, "Module SW version");
    addLabel("lblModule", kValueLeft, 4920, 3480, kTextUnknown);
    addLabel("lblBootName", kNameLeft, 5160, 3000, 1219, "Bootloader version");
    addLabel("lblBoot", kValueLeft, 5160, 3480, kTextUnknown);
    addLabel("lblVisit", kNameLeft, 5880, 6480, 1114, "Visit the vendors homepage at:");

    HyperLabel2->setObjectName("HyperLabel2");
    // Hides the link and its invitation line from the start. It looks up lblVisit by name, so that
    // label has to exist by now.
    setVendorURL("");
    HyperLabel2->setGeometry(qel::twipsToPixels(kNameLeft), qel::twipsToPixels(6120),
                             qel::twipsToPixels(5160), qel::twipsToPixels(kAboutRowTwips + 60));
    makeBold(HyperLabel2);

    cmdClose->setObjectName("cmdClose");
    cmdClose->setProperty(qel::kTextIdProperty, 1231);
    cmdClose->setGeometry(qel::twipsToPixels(5760), qel::twipsToPixels(6240),
                          qel::twipsToPixels(1215), qel::twipsToPixels(375));
    // Enter closes the box.
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(qel::twipsToPixels(7440), qel::twipsToPixels(6810));

    // Window load: the language texts, then the plug-in's own version.
    relabelForm(this);
    label("lblPluginVersion").setText(paddedVersion(version.major, version.minor));
    label("lblRevision").setText(QString("(Revision %1)").arg(version.revision));
}

frmAbout::~frmAbout() = default;

// The design text is what the label shows until a language text or a value replaces it. A textId
// of 0 leaves the property unset, which is how labels filled by code, such as lblPluginVersion,
// are marked as having no language text.
QLabel* frmAbout::addLabel(const char* name, int left, int top, int width, int32_t textId,
                           const QString& design) {
    auto* label = new QLabel(design, this);
    label->setObjectName(name);
    // Texts from the options or the gateway are shown literally, even if they contain something
    // that looks like markup.
    label->setTextFormat(Qt::PlainText);
    if (textId != 0) {
        label->setProperty(qel::kTextIdProperty, textId);
    }
    // The QString operand makes this a comparison of contents, not of pointers. The product name
    // gets double height, 480 twips, for its 13.5 point font.
    const int height =
        name == QStringLiteral("lblProductName") ? 2 * kAboutRowTwips : kAboutRowTwips;
    label->setGeometry(qel::twipsToPixels(left), qel::twipsToPixels(top), qel::twipsToPixels(width),
                       qel::twipsToPixels(height));
    return label;
}

// The result is dereferenced unchecked, so the name must be one that the constructor gave to
// addLabel. A renamed label has to be renamed at every lookup as well.
QLabel& frmAbout::label(const char* name) const {
    return *findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
}

void frmAbout::setVendorURL(const std::string& url) {
    HyperLabel2->setCaption(url);
    HyperLabel2->setURL(url);
    // Without an address the line would invite a visit to nowhere.
    label("lblVisit").setVisible(!url.empty());
    HyperLabel2->setVisible(!url.empty());
}

void frmAbout::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    QPainter painter(this);
    const int left = qel::twipsToPixels(kNameLeft);
    const int right = qel::twipsToPixels(6960);
    // Each separator is a dark line with a light one 15 twips below it, one pixel at 96 dpi, which
    // together look like an engraved groove.
    for (const int top : kSeparatorTops) {
        const int y = qel::twipsToPixels(top);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(left, y, right, y);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(left, y + qel::twipsToPixels(15), right, y + qel::twipsToPixels(15));
    }
}

void frmAbout::Fill(gwycfgDecl& link, const QString& TotalVersion, const QString& ProductName,
                    pugi::xml_node CurrentOptions) {
    label("lblTotalVersion").setText(TotalVersion);
    label("lblProductName").setText(ProductName);
    // Has to be set before ShowModuleIdentity, which looks up its list texts in these options.
    options_ = CurrentOptions;
    // Comes before the gateway values because labels such as lblFirmware carry the text id of
    // "unknown"; relabelling after the reads could put that text over a value just shown.
    relabelForm(this);
    ShowModuleIdentity(link);
    const InformationRecord info = link.ReadInformation();
    // A serial number of 0 is taken as no module information: the serial, module and bootloader
    // labels then keep the text they have.
    if (info.SerialNumber != 0) {
        label("lblSerial").setText(QString::fromStdString(qel::DoubleToHex(info.SerialNumber)));
        label("lblModule")
            .setText(
                paddedVersion(info.FieldbusSoftwareVersionHigh, info.FieldbusSoftwareVersionLow));
        label("lblBoot").setText(
            paddedVersion(info.BootLoaderVersionHigh, info.BootLoaderVersionLow));
    }
}

void frmAbout::ShowMe(gwycfgDecl& link, const QString& TotalVersion, const QString& ProductName,
                      pugi::xml_node CurrentOptions) {
    Fill(link, TotalVersion, ProductName, CurrentOptions);
    // Blocks until the box is closed, so the link is read once per call and the values do not
    // change while the box is open.
    exec();
}

// Reads the fieldbus type and the status bytes when online and shows them as list texts. Offline
// nothing is read here: status stays empty and the fieldbus type is looked up as code 0.
void frmAbout::ShowModuleIdentity(gwycfgDecl& link) {
    const qel::WaitCursor hourglass;
    const std::string unknown = formText(kTextUnknown);
    auto listed = [&](const char* list, int32_t code) {
        return QString::fromStdString(ListText(list, code, options_, unknown));
    };
    int32_t fieldbusType = 0;
    std::vector<uint8_t> status;
    if (!link.IsOffline()) {
        // Lives to the end of this branch, so the wait message covers both reads.
        const PleaseWait wait(formText(kTextAboutWaitCaption), formText(kTextAboutWaitMessage),
                              "FindFieldbus");
        fieldbusType = link.ReadFieldbusType();
        label("lblFieldbusType").setText(listed("[FieldbusType]", fieldbusType));
        status = link.ReadStatusBytes();
    } else {
        label("lblFieldbusType").setText(listed("[FieldbusType]", 0));
    }
    // Without a usable status block both codes stay 0 and are still looked up below, while the
    // firmware label keeps its text.
    int32_t physicalInterface = 0;
    int32_t protocol = 0;
    if (const auto block = FitBlock(status, 16)) {
        const std::vector<uint8_t>& b = *block;
        // Unlike the other versions this one is not padded: bytes 2 and 5 show as "2.5".
        label("lblFirmware").setText(QString("%1.%2").arg(b[14]).arg(b[15]));
        // Two-byte codes with the high byte first: bytes 1 and 2 give 1 * 256 + 2 = 258.
        physicalInterface = b[10] * 256 + b[11];
        protocol = b[12] * 256 + b[13];
    }
    label("lblInterface").setText(listed("[PhysicalInterface]", physicalInterface));
    label("lblProtocol").setText(listed("[Protocol]", protocol));
}

} // namespace kiv
