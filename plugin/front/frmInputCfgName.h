#pragma once
// The configuration-name window: the configuration's name and, unless the product has no
// passwords, its download and upload passwords. The dialog edits copies: the caller's texts change
// only when the user confirms with OK; Cancel and the close box leave them exactly as they were,
// whatever was typed. The name takes no more than the configuration image keeps of it: 18 bytes in
// the image's code page (a letter that code page lacks counts as the one byte it is stored as); a
// longer name handed in is shown cut to that. OK refuses a name that shows nothing (empty, or
// only blanks of any kind), and a name with a character that code page lacks, with a message
// naming the character (FitImageText decides). Each password shows "*" for
// each character; the gateway keeps 6 characters of it, and OK refuses a longer one with a message
// naming the limit.
//
// Typical use (the plug-in's front services do this, with the plug-in's icon 0):
//   frmInputCfgName form(state);
//   if (form.SelectName(state.ConfigName, state.UploadPassword, state.DownloadPassword,
//                       state.NoPassword)) { ... }
#include <QDialog>

#include <string>

#include "plugin/document/ImageAccess.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kiv {

class PluginState;

class frmInputCfgName : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxName = kImageTextStored; // bytes in the image's code page
    static constexpr int kMaxPassword = 6;            // bytes in the image's code page

    // state: the language control the window relabels itself with.
    explicit frmInputCfgName(PluginState& state, QWidget* parent = nullptr);
    ~frmInputCfgName() override;

    // Shows the window modally; true exactly after OK, which replaces the three texts by the
    // boxes' contents. NoPassword hides the two password boxes (their values still come back
    // unchanged after OK). Raises AutomationError 5, before anything is shown, when the language's
    // LCID has no known code page.
    bool SelectName(std::string& CfgName, std::string& UPass, std::string& DPass, bool NoPassword);

    QLineEdit& nameBox() { return *Text1; }
    QLineEdit& downloadPasswordBox() { return *Text2; }
    QLineEdit& uploadPasswordBox() { return *Text3; }

private:
    // False, after a message naming it, when the name box holds a name that shows nothing
    // (qel::IsBlankText) or a character the image cannot keep; the box then has the focus with
    // its text selected.
    bool nameKept();
    void refuseName(const std::string& why);
    // Widens the window so that the prompt from the language file shows whole.
    void fitPrompt();

    PluginState& state_;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace kiv
