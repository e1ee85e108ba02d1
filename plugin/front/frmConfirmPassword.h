#pragma once
// The password prompt shown while the gateway refuses the configuration password: one masked box,
// emptied each time the window is shown. The gateway keeps 6 characters of a password: OK refuses
// a longer one with a message naming the limit. The entry never leaves the window except through
// NewPassword's argument.
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kiv {

class PluginState;

class frmConfirmPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPassword = 6; // bytes in the image's code page

    // state: the language control the window relabels itself with. Centred on parent (the screen
    // without one).
    explicit frmConfirmPassword(PluginState& state, QWidget* parent = nullptr);
    ~frmConfirmPassword() override;

    // Shows the window modally with an empty box; true exactly after OK, which sets Password to
    // the entry. Cancel and the close box leave Password unchanged.
    bool NewPassword(std::string& Password);

    QLineEdit& passwordBox() { return *Text1; }

private:
    PluginState& state_;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace kiv
