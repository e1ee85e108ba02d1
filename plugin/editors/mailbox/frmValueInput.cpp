#include "plugin/editors/mailbox/frmValueInput.h"

#include <QCheckBox>
#include <QComboBox>

#include "common/NumberText.h"
#include "plugin/editors/frame/FrameObject.h"
#include "plugin/editors/frame/FrameValueRules.h"

namespace kiv {
namespace {

double largestOf(int32_t bytes) {
    switch (bytes) {
    case 1:
        return 255;
    case 2:
        return 65535;
    default:
        return 4294967295.0;
    }
}

double numberOf(const QString& text) {
    return qel::TryParseDecimal(text.toStdString()).value_or(0);
}

} // namespace

frmValueInput::frmValueInput(QWidget* parent)
    : CustomFieldDialog("frmValueInput", "Value", parent) {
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
    settingUp_ = true;
    const int16_t kind = chkHex->isChecked() ? frame::Hex : frame::Numeric;
    const double max = largestOf(selectedByteCount(*cboNumOfBytes));
    objValue->Init({}, kind, QString::fromStdString(qel::FormatDouble(value_)), 0, max);
    objMin->Init({}, kind, QString::fromStdString(qel::FormatDouble(min_)), 0, max);
    objMax->Init({}, kind, QString::fromStdString(qel::FormatDouble(max_)), 0, max);
    settingUp_ = false;
}

void frmValueInput::take(FrameObject* editor, double& stored) {
    if (settingUp_) {
        return;
    }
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
