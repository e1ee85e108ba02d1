#pragma once
// What the plug-in front lends the document engine while it reads and writes configurations: the
// handshake and address checks on the options, the name, password and version windows, the
// firmware file's version, the error list, and the wizard list with its selection window. The
// plug-in front implements it over its own forms; tests script it. Message boxes do not come
// through here: they are platform prompts. Every window call is modal and returns only when the
// user has answered.
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "interfaces/ContractTypes.h"
#include "interfaces/IGWYWizard.h"
#include "plugin/document/ErrorRows.h"

namespace kiv {

// The wizard add-ins found by class name: entry i of each list belongs to wizard i (0-based).
struct WizardList {
    std::vector<std::string> Names;
    std::vector<qel::PicturePtr> Icons;
    // The programmatic identifier (registry) or the library file of each wizard.
    std::vector<std::string> Classes;
};

class IPluginFront {
public:
    virtual ~IPluginFront() = default;

    // When the handshake words are in use and some frame field hits them, Found := true and
    // either (raise) AutomationError 0x80040201 "Action" with text 1172 is thrown, or a warning
    // box with text 1172 (title 1111) is shown. Otherwise Found is left as it was.
    virtual void CheckHandshakeAreas(pugi::xml_node options, pugi::xml_node config, bool raise,
                                     bool& found) = 0;
    // Sets the "Default" of the address definitions for the handshake state (force: even when the
    // state did not change since the last call).
    virtual void SetAddressDefaults(pugi::xml_node options, pugi::xml_node config, bool force) = 0;

    // The error list window with these rows, modal; called only with rows to show.
    virtual void ShowErrorList(const std::vector<ErrorRow>& rows) = 0;

    // The name window: OK replaces the three texts by the entries and answers true; Cancel
    // changes nothing and answers false. noPassword hides the password fields.
    virtual bool SelectName(std::string& cfgName, std::string& uploadPassword,
                            std::string& downloadPassword, bool noPassword) = 0;
    // The password window: OK sets password to the entry and answers true; Cancel answers false.
    virtual bool NewPassword(std::string& password) = 0;
    // The window saying the gateway's firmware is newer than the file's, with a link to the
    // vendor's site: 0 on OK, -1 on Cancel or close.
    virtual int32_t ShowVersionInfo(const std::string& vendorUrl) = 0;

    // The version a firmware file announces (ReadFirmwareFileVersion in FirmwareChoice.h). The
    // plain file reader; a front has no reason to replace it.
    virtual void ReadFirmwareFileVersion(const std::string& path, int32_t& major, int32_t& minor);

    // The wizards whose class name contains serverClassName: from the registry's classes root
    // with useRegistry, else from the library files of the folder "Wizards" beside the plug-in.
    virtual WizardList ListWizards(const std::string& serverClassName, bool useRegistry) = 0;
    // The selection window: the 1-based index of the chosen wizard, 0 for the blank entry, -1 for
    // Cancel; noWizardInNewMenu := the state of its check box.
    virtual int16_t SelectModule(const WizardList& wizards, bool& noWizardInNewMenu) = 0;
    // Creates wizard index (0-based) of the list: by its identifier with useRegistry, else from
    // its library file without registration. Null when it cannot be made.
    virtual qel::ComPtr<qel::IGWYWizard> CreateWizard(const WizardList& wizards, int32_t index,
                                                      bool useRegistry) = 0;
    // The plug-in object a wizard gets as its configurator.
    virtual qel::ComPtr<qel::IUnknown> PluginObject() = 0;
};

} // namespace kiv
