/*
 * Builds a fixed-size password dialog once in the constructor and runs it modally each time
 * NewPassword is called. A click on OK closes it only when forms::passwordFits accepts the entry;
 * otherwise it stays open for another try. The caller's string is written after acceptance alone.
 */
#include "plugin/front/frmConfirmPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "language/Parlance.h"
#include "plugin/front/SmallForms.h"

namespace kiv {
namespace {

constexpr int kTextPasswordCaption = 1216;
constexpr int kTextMismatch = 1214;
constexpr int kTextEnter = 1215;
constexpr int kTextPasswordOK = 1000;
constexpr int kTextPasswordCancel = 1202;
// Far above kMaxPassword, so an entry of eight characters reaches the check behind OK whole.
constexpr int kPasswordTypedLength = 32767;

} // namespace

frmConfirmPassword::frmConfirmPassword(PluginState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      state_(state) {
    setObjectName("frmConfirmPassword");
    setWindowTitle("Password");
    setProperty(qel::kTextIdProperty, kTextPasswordCaption);
    Label1 = forms::label(this, "Label1", kTextMismatch, "Password does not match configuration.",
                          120, 120, 4200, 255);
    Label2 = forms::label(this, "Label2", kTextEnter, "Enter new password:", 120, 480, 2000, 255);
    // Longer passwords are refused by OK, where the user learns why.
    Text1 = forms::textBox(this, "Text1", kPasswordTypedLength, true, 2160, 450, 2160);
    cmdOK = forms::button(this, "cmdOK", kTextPasswordOK, "OK", 2040, 1020);
    cmdOK->setDefault(true);
    cmdCancel = forms::button(this, "cmdCancel", kTextPasswordCancel, "Cancel", 3240, 1020);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (forms::passwordFits(state_, Text1, windowTitle(), kMaxPassword)) {
            accept();
        }
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    forms::fixSize(this, 4440, 1890);
    forms::centre(this, parent);
}

frmConfirmPassword::~frmConfirmPassword() = default;

bool frmConfirmPassword::NewPassword(std::string& Password) {
    forms::relabel(state_, this);
    // The dialog keeps its widgets between calls, so the previous entry would otherwise show up
    // again.
    Text1->clear();
    Text1->setFocus();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    // The text comes back as UTF-8, whereas kMaxPassword counts code page bytes: six letters "é"
    // fit a one-byte code page but give twelve bytes here.
    Password = Text1->text().toStdString();
    return true;
}

} // namespace kiv
