/*
 * Asks for one of two modes with radio buttons and returns the choice as a number. The buttons'
 * click handlers keep mode_ up to date, and OK clears cancelled_; SelectMode resets both before it
 * runs the dialog and reads them afterwards.
 */
#include "plugin/monitors/frmLogMode.h"

#include "language/Parlance.h"
#include "plugin/controls/FormRelabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kiv {
namespace {

// Must differ from the modes 1 and 2, since SelectMode returns it through the same number.
constexpr int32_t kNoLog = 99;

} // namespace

frmLogMode::frmLogMode(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frmLogMode");
    setProperty(qel::kTextIdProperty, 1225);
    setWindowTitle("Select Log Mode");
    auto* label = new QLabel("Select Log Mode", this);
    label->setObjectName("Label1");
    label->setProperty(qel::kTextIdProperty, 1225);
    Option1_ = new QRadioButton("Log until log full", this);
    Option1_->setObjectName("Option1");
    Option1_->setProperty(qel::kTextIdProperty, 1226);
    Option2_ = new QRadioButton("Log Continously", this);
    Option2_->setObjectName("Option2");
    Option2_->setProperty(qel::kTextIdProperty, 1227);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Command1");
    ok->setProperty(qel::kTextIdProperty, 1000);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Command2");
    cancel->setProperty(qel::kTextIdProperty, 1202);

    // clicked comes from the user's action and not from setChecked, so SelectMode has to set mode_
    // itself.
    connect(Option1_, &QRadioButton::clicked, this, [this] { mode_ = 1; });
    connect(Option2_, &QRadioButton::clicked, this, [this] { mode_ = 2; });
    connect(ok, &QPushButton::clicked, this, [this] {
        cancelled_ = false;
        hide();
    });
    // Hides without clearing cancelled_, which makes the result 99 even if a mode was picked.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Option1_);
    layout->addWidget(Option2_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    relabelForm(this);
}

int32_t frmLogMode::SelectMode() {
    // A choice from an earlier showing must not carry over. Picking the second mode gives 2 after
    // OK, but the next showing starts at 1 again.
    mode_ = 1;
    cancelled_ = true;
    Option1_->setChecked(true);
    exec();
    return cancelled_ ? kNoLog : mode_;
}

} // namespace kiv
