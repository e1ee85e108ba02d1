#include "plugin/front/FrontServices.h"

#include "platform/AutomationError.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/CAddIn.h"
#include "plugin/front/ElementChecks.h"
#include "plugin/front/FrontWindows.h"
#include "plugin/front/frmSelectAddIn.h"

namespace kiv {
FrontServices::FrontServices(PluginState& state, std::function<qel::ComPtr<qel::IUnknown>()> self)
    : state_(state), self_(std::move(self)) {}

void FrontServices::CheckHandshakeAreas(pugi::xml_node options, pugi::xml_node config, bool raise,
                                        bool& found) {
    if (kiv::CheckHandshakeAreas(state_, options, config, raise)) {
        found = true;
    }
}

void FrontServices::SetAddressDefaults(pugi::xml_node options, pugi::xml_node config, bool force) {
    kiv::SetAddressDefaults(state_, options, config, force);
}

void FrontServices::ShowErrorList(const std::vector<ErrorRow>&) {
    RaiseMissingWindow("frmErrorList");
}

bool FrontServices::SelectName(std::string&, std::string&, std::string&, bool) {
    RaiseMissingWindow("frmInputCfgName");
}

bool FrontServices::NewPassword(std::string&) {
    RaiseMissingWindow("frmConfirmPassword");
}

int32_t FrontServices::ShowVersionInfo(const std::string&) {
    RaiseMissingWindow("frmVersionInfo");
}

WizardList FrontServices::ListWizards(const std::string& serverClassName, bool useRegistry) {
    return ListWizardsBeside(state_.PluginFolder, serverClassName, useRegistry);
}

int16_t FrontServices::SelectModule(const WizardList& wizards, bool& noWizardInNewMenu) {
    return SelectWizard(state_.Language(), wizards, noWizardInNewMenu);
}

qel::ComPtr<qel::IGWYWizard> FrontServices::CreateWizard(const WizardList& wizards, int32_t index,
                                                         bool useRegistry) {
    return CreateListedWizard(wizards, index, useRegistry);
}

qel::ComPtr<qel::IUnknown> FrontServices::PluginObject() {
    return self_();
}

} // namespace kiv
