#pragma once
// The window in which the user picks the wizard for a new configuration: one item per wizard
// with its icon, and a last blank item for a configuration without a wizard. A check box asks
// not to offer the wizards again on New.
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/ContractTypes.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace qel {
class Parlance;
}

namespace kiv {

struct WizardList;

class frmSelectAddIn : public QDialog {
    Q_OBJECT
public:
    // Relabels itself through the language control when made.
    explicit frmSelectAddIn(qel::Parlance& language, QWidget* parent = nullptr);

    // Shows the wizards (Modules and Icons entry by entry; an empty icon shows the built-in
    // wizard picture) modally: the number (from 1) of the chosen wizard, 0 for the blank item,
    // -1 for Cancel or the close box. NoWizardInNewMenu := the check box, in every case.
    int16_t SelectModule(const std::vector<std::string>& Modules,
                         const std::vector<qel::PicturePtr>& Icons, bool& NoWizardInNewMenu);

    // The two built-in pictures: 1 for the blank item, 2 for a wizard without an icon.
    static QImage BuiltInPicture(int number);

private:
    void choose();

    QListWidget* ListView1 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QString blankText_;
    int16_t result_ = 0;
};

// The selection window over a wizard list, made for this one choice, with the window icon given
// (none: the application's).
int16_t SelectWizard(qel::Parlance& language, const WizardList& wizards, bool& noWizardInNewMenu,
                     const qel::PicturePtr& icon);

} // namespace kiv
