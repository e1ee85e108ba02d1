/*
 * Carries the document engine's requests to the plug-in's checks, dialogs and wizard functions,
 * adding what these need from the front: the shared PluginState and the plug-in object. A dialog
 * lives on the stack for one call, gets its icon before it is shown, and hands its answer straight
 * back. The icon comes from the plug-in object, which is fetched through self_ each time.
 */
#include "plugin/front/FrontServices.h"

#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/AutomationError.h"
#include "plugin/controls/HyperLabel.h"
#include "plugin/controls/frmErrorList.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/CAddIn.h"
#include "plugin/front/ElementChecks.h"
#include "plugin/front/FrontWindows.h"
#include "plugin/front/SmallForms.h"
#include "plugin/front/frmConfirmPassword.h"
#include "plugin/front/frmInputCfgName.h"
#include "plugin/front/frmSelectAddIn.h"
#include "plugin/front/frmVersionInfo.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace kiv {
// Keeps a reference to state, which must therefore outlive this object. The function is stored,
// not its result, so the plug-in object is not asked for during construction.
FrontServices::FrontServices(PluginState& state, std::function<qel::ComPtr<qel::IUnknown>()> self)
    : state_(state), self_(std::move(self)) {}

// found is set on a hit and otherwise left as it was, so a caller must clear it first; a hit from
// an earlier check survives a later check without one.
void FrontServices::CheckHandshakeAreas(pugi::xml_node options, pugi::xml_node config, bool raise,
                                        bool& found) {
    // The kiv:: prefix is needed: inside the class the plain name finds this member, which hides
    // the free function.
    if (kiv::CheckHandshakeAreas(state_, options, config, raise)) {
        found = true;
    }
}

void FrontServices::SetAddressDefaults(pugi::xml_node options, pugi::xml_node config, bool force) {
    kiv::SetAddressDefaults(state_, options, config, force);
}

void FrontServices::ShowErrorList(const std::vector<ErrorRow>& rows) {
    frmErrorList form;
    withIcon(form);
    forms::relabel(state_, &form);
    for (const ErrorRow& row : rows) {
        const qel::PicturePtr picture = icon(row.Icon);
        // A row without a picture gets an empty icon, so its text is still listed.
        form.AddItem(row.Text, picture ? QIcon(QPixmap::fromImage(*picture)) : QIcon());
    }
    form.ShowMe();
}

bool FrontServices::SelectName(std::string& cfgName, std::string& uploadPassword,
                               std::string& downloadPassword, bool noPassword) {
    frmInputCfgName form(state_);
    withIcon(form);
    return form.SelectName(cfgName, uploadPassword, downloadPassword, noPassword);
}

bool FrontServices::NewPassword(std::string& password) {
    // Owned by the window the user works in, so that it comes up centred on it.
    frmConfirmPassword form(state_, QApplication::activeWindow());
    withIcon(form);
    return form.NewPassword(password);
}

int32_t FrontServices::ShowVersionInfo(const std::string& vendorUrl) {
    frmVersionInfo form(state_);
    withIcon(form);
    form.link().setCaption(vendorUrl);
    form.link().setURL(vendorUrl);
    return form.ShowMe();
}

qel::PicturePtr FrontServices::icon(int32_t index) {
    const auto plugin = self_().query<qel::IQELGenericXMLConfig>();
    return plugin ? plugin->Icon(index) : qel::PicturePtr();
}

void FrontServices::withIcon(QWidget& form) {
    SetDialogIcon(form, icon(0));
}

WizardList FrontServices::ListWizards(const std::string& serverClassName, bool useRegistry) {
    return ListWizardsBeside(state_.PluginFolder, serverClassName, useRegistry);
}

int16_t FrontServices::SelectModule(const WizardList& wizards, bool& noWizardInNewMenu) {
    return SelectWizard(state_.Language(), wizards, noWizardInNewMenu, icon(0));
}

// The index refers to the list passed in, so it must come from a choice made in that same list.
qel::ComPtr<qel::IGWYWizard> FrontServices::CreateWizard(const WizardList& wizards, int32_t index,
                                                         bool useRegistry) {
    return CreateListedWizard(wizards, index, useRegistry);
}

qel::ComPtr<qel::IUnknown> FrontServices::PluginObject() {
    return self_();
}

} // namespace kiv
