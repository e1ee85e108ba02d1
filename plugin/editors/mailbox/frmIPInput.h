#pragma once
// The dialog that enters a custom mailbox field holding an IP address: name, category,
// description, the default address as dotted text, and "Visible".
#include "plugin/editors/mailbox/CustomFieldDialog.h"

namespace kiv {

class frmIPInput : public CustomFieldDialog {
    Q_OBJECT
public:
    explicit frmIPInput(QWidget* parent = nullptr);

    // Shows the dialog modally. OK takes only a dotted text of four whole numbers from 0 to 255
    // (blanks around them allowed); any other text is refused with text 1170 and the dialog stays
    // open. On OK (true) every argument takes the dialog's content, Value the address as a
    // number. Otherwise (false) the arguments stay as they were.
    bool Edit(std::string& sName, std::string& Description, std::string& Category, double& Value,
              bool& Visible);

    QLineEdit& valueBox() { return *txtValue; }

private:
    bool acceptable() override;

    QLineEdit* txtValue = nullptr;
};

} // namespace kiv
