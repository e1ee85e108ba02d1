#include "plugin/front/FrontServices.h"

#include "platform/AutomationError.h"
#include "plugin/front/ElementChecks.h"
#include "plugin/front/FrontWindows.h"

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

WizardList FrontServices::ListWizards(const std::string&, bool) {
    RaiseMissingWindow("CAddIn");
}

int16_t FrontServices::SelectModule(const WizardList&, bool&) {
    RaiseMissingWindow("frmSelectAddIn");
}

qel::ComPtr<qel::IGWYWizard> FrontServices::CreateWizard(const WizardList&, int32_t, bool) {
    RaiseMissingWindow("CAddIn");
}

qel::ComPtr<qel::IUnknown> FrontServices::PluginObject() {
    return self_();
}

} // namespace kiv
