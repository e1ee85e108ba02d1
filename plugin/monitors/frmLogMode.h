#pragma once
// The log mode dialog: log until the buffer is full (1) or continuously (2).
#include <QDialog>

#include <cstdint>

class QPushButton;
class QRadioButton;

namespace kiv {

class frmLogMode : public QDialog {
    Q_OBJECT
public:
    explicit frmLogMode(QWidget* parent = nullptr);

    // Shows the dialog modally with the first mode chosen: the chosen mode after OK, 99 after
    // Cancel or the close box.
    int32_t SelectMode();

private:
    QRadioButton* Option1_ = nullptr;
    QRadioButton* Option2_ = nullptr;
    int32_t mode_ = 1;
    bool cancelled_ = true;
};

} // namespace kiv
