#include "plugin/editors/mailbox/frmChoiceListInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

#include "common/NumberText.h"

namespace kiv {
namespace {

constexpr char kSeparator = '\x01';
constexpr int32_t kTextCountsDiffer = 1301;
constexpr char kShownSeparator = '%';

std::string replaced(std::string text, char from, char to) {
    for (char& c : text) {
        if (c == from) {
            c = to;
        }
    }
    return text;
}

} // namespace

frmChoiceListInput::frmChoiceListInput(QWidget* parent)
    : CustomFieldDialog("frmChoiceListInput", "Choice List", parent) {
    txtValue = makeLineBox("txtValue");
    addLabelled("Default Value (Numeric)", txtValue);
    txtChoices = makeTextBox("txtChoices");
    addLabelled("Choices (Text delimit with %)", txtChoices);
    txtValues = makeTextBox("txtValues");
    addLabelled("Values (Numeric delimit with %)", txtValues);
    cboNumOfBytes = makeByteCountList();
    addLabelled("Number of Bytes", cboNumOfBytes);
}

bool frmChoiceListInput::acceptable() {
    // Choice n takes value n: a list with a choice without value, or a value without choice,
    // would show texts the configuration cannot store.
    const auto choices = txtChoices->toPlainText().count(QChar(kShownSeparator)) + 1;
    const auto values = txtValues->toPlainText().count(QChar(kShownSeparator)) + 1;
    if (choices == values) {
        return true;
    }
    refuse(txtValues, kTextCountsDiffer, {std::to_string(choices), std::to_string(values)});
    return false;
}

bool frmChoiceListInput::Edit(std::string& sName, std::string& Description, std::string& Category,
                              double& Value, std::string& Choices, std::string& Values,
                              int32_t& NumOfBytes, bool& Visible) {
    fillCommon(sName, Description, Category, Visible);
    txtValue->setText(QString::fromStdString(qel::FormatDouble(Value)));
    setBoxText(*txtChoices, replaced(Choices, kSeparator, kShownSeparator));
    setBoxText(*txtValues, replaced(Values, kSeparator, kShownSeparator));
    selectByteCount(*cboNumOfBytes, NumOfBytes);
    if (!run()) {
        return false;
    }
    takeCommon(sName, Description, Category, Visible);
    // A field's value is stored as an unsigned 32-bit number; anything else could not be saved.
    const auto number = qel::TryParseDecimal(txtValue->text().toStdString());
    if (number && *number >= 0 && *number <= 4294967295.0 && *number == std::trunc(*number)) {
        Value = *number;
    }
    Choices = replaced(boxText(*txtChoices), kShownSeparator, kSeparator);
    Values = replaced(boxText(*txtValues), kShownSeparator, kSeparator);
    NumOfBytes = selectedByteCount(*cboNumOfBytes);
    return true;
}

} // namespace kiv
