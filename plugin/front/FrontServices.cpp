#include "plugin/front/FrontServices.h"

#include "platform/AutomationError.h"
#include "plugin/front/ElementChecks.h"

namespace kiv {
namespace {

[[noreturn]] void missingWindow(const char* window) {
    throw qel::AutomationError(qel::kErrAbort, window,
                               std::string("The window ") + window +
                                   " is not part of this build of the plug-in");
}

} // namespace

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
    missingWindow("frmErrorList");
}

bool FrontServices::SelectName(std::string&, std::string&, std::string&, bool) {
    missingWindow("frmInputCfgName");
}

bool FrontServices::NewPassword(std::string&) {
    missingWindow("frmConfirmPassword");
}

int32_t FrontServices::ShowVersionInfo(const std::string&) {
    missingWindow("frmVersionInfo");
}

WizardList FrontServices::ListWizards(const std::string&, bool) {
    missingWindow("CAddIn");
}

int16_t FrontServices::SelectModule(const WizardList&, bool&) {
    missingWindow("frmSelectAddIn");
}

qel::ComPtr<qel::IGWYWizard> FrontServices::CreateWizard(const WizardList&, int32_t, bool) {
    missingWindow("CAddIn");
}

qel::ComPtr<qel::IUnknown> FrontServices::PluginObject() {
    return self_();
}

} // namespace kiv
