#pragma once
// The dialog that enters a custom mailbox field holding a plain or hexadecimal value: name,
// category, description, the default, minimum and maximum each in a value editor, the byte count,
// "Hex" and "Visible". The value editors take numbers from 0 to 4294967295 and show them in
// hexadecimal while "Hex" is on, as wide as the byte count; switching the count or "Hex" keeps the
// numbers entered so far. OK refuses, naming the number and its limit, a number larger than the
// byte count holds (4294967295 without one), a Min above the Max, and a default outside Min to
// Max.
#include "plugin/editors/mailbox/CustomFieldDialog.h"

class QCheckBox;

namespace kiv {

class FrameObject;

class frmValueInput : public CustomFieldDialog {
    Q_OBJECT
public:
    explicit frmValueInput(QWidget* parent = nullptr);

    // Shows the dialog modally. On OK (true) the arguments take the dialog's content, NumOfBytes 0
    // when no count is selected. Otherwise (false) they stay as they were.
    bool Edit(std::string& sName, std::string& Description, std::string& Category, double& Value,
              double& Min, double& Max, int32_t& NumOfBytes, bool& Visible, bool& Hex);

    FrameObject& valueEditor() { return *objValue; }
    FrameObject& minEditor() { return *objMin; }
    FrameObject& maxEditor() { return *objMax; }
    QComboBox& byteCountList() { return *cboNumOfBytes; }
    QCheckBox& hexBox() { return *chkHex; }

private:
    bool acceptable() override;
    // A refusal that puts the focus on the editor to mend, its text selected.
    void refuseIn(FrameObject& editor, int32_t textNumber, const std::vector<std::string>& values);
    // A number as the editors show it.
    std::string shown(double number) const;
    // Sets the three editors up from the stored numbers, the byte count and "Hex".
    void setUpEditors();
    // Takes an editor's value into its stored number, then sets the editors up again.
    void take(FrameObject* editor, double& stored);

    FrameObject* objValue = nullptr;
    FrameObject* objMin = nullptr;
    FrameObject* objMax = nullptr;
    QComboBox* cboNumOfBytes = nullptr;
    QCheckBox* chkHex = nullptr;
    double value_ = 0;
    double min_ = 0;
    double max_ = 0;
    bool settingUp_ = false;
};

} // namespace kiv
