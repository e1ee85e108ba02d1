/*
 * Asks for the default value, limits, byte count and notation of a numeric field, and returns them
 * only when they fit together. The members value_, min_ and max_ hold the numbers while the window
 * is open: take copies an editor's change into its member, and setUpEditors fills all three
 * editors from the members in the chosen notation. settingUp_ keeps these two from calling each
 * other in a circle. acceptable makes the final checks, and Edit changes its arguments only after
 * run has succeeded.
 */
#include "plugin/editors/mailbox/frmValueInput.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <utility>

#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "plugin/editors/frame/FrameObject.h"
#include "plugin/editors/frame/FrameValueRules.h"

namespace kiv {
namespace {

// The largest number that 32 bits can hold without a sign.
constexpr double kAllBitsValue = 4294967295.0;
constexpr int32_t kTextBeyondBytes = 1322;
constexpr int32_t kTextMinAboveMax = 1323;
constexpr int32_t kTextDefaultOutside = 1324;

// Text that is no decimal number counts as 0.
double numberOf(const QString& text) {
    return qel::TryParseDecimal(text.toStdString()).value_or(0);
}

} // namespace

frmValueInput::frmValueInput(QWidget* parent)
    : CustomFieldDialog("frmValueInput", "Value", parent) {
    // The reference must be to a member, because the connected handlers go on using it after
    // makeEditor has returned.
    auto makeEditor = [this](const char* name, const QString& label, double& stored) {
        auto* editor = new FrameObject(this);
        editor->setObjectName(name);
        editor->New_Border(true);
        editor->setFixedHeight(editor->FullHeight() + 4);
        addLabelled(label, editor);
        connect(editor, &FrameObject::Change, this,
                [this, editor, &stored] { take(editor, stored); });
        connect(editor, &FrameObject::ExitFocus, this,
                [this, editor, &stored] { take(editor, stored); });
        return editor;
    };
    objValue = makeEditor("objValue", "Default Value", value_);
    objMin = makeEditor("objMin", "Min", min_);
    objMax = makeEditor("objMax", "Max", max_);
    cboNumOfBytes = makeByteCountList();
    addLabelled("Number of Bytes", cboNumOfBytes);
    connect(cboNumOfBytes, &QComboBox::currentIndexChanged, this, [this] { setUpEditors(); });
    chkHex = new QCheckBox("Hex", this);
    chkHex->setObjectName("chkHex");
    addControl(chkHex);
    connect(chkHex, &QCheckBox::toggled, this, [this] { setUpEditors(); });
}

void frmValueInput::setUpEditors() {
    if (settingUp_) {
        return;
    }
    // While this is set, a change reported by an editor during Init is ignored by take, and a
    // nested call returns at once.
    settingUp_ = true;
    const int16_t kind = chkHex->isChecked() ? frame::Hex : frame::Numeric;
    // The editors take any number a field can store; what the byte count allows is checked on
    // OK, so a number too large is named to the user instead of vanishing as it is typed.
    const int16_t digits = frame::HexDigits(largestNumber(*cboNumOfBytes));
    // The pairs copy all three numbers before the first Init, so filling one editor cannot alter
    // what the next one gets.
    for (auto [editor, stored] :
         {std::pair{objValue, value_}, std::pair{objMin, min_}, std::pair{objMax, max_}}) {
        editor->Init({}, kind, QString::fromStdString(qel::FormatDouble(stored)), 0, kAllBitsValue);
        editor->SetHexDigits(digits);
    }
    settingUp_ = false;
}

std::string frmValueInput::shown(double number) const {
    if (!chkHex->isChecked()) {
        return qel::FormatDouble(number);
    }
    const int16_t digits = frame::HexDigits(largestNumber(*cboNumOfBytes));
    // The larger digit count is used so that a number too big for the chosen byte count still
    // appears in full in the message.
    return qel::FormatHex(std::max(digits, frame::HexDigits(number)), number);
}

// Stops at the first failure, so one message appears at a time. Sizes come first, then the order
// of the limits, then the default. Equal limits are allowed and leave one possible default; a
// default of 5 with limits 10 and 20 is refused in its own editor.
bool frmValueInput::acceptable() {
    const double value = numberOf(objValue->Value());
    const double min = numberOf(objMin->Value());
    const double max = numberOf(objMax->Value());
    const double largest = largestNumber(*cboNumOfBytes);
    struct Entry {
        FrameObject* editor;
        const char* name;
        double number;
    };
    for (const Entry& e : {Entry{objValue, "Default Value", value}, Entry{objMin, "Min", min},
                           Entry{objMax, "Max", max}}) {
        if (e.number > largest) {
            refuseIn(*e.editor, kTextBeyondBytes, {e.name, shown(e.number), shown(largest)});
            return false;
        }
    }
    if (min > max) {
        refuseIn(*objMin, kTextMinAboveMax, {shown(min), shown(max)});
        return false;
    }
    if (value < min || value > max) {
        refuseIn(*objValue, kTextDefaultOutside, {shown(value), shown(min), shown(max)});
        return false;
    }
    return true;
}

void frmValueInput::refuseIn(FrameObject& editor, int32_t textNumber,
                             const std::vector<std::string>& values) {
    refuse(&editor, textNumber, values);
    editor.HighLight();
}

void frmValueInput::take(FrameObject* editor, double& stored) {
    if (settingUp_) {
        return;
    }
    // Stored before the editors are filled again, otherwise setUpEditors would put the previous
    // number back.
    stored = numberOf(editor->Value());
    setUpEditors();
}

bool frmValueInput::Edit(std::string& sName, std::string& Description, std::string& Category,
                         double& Value, double& Min, double& Max, int32_t& NumOfBytes,
                         bool& Visible, bool& Hex) {
    fillCommon(sName, Description, Category, Visible);
    value_ = Value;
    min_ = Min;
    max_ = Max;
    setUpEditors();
    {
        // The count is selected, and "Hex" set, quietly: the editors are set up once below.
        const QSignalBlocker quietCount(cboNumOfBytes);
        const QSignalBlocker quietHex(chkHex);
        selectByteCount(*cboNumOfBytes, NumOfBytes);
        chkHex->setChecked(Hex);
    }
    // The blocked signals did not call setUpEditors, so the chosen byte count and notation reach
    // the editors only through this call.
    setUpEditors();
    if (!run()) {
        return false;
    }
    takeCommon(sName, Description, Category, Visible);
    Value = numberOf(objValue->Value());
    Min = numberOf(objMin->Value());
    Max = numberOf(objMax->Value());
    NumOfBytes = selectedByteCount(*cboNumOfBytes);
    Hex = chkHex->isChecked();
    return true;
}

} // namespace kiv
