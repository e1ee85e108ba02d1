/*
 * Edits one whole number in a modal dialog and hands it back through the caller's reference.
 * ChangeLength loads the number and runs the dialog, while each text change goes through
 * LengthValue to switch OK on or off. OK and Cancel both just hide the window, so cancelled_ is
 * what tells ChangeLength whether to take the text. LengthValue turns unusable text into 0, which
 * lies below the least length and so keeps OK disabled.
 */
#include "plugin/monitors/frmChangeLogLength.h"

#include "common/NumberText.h"
#include "language/Parlance.h"
#include "platform/AutomationError.h"
#include "plugin/controls/FormRelabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kiv {
namespace {

constexpr int32_t kTextPrompt = 1223;
constexpr int32_t kTextTooBig = 1235;
constexpr int32_t kLeast = 1;
constexpr int32_t kMost = 512;

} // namespace

frmChangeLogLength::frmChangeLogLength(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frmChangeLogLength");
    setProperty(qel::kTextIdProperty, 1224);
    setWindowTitle("Log buffer");
    Label1_ = new QLabel("Enter new size of Log buffer", this);
    Label1_->setObjectName("Label1");
    Label1_->setProperty(qel::kTextIdProperty, kTextPrompt);
    Text1_ = new QLineEdit(this);
    Text1_->setObjectName("Text1");
    Command1_ = new QPushButton("OK", this);
    Command1_->setObjectName("Command1");
    Command1_->setProperty(qel::kTextIdProperty, 1201);
    Command1_->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Command2");
    cancel->setProperty(qel::kTextIdProperty, 1202);

    connect(Text1_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // With 1 to 512 allowed, "512" enables OK, while "513", "0" and an empty or unreadable
        // text disable it.
        const int32_t value = LengthValue(text);
        Command1_->setEnabled(value >= kLeast && value <= kMost);
    });
    connect(Command1_, &QPushButton::clicked, this, [this] {
        cancelled_ = false;
        hide();
    });
    // Hiding ends exec() and leaves cancelled_ true, so the caller's length is not touched.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1_);
    layout->addWidget(Text1_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    relabelForm(this);
}

int32_t frmChangeLogLength::LengthValue(const QString& text) {
    const std::optional<double> value = qel::TryParseDecimal(text.toStdString());
    if (!value) {
        return 0;
    }
    try {
        // The conversion throws for a number it cannot take; that becomes 0 like any other
        // unusable text.
        return qel::ToInt32(*value);
    } catch (const qel::AutomationError&) {
        return 0;
    }
}

void frmChangeLogLength::ChangeLength(int32_t& length, bool toBig) {
    if (toBig) {
        const std::string refusal = formText(kTextTooBig);
        // An empty text would blank the prompt, so the present label stays in that case.
        if (!refusal.empty()) {
            Label1_->setText(QString::fromStdString(refusal));
        }
    }
    // Set before each showing, because an earlier OK leaves the flag false.
    cancelled_ = true;
    Text1_->setText(QString::number(length));
    // The same text again sends no change: OK follows the shown value all the same.
    const int32_t shown = LengthValue(Text1_->text());
    Command1_->setEnabled(shown >= kLeast && shown <= kMost);
    Text1_->selectAll();
    Text1_->setFocus();
    exec();
    if (!cancelled_) {
        length = LengthValue(Text1_->text());
    }
}

} // namespace kiv
