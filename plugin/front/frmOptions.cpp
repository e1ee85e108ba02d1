#include "plugin/front/frmOptions.h"

#include "plugin/document/PluginState.h"
#include "plugin/front/OptionsWindow.h"

#include <QApplication>

namespace kiv {

frmOptions::frmOptions(qel::Parlance& language, const gwycfgDecl& link) {
    setObjectName("frmOptions");
    // No layout: the host takes the page out of the form and gives it back.
    OptionsWindow1 = new OptionsWindow(language, link, this);
}

std::string OpenOptionsPage(std::unique_ptr<frmOptions>& form, PluginState& state,
                            qel::XmlDocument& options, qel::XmlDocument& config,
                            qel::IQELGenericXMLConfig* owner) {
    try {
        // Widgets need the widget application; a process without one gets no page.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            return {};
        }
        if (!form) {
            form = std::make_unique<frmOptions>(state.Language(), state.Link());
        }
        return std::to_string(form->OptionsWindow1->hWnd(options, config, owner, state.LogLength));
    } catch (...) {
        // The host's options dialog reports a page it cannot find; this action raises nothing.
        return {};
    }
}

void CloseOptionsPage(std::unique_ptr<frmOptions>& form, PluginState& state) {
    if (!form) {
        return;
    }
    form->OptionsWindow1->Killme(state.LogLength);
    form.reset();
}

} // namespace kiv
