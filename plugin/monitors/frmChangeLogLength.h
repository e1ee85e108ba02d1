#pragma once
// The log length dialog: the gateway's log buffer in entries, 1 to 512; OK is enabled only for a
// value in that range.
#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kiv {

class frmChangeLogLength : public QDialog {
    Q_OBJECT
public:
    explicit frmChangeLogLength(QWidget* parent = nullptr);

    // Shows length for editing, modally; after OK length takes the entered value, else it stays.
    // toBig shows the gateway's refusal of the length (text 1235) as the prompt.
    void ChangeLength(int32_t& length, bool toBig);

    // The whole number a text stands for; 0 for a text that is no number (or none that fits).
    static int32_t LengthValue(const QString& text);

private:
    QLabel* Label1_ = nullptr;
    QLineEdit* Text1_ = nullptr;
    QPushButton* Command1_ = nullptr;
    bool cancelled_ = true;
};

} // namespace kiv
