#pragma once
// The plug-in's hidden form that holds its options page. The form is never shown: the host
// adopts the page's window into its own options dialog and finds it by the handle the opening
// action answers.
#include <QWidget>

#include <memory>
#include <string>

#include "interfaces/IQELGenericXMLConfig.h"

namespace qel {
class Parlance;
}

namespace kiv {

class OptionsWindow;
class PluginState;
class gwycfgDecl;

class frmOptions : public QWidget {
    Q_OBJECT
public:
    frmOptions(qel::Parlance& language, const gwycfgDecl& link);

    OptionsWindow* OptionsWindow1 = nullptr;
};

// Opens the page (loading the form when it is not loaded yet; a second call reuses the page)
// with the host's documents, owner and the state's LogLength, and answers the page's window
// handle in decimal. Never raises: without a widget application it answers the empty text.
std::string OpenOptionsPage(std::unique_ptr<frmOptions>& form, PluginState& state,
                            qel::XmlDocument& options, qel::XmlDocument& config,
                            qel::IQELGenericXMLConfig* owner);
// Takes the page's log length into the state's LogLength and unloads the form. Without an open
// page nothing changes.
void CloseOptionsPage(std::unique_ptr<frmOptions>& form, PluginState& state);

} // namespace kiv
