#pragma once
// The dialog that enters a custom mailbox field holding an IP address: name, category,
// description, the default address as dotted text, and "Visible".
#include "plugin/editors/mailbox/CustomFieldDialog.h"

namespace kiv {

class frmIPInput : public CustomFieldDialog {
    Q_OBJECT
public:
    explicit frmIPInput(QWidget* parent = nullptr);

    // Shows the dialog modally. On OK (true) every argument takes the dialog's content: Value
    // the dotted text as a number, 0 unless it has exactly four parts, a part that is no byte
    // counting as 0. Otherwise (false) the arguments stay as they were.
    bool Edit(std::string& sName, std::string& Description, std::string& Category, double& Value,
              bool& Visible);

    QLineEdit& valueBox() { return *txtValue; }

private:
    QLineEdit* txtValue = nullptr;
};

} // namespace kiv
