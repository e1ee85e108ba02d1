#pragma once
// What the plug-in front lends the document engine while it reads and writes configurations:
// its handshake and address checks, the plug-in object itself, and its name, password, version and
// error-list windows, each shown modally with the plug-in's icon 0. The wizard entries raise
// error 0x80040201 naming their window until the wizard list is built, never a silent Cancel.
#include <functional>

#include "plugin/document/IPluginFront.h"

class QWidget;

namespace kiv {

class PluginState;

class FrontServices final : public IPluginFront {
public:
    // self: the plug-in object a wizard gets as its configurator.
    FrontServices(PluginState& state, std::function<qel::ComPtr<qel::IUnknown>()> self);

    void CheckHandshakeAreas(pugi::xml_node options, pugi::xml_node config, bool raise,
                             bool& found) override;
    void SetAddressDefaults(pugi::xml_node options, pugi::xml_node config, bool force) override;
    void ShowErrorList(const std::vector<ErrorRow>& rows) override;
    bool SelectName(std::string& cfgName, std::string& uploadPassword,
                    std::string& downloadPassword, bool noPassword) override;
    bool NewPassword(std::string& password) override;
    int32_t ShowVersionInfo(const std::string& vendorUrl) override;
    WizardList ListWizards(const std::string& serverClassName, bool useRegistry) override;
    int16_t SelectModule(const WizardList& wizards, bool& noWizardInNewMenu) override;
    qel::ComPtr<qel::IGWYWizard> CreateWizard(const WizardList& wizards, int32_t index,
                                              bool useRegistry) override;
    qel::ComPtr<qel::IUnknown> PluginObject() override;

private:
    // The plug-in's icon of that number (null when it has none); the dialogs get icon 0.
    qel::PicturePtr icon(int32_t index);
    void withIcon(QWidget& form);

    PluginState& state_;
    std::function<qel::ComPtr<qel::IUnknown>()> self_;
};

} // namespace kiv
