#pragma once
// The dialog that enters a custom mailbox field holding a choice list: name, category,
// description, the default value in decimal, the choice texts and their values (shown with "%"
// between the entries), the byte count and "Visible". OK refuses, naming what does not fit, a
// list with more or fewer values than choices, a value that is no whole number the byte count
// holds, and a default that is none of the values.
#include "plugin/editors/mailbox/CustomFieldDialog.h"

namespace kiv {

class frmChoiceListInput : public CustomFieldDialog {
    Q_OBJECT
public:
    explicit frmChoiceListInput(QWidget* parent = nullptr);

    // Choices and Values: entries separated by the character with code 1. Shows the dialog
    // modally. On OK (true) the arguments take the dialog's content, NumOfBytes 0 when no count
    // is selected. Otherwise (false) the arguments stay as they were.
    bool Edit(std::string& sName, std::string& Description, std::string& Category, double& Value,
              std::string& Choices, std::string& Values, int32_t& NumOfBytes, bool& Visible);

    QLineEdit& valueBox() { return *txtValue; }
    QPlainTextEdit& choicesBox() { return *txtChoices; }
    QPlainTextEdit& valuesBox() { return *txtValues; }
    QComboBox& byteCountList() { return *cboNumOfBytes; }

private:
    bool acceptable() override;

    QLineEdit* txtValue = nullptr;
    QPlainTextEdit* txtChoices = nullptr;
    QPlainTextEdit* txtValues = nullptr;
    QComboBox* cboNumOfBytes = nullptr;
};

} // namespace kiv
