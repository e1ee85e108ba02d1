#include "plugin/editors/mailbox/frmChoiceListInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/NumberText.h"

namespace kiv {
namespace {

constexpr char kChoiceSeparator = '\x01';
constexpr int32_t kTextCountsDiffer = 1301;
constexpr int32_t kTextValueBeyondBytes = 1320;
constexpr int32_t kTextDefaultNoValue = 1321;
constexpr char kShownSeparator = '%';

std::string replaced(std::string text, char from, char to) {
    for (char& c : text) {
        if (c == from) {
            c = to;
        }
    }
    return text;
}

// A whole number from 0 to `largest`, else nullopt.
std::optional<double> wholeNumber(const QString& text, double largest) {
    const std::optional<double> n = qel::TryParseDecimal(text.toStdString());
    if (!n || *n < 0 || *n > largest || *n != std::trunc(*n)) {
        return std::nullopt;
    }
    return n;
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
    const QStringList values = txtValues->toPlainText().split(QChar(kShownSeparator));
    if (choices != values.size()) {
        refuse(txtValues, kTextCountsDiffer,
               {std::to_string(choices), std::to_string(values.size())});
        return false;
    }
    // The message carries the value in the field's bytes: a value they cannot hold, or no
    // number at all, would go out as another value than the one the grid shows.
    const double largest = largestNumber(*cboNumOfBytes);
    std::vector<double> numbers;
    for (const QString& value : values) {
        const std::optional<double> n = wholeNumber(value, largest);
        if (!n) {
            refuse(txtValues, kTextValueBeyondBytes,
                   {value.toStdString(), qel::FormatDouble(largest)});
            return false;
        }
        numbers.push_back(*n);
    }
    // A default that is no choice shows the first choice in the grid while the message carries
    // the default.
    const std::optional<double> chosen = wholeNumber(txtValue->text(), largest);
    if (!chosen || std::find(numbers.begin(), numbers.end(), *chosen) == numbers.end()) {
        QStringList listed;
        for (const double n : numbers) {
            listed << QString::fromStdString(qel::FormatDouble(n));
        }
        refuse(txtValue, kTextDefaultNoValue,
               {txtValue->text().toStdString(), listed.join(", ").toStdString()});
        return false;
    }
    return true;
}

bool frmChoiceListInput::Edit(std::string& sName, std::string& Description, std::string& Category,
                              double& Value, std::string& Choices, std::string& Values,
                              int32_t& NumOfBytes, bool& Visible) {
    fillCommon(sName, Description, Category, Visible);
    txtValue->setText(QString::fromStdString(qel::FormatDouble(Value)));
    setBoxText(*txtChoices, replaced(Choices, kChoiceSeparator, kShownSeparator));
    setBoxText(*txtValues, replaced(Values, kChoiceSeparator, kShownSeparator));
    selectByteCount(*cboNumOfBytes, NumOfBytes);
    if (!run()) {
        return false;
    }
    takeCommon(sName, Description, Category, Visible);
    // OK came through acceptable(): the default is one of the values.
    if (const auto number = wholeNumber(txtValue->text(), largestNumber(*cboNumOfBytes))) {
        Value = *number;
    }
    Choices = replaced(boxText(*txtChoices), kShownSeparator, kChoiceSeparator);
    Values = replaced(boxText(*txtValues), kShownSeparator, kChoiceSeparator);
    NumOfBytes = selectedByteCount(*cboNumOfBytes);
    return true;
}

} // namespace kiv
