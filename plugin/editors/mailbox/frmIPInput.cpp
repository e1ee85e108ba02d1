/*
 * Enters an IP address field, turning the number into dotted text for the box and back on OK.
 * addressOf is the one parser: acceptable() uses it to decide whether OK may close the dialog, and
 * Edit uses it again to get the number.
 */
#include "plugin/editors/mailbox/frmIPInput.h"

#include <QLineEdit>
#include <QStringList>

#include <optional>

#include "platform/AutomationError.h"
#include "plugin/model/FrameObjIDs.h"

namespace kiv {
namespace {

constexpr int32_t kTextOutOfRange = 1170;
constexpr const char* kValueLabel = "Default Value";

// The address of a dotted text of exactly four bytes; none for any other text.
std::optional<double> addressOf(const QString& text) {
    // Empty parts are kept by the split, so a doubled or trailing dot gives either a wrong count
    // or a part that fails to parse.
    const QStringList parts = text.split('.');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    double address = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint byte = part.trimmed().toUInt(&ok, 10);
        if (!ok || byte > 255) {
            return std::nullopt;
        }
        // The first part ends up most significant: parts 1, 2, 3 and 4 give 1, 258, 66051 and
        // 16909060. The largest result, 4294967295, is still exact in a double.
        address = address * 256 + byte;
    }
    return address;
}

} // namespace

frmIPInput::frmIPInput(QWidget* parent) : CustomFieldDialog("frmIPInput", "IP Address", parent) {
    txtValue = makeLineBox("txtValue");
    addLabelled(kValueLabel, txtValue);
}

bool frmIPInput::acceptable() {
    if (addressOf(txtValue->text())) {
        return true;
    }
    refuse(txtValue, kTextOutOfRange, {txtValue->text().toStdString(), kValueLabel});
    return false;
}

bool frmIPInput::Edit(std::string& sName, std::string& Description, std::string& Category,
                      double& Value, bool& Visible) {
    fillCommon(sName, Description, Category, Visible);
    // A default outside 32 bits cannot be shown as an address; the box stays empty then.
    try {
        txtValue->setText(QString::fromStdString(IPNumberToText(Value)));
    } catch (const qel::AutomationError&) {
        txtValue->clear();
    }
    if (!run()) {
        return false;
    }
    takeCommon(sName, Description, Category, Visible);
    // The fallback leaves Value unchanged if the text does not parse.
    Value = addressOf(txtValue->text()).value_or(Value);
    return true;
}

} // namespace kiv
