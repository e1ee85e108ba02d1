#pragma once
// What the tests of reading and writing configurations share: a plug-in front whose windows and
// wizard list the test scripts, the shipped options of an interface and protocol, and the real
// link library bound for file and gateway work.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "plugin/document/IPluginFront.h"

namespace kivdoc {

class ScriptedFront : public kiv::IPluginFront {
public:
    struct NameAnswer {
        std::string name, uploadPassword, downloadPassword;
    };
    // Answers in order; a window opened with no answer left fails the test and is cancelled.
    std::deque<std::optional<NameAnswer>> names;      // nullopt: Cancel
    std::deque<std::optional<std::string>> passwords; // nullopt: Cancel
    std::deque<int32_t> versionAnswers;               // 0 OK, -1 Cancel
    kiv::WizardList wizards;
    int16_t wizardChoice = -1;
    bool tickNoWizard = false;
    qel::ComPtr<qel::IGWYWizard> wizard;

    // What the engine asked.
    std::vector<std::string> proposedNames; // the name shown when the name window opened
    std::vector<bool> nameWindowNoPassword;
    int passwordWindows = 0;
    std::vector<std::string> versionUrls;
    int addressDefaultsForced = 0;
    int handshakeChecks = 0;
    std::vector<std::string> wizardClassesAsked;
    std::vector<kiv::ErrorRow> errorRows; // every row shown

    void ShowErrorList(const std::vector<kiv::ErrorRow>& rows) override {
        errorRows.insert(errorRows.end(), rows.begin(), rows.end());
    }

    void CheckHandshakeAreas(pugi::xml_node options, pugi::xml_node config, bool raise,
                             bool& found) override;
    void SetAddressDefaults(pugi::xml_node options, pugi::xml_node config, bool force) override;
    bool SelectName(std::string& cfgName, std::string& uploadPassword,
                    std::string& downloadPassword, bool noPassword) override;
    bool NewPassword(std::string& password) override;
    int32_t ShowVersionInfo(const std::string& vendorUrl) override;
    kiv::WizardList ListWizards(const std::string& serverClassName, bool useRegistry) override;
    int16_t SelectModule(const kiv::WizardList& list, bool& noWizardInNewMenu) override;
    qel::ComPtr<qel::IGWYWizard> CreateWizard(const kiv::WizardList& list, int32_t index,
                                              bool useRegistry) override;
    qel::ComPtr<qel::IUnknown> PluginObject() override { return {}; }
};

// Shipped interfaces and protocols by position ("RS232", "RS422", "RS485"; "Modbus",
// "Generic", "Ascii").
struct ShippedPair {
    int32_t interfaceIndex, protocolIndex;
    const char* name;
    int32_t scheme;
};
const std::vector<ShippedPair>& shippedPairs();

class ConfigIOFixture : public EngineFixture {
protected:
    ConfigIOFixture();
    ~ConfigIOFixture() override;
    // Makes the pair current and builds its options, as the plug-in holds them.
    std::shared_ptr<pugi::xml_document> useShipped(int32_t interfaceIndex, int32_t protocolIndex);

private:
    void bindLinkLibrary();

protected:
    ScriptedFront front;
    std::shared_ptr<pugi::xml_document> options;
    bool linkBound_ = false;
};

// Cuts a largest configuration down to nodes the image keeps whole: the gateway names the
// protocol and interface (values equal to the shipped indexes); the sub-network keeps two nodes,
// with slave addresses 1 and 2, and two transactions each (two in all where the scheme puts them
// in folders; a folder left empty goes), addressed to their node, the first frame object's own
// "[Value]" set to that address.
void keepTwoNodes(pugi::xml_node config, int32_t interfaceIndex, int32_t protocolIndex);

// The configuration as the round-trip comparisons see it: every element but properties with its
// type, its name, who named it (not for nodes: the image keeps their names, not the mark) and its
// own property values as numbers, one line each, indented by depth.
std::string normalForm(const pugi::xml_document& doc);

} // namespace kivdoc
