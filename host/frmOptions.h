#pragma once
// The options dialog: the program's own settings on the page "Program", the plug-in's options page
// (a window the plug-in makes, found by the number it answers to action -40) adopted on the page
// "Module" for as long as the dialog is open. Closing the window by its close box is a Cancel.
#include "interfaces/IQELGenericXMLConfig.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QEventLoop;
class QTabBar;

namespace qel {
class Parlance;
}

namespace host {

class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(qel::Parlance& language);

    // Shows the dialog and waits until it is hidden. After OK the four settings take the
    // dialog's values; after Cancel they stay. The plug-in's page is given back to where it came
    // from before action -41 tells the plug-in that the dialog is closed, also when the dialog
    // fails. An answer to -40 that is no number, or names no window, raises
    // qel::AutomationError before the dialog shows.
    void ShowOptions(bool& warningOnDelete, bool& warningOnUnsaved, bool& noWizardInNewMenu,
                     int32_t& language, qel::XmlDocument& options, qel::XmlDocument& config,
                     qel::IQELGenericXMLConfig& plugIn);

    // The window that a -40 answer names; raises as ShowOptions does.
    static QWidget* pageFromAnswer(const std::string& answer);

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showPage(int index);

    qel::Parlance& language_;
    QTabBar* TabStrip1 = nullptr;
    QWidget* picProgram = nullptr;
    QWidget* picModule = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QComboBox* Combo1 = nullptr;
    bool ok_ = false;
    QEventLoop* loop_ = nullptr;
};

} // namespace host
