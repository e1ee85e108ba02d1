#pragma once
// The list from which the user picks one of several plug-ins: Enter anywhere in the window or a
// double click on an item chooses the selected item. There is no way to cancel.
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;

namespace qel {
class Parlance;
}

namespace host {

class frmSelectAddIn : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectAddIn(qel::Parlance& language);

    // Shows the names in order with the first selected, modally; the index chosen (0 when the
    // window closed without a choice).
    static int16_t SelectModule(const std::vector<std::string>& modules, qel::Parlance& language);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void choose();

    QListWidget* List1 = nullptr;
    int16_t chosen_ = 0;
};

} // namespace host
