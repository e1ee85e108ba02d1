#pragma once
// The warning before a configuration download that the gateway runs newer firmware than the file
// supplied with the program, with a link to the vendor's site. The link opens only http and https
// addresses; anything else shows as text and opens nothing.
#include <QDialog>

#include <cstdint>

class QFrame;
class QLabel;
class QPushButton;

namespace kiv {

class HyperLabel;
class PluginState;

class frmVersionInfo : public QDialog {
    Q_OBJECT
public:
    // state: the language control the window relabels itself with when it is made.
    explicit frmVersionInfo(PluginState& state, QWidget* parent = nullptr);
    ~frmVersionInfo() override;

    // Shows the window modally: 0 after OK, -1 after Cancel or the close box.
    int16_t ShowMe();

    // The link label; the caller sets its caption and address before ShowMe.
    HyperLabel& link() { return *HyperLabel1; }

private:
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    HyperLabel* HyperLabel1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    int16_t result_ = -1;
};

} // namespace kiv
