/*
 * Shows nine caption and value rows over a picture in a fixed-size modal window. ShowInfo relabels
 * the window, reads the gateway's status bytes when the link is online and has
 * ModuleStatus::fromBytes cut them into a version and two codes. It then turns the codes into list
 * names and hands nine texts to fill before the modal loop starts. kRowsLayout, the texts ShowInfo
 * gathers and the index that value takes share one row order, so a change to one must be made in
 * the others.
 */
#include "plugin/front/frmModule.h"

#include <QLabel>

#include "language/Parlance.h"
#include "platform/Prompts.h"
#include "plugin/controls/frmMessage.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/SmallForms.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {
namespace {

constexpr int kTextModuleCaption = 1007;
constexpr int kTextTitle = 1079;
constexpr int kTextReading = 1124;
constexpr int kTextUnknown = 1125;

constexpr int kModuleWidth = 7440;
constexpr int kModuleHeight = 4245;

struct Row {
    int y;
    int textId;
    const char* caption;
};
// Rows lie 240 apart, the height of their labels, so they adjoin without overlap: 1080 + 240 =
// 1320. A missing entry would still compile and leave a zeroed row with a null caption.
constexpr Row kRowsLayout[frmModule::kRows] = {
    {1080, 1001, "VendorName"},      {1320, 1002, "VendorNumber"},
    {1560, 1003, "ProductName"},     {1800, 1004, "ProductVersion"},
    {2040, 1005, "ProductRevision"}, {2280, 1006, "ProductNumber"},
    {2520, 1124, "FirmwareVersion"}, {2760, 1175, "Sub Network Type"},
    {3000, 1176, "Protocol Type"}};

QLabel* transparent(QLabel* l) {
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

} // namespace

ModuleStatus ModuleStatus::fromBytes(const std::vector<uint8_t>& answer) {
    ModuleStatus s;
    if (answer.size() <= 1) {
        return s;
    }
    // Bytes beyond a short answer count as 0, which keeps the fixed offsets below inside the
    // vector. An answer of two bytes therefore gives the version "0.0", not an empty one.
    std::vector<uint8_t> b = answer;
    b.resize(16, 0);
    s.FirmwareVersion = std::to_string(b[14]) + "." + std::to_string(b[15]);
    // The high byte comes first: 0x01 and 0x02 in bytes 10 and 11 give 0x0102, or 258.
    s.SubNetworkType = static_cast<uint16_t>(b[10] << 8 | b[11]);
    s.Protocol = static_cast<uint16_t>(b[12] << 8 | b[13]);
    return s;
}

frmModule::frmModule(PluginState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      state_(state) {
    setObjectName("frmModule");
    setWindowTitle("Module Info");
    setProperty(qel::kTextIdProperty, kTextModuleCaption);
    // Made before the labels because later siblings stack above earlier ones; made after them, it
    // would cover the rows.
    Image1 = new QLabel(this); // owned by the form
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    forms::place(Image1, 0, 0, kModuleWidth, kModuleHeight);
    for (int i = 0; i < kRows; ++i) {
        const Row& r = kRowsLayout[i];
        const std::string caption = "lblCaption" + std::to_string(i + 1);
        const std::string value = "lblValue" + std::to_string(i + 1);
        captions_[i] = transparent(
            forms::label(this, caption.c_str(), r.textId, r.caption, 3000, r.y, 2055, 240));
        values_[i] = transparent(forms::label(this, value.c_str(), 0, {}, 5160, r.y, 2295, 240));
    }
    forms::fixSize(this, kModuleWidth, kModuleHeight);
    forms::centre(this);
}

frmModule::~frmModule() = default;

QString frmModule::value(int row) const {
    // A row outside 0 to 8 throws std::out_of_range; a negative one turns into a huge size_t and
    // throws too.
    return values_.at(static_cast<size_t>(row))->text();
}

void frmModule::fill(const std::array<std::string, kRows>& values, const qel::PicturePtr& picture) {
    Image1->setPixmap(picture ? QPixmap::fromImage(*picture) : QPixmap());
    for (int i = 0; i < kRows; ++i) {
        values_[i]->setText(QString::fromStdString(values[i]));
    }
}

void frmModule::ShowInfo(const std::string& VendorName, const std::string& VendorNumber,
                         const std::string& ProductName, const std::string& ProductVersion,
                         const std::string& ProductRevision, const std::string& ProductNumber,
                         const qel::PicturePtr& Picture, pugi::xml_node CurrentOptions) {
    ModuleStatus status;
    std::array<std::string, kRows> values;
    {
        // The enclosing block ends the wait cursor before exec, so it does not last while the user
        // reads the window. If the read throws, neither fill nor exec runs.
        qel::WaitCursor hourglass;
        forms::relabel(state_, this);
        gwycfgDecl& link = state_.Link();
        if (!link.IsOffline()) {
            PleaseWait box(state_.Text(kTextTitle), state_.Text(kTextReading));
            status = ModuleStatus::fromBytes(link.ReadStatusBytes());
        }
        const std::string unknown = state_.Text(kTextUnknown);
        // Codes of 0x8000 and above name no list entry: they show as unknown.
        auto listName = [&](const char* property, uint16_t code) {
            // Tested before the cast, which would turn 0x8000 into -32768.
            return code > 0x7FFF
                       ? unknown
                       : ListText(property, static_cast<int16_t>(code), CurrentOptions, unknown);
        };
        values = {VendorName,
                  VendorNumber,
                  ProductName,
                  ProductVersion,
                  ProductRevision,
                  ProductNumber,
                  status.FirmwareVersion.empty() ? unknown : status.FirmwareVersion,
                  listName("[PhysicalInterface]", status.SubNetworkType),
                  listName("[Protocol]", status.Protocol)};
    }
    fill(values, Picture);
    exec();
}

} // namespace kiv
