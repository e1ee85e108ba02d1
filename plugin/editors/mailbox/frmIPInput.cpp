#include "plugin/editors/mailbox/frmIPInput.h"

#include <QLineEdit>

#include "platform/AutomationError.h"
#include "plugin/model/FrameObjIDs.h"

namespace kiv {

frmIPInput::frmIPInput(QWidget* parent) : CustomFieldDialog("frmIPInput", "IP Address", parent) {
    txtValue = makeLineBox("txtValue");
    addLabelled("Default Value", txtValue);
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
    Value = IPTextToNumber(txtValue->text().toStdString());
    return true;
}

} // namespace kiv
