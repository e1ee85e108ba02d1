/*
 * Replays scripted window answers to the code under test, records what it asked for, and prepares
 * options and trimmed configurations for comparison. The name, password and version windows work
 * alike: the call is recorded first, then the front answer is taken off its queue, so a test
 * queues answers in the order the windows will open. The fixture binds and initialises the link
 * library before a test and closes it afterwards. Within a test, useShipped makes an interface and
 * protocol current, keepTwoNodes shrinks a configuration built for them, and normalForm turns
 * documents into text that can be compared as strings.
 */
#include "ConfigIOSupport.h"

#include <map>

#include "plugin/document/ConfigurationDocument.h"

#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "testing/TestFolders.h"

namespace kivdoc {

// Only counts the call; the last argument keeps whatever the caller put in it.
void ScriptedFront::CheckHandshakeAreas(pugi::xml_node, pugi::xml_node, bool, bool&) {
    ++handshakeChecks;
}

// Unforced calls leave no trace, so a count of 0 does not show that the method was never called.
void ScriptedFront::SetAddressDefaults(pugi::xml_node, pugi::xml_node, bool force) {
    addressDefaultsForced += force ? 1 : 0;
}

bool ScriptedFront::SelectName(std::string& cfgName, std::string& uploadPassword,
                               std::string& downloadPassword, bool noPassword) {
    // Recorded before an answer overwrites cfgName, otherwise the list would hold the scripted
    // name instead of the proposed one.
    proposedNames.push_back(cfgName);
    nameWindowNoPassword.push_back(noPassword);
    if (names.empty()) {
        // ADD_FAILURE does not leave the function, so the return below is needed to keep front()
        // off an empty queue.
        ADD_FAILURE() << "unexpected name window proposing \"" << cfgName << "\"";
        return false;
    }
    const auto answer = names.front();
    names.pop_front();
    // A scripted Cancel still uses up its place in the queue, and all three strings keep the
    // caller's values.
    if (!answer) {
        return false;
    }
    cfgName = answer->name;
    uploadPassword = answer->uploadPassword;
    downloadPassword = answer->downloadPassword;
    return true;
}

bool ScriptedFront::NewPassword(std::string& password) {
    ++passwordWindows;
    if (passwords.empty()) {
        ADD_FAILURE() << "unexpected password window";
        return false;
    }
    const auto answer = passwords.front();
    passwords.pop_front();
    if (!answer) {
        return false;
    }
    password = *answer;
    return true;
}

int32_t ScriptedFront::ShowVersionInfo(const std::string& vendorUrl) {
    versionUrls.push_back(vendorUrl);
    if (versionAnswers.empty()) {
        ADD_FAILURE() << "unexpected version window";
        return -1;
    }
    const int32_t answer = versionAnswers.front();
    versionAnswers.pop_front();
    return answer;
}

kiv::WizardList ScriptedFront::ListWizards(const std::string& serverClassName, bool) {
    wizardClassesAsked.push_back(serverClassName);
    return wizards;
}

// The tick is handed back whatever the choice, so a test can combine it with the initial choice of
// -1.
int16_t ScriptedFront::SelectModule(const kiv::WizardList&, bool& noWizardInNewMenu) {
    noWizardInNewMenu = tickNoWizard;
    return wizardChoice;
}

// Index and list are ignored: a test that cares which wizard was picked has to check that
// elsewhere.
qel::ComPtr<qel::IGWYWizard> ScriptedFront::CreateWizard(const kiv::WizardList&, int32_t, bool) {
    return wizard;
}

// Indexes count from 1, and the scheme follows the protocol alone: 2 for protocol 1, 1 for
// protocol 2, 3 for protocol 3, on each interface. The static vector keeps the returned reference
// valid between calls.
const std::vector<ShippedPair>& shippedPairs() {
    static const std::vector<ShippedPair> pairs = {
        {1, 1, "RS232 Modbus", 2}, {1, 2, "RS232 Generic", 1}, {1, 3, "RS232 Ascii", 3},
        {2, 1, "RS422 Modbus", 2}, {2, 2, "RS422 Generic", 1}, {2, 3, "RS422 Ascii", 3},
        {3, 1, "RS485 Modbus", 2}, {3, 2, "RS485 Generic", 1}, {3, 3, "RS485 Ascii", 3},
    };
    return pairs;
}

ConfigIOFixture::ConfigIOFixture() {
    // The link starts offline, as the plug-in front leaves it after its link initialisation.
    bindLinkLibrary();
    link.SetOffline(true);
}

ConfigIOFixture::~ConfigIOFixture() {
    if (linkBound_) {
        link.api().Close();
    }
}

// Works in two passes, because finding the protocol's file base already takes an options document:
// a skeleton for pair 1, 1 serves for that, then the real options are built. The fixture's member
// and the caller share the result; a later call replaces the member but leaves documents returned
// earlier alive.
std::shared_ptr<pugi::xml_document> ConfigIOFixture::useShipped(int32_t interfaceIndex,
                                                                int32_t protocolIndex) {
    const auto skeleton = kiv::BuildOptionsDocument(state, "", 1, 1);
    state.InterfaceIndex = interfaceIndex;
    state.ProtocolIndex = protocolIndex;
    // Mind the argument order: ProtocolFileBase takes the interface first, BuildOptionsDocument
    // the protocol first. Both are int32_t, so a swap would compile.
    options = kiv::BuildOptionsDocument(
        state, kiv::ProtocolFileBase(state, interfaceIndex, protocolIndex, *skeleton),
        protocolIndex, interfaceIndex);
    return options;
}

void ConfigIOFixture::bindLinkLibrary() {
    link.bindLibrary(qel::test::binDir() / "libgwycom.so");
    link.api().Init(nullptr, 0);
    // Set last, so that the destructor calls Close only after both binding and Init have returned.
    linkBound_ = true;
}

void keepTwoNodes(pugi::xml_node config, int32_t interfaceIndex, int32_t protocolIndex) {
    pugi::xml_node gateway = kiv::DeviceElement(config, kiv::doctype::Gateway);
    kiv::SetPropertyValue(gateway, "[Protocol]", protocolIndex);
    kiv::SetPropertyValue(gateway, "[PhysicalInterface]", interfaceIndex);
    pugi::xml_node sub = kiv::DeviceElement(config, kiv::doctype::SubNetwork);
    int slave = 0;
    for (pugi::xml_node n : kiv::ChildrenOfType(sub, kiv::doctype::Node)) {
        // Node numbers double as slave addresses: the first two get 1 and 2, and from the third on
        // nodes are removed.
        if (++slave > 2) {
            sub.remove_child(n);
            continue;
        }
        kiv::SetPropertyValue(n, "[SlaveAddress]", slave);
        // Counts across the whole node, not per folder. With two folders of three transactions,
        // the first keeps two and the second loses all three, and goes with its last one.
        int kept = 0;
        for (pugi::xml_node t : kiv::DescendantsOfType(n, kiv::doctype::Transaction)) {
            if (++kept > 2) {
                pugi::xml_node parent = t.parent();
                parent.remove_child(t);
                if (kiv::HasType(parent, kiv::doctype::Transactions) && !parent.first_child()) {
                    parent.parent().remove_child(parent);
                }
                continue;
            }
            kiv::SetPropertyValue(t, "[SlaveAddress]", slave);
            // Each kept transaction needs at least one frame object, as front() is taken
            // unchecked. The own-property test matters because SetPropertyValue adds a property
            // that is missing, which would change the configuration's shape.
            if (pugi::xml_node first = kiv::FrameObjects(t).front();
                kiv::OwnProperty(first, "[Value]")) {
                kiv::SetPropertyValue(first, "[Value]", slave);
            }
        }
    }
}

std::string normalForm(const pugi::xml_document& doc) {
    std::string out;
    // The lambda receives itself as an argument, since a lambda held in an auto variable cannot
    // name itself in its own body.
    const auto walk = [&out](auto&& self, pugi::xml_node element, int depth) -> void {
        for (pugi::xml_node e : element.children()) {
            if (e.type() != pugi::node_element || std::string_view(e.name()) == "Property") {
                continue;
            }
            out += std::string(2 * depth, ' ') + kiv::TypeOf(e).data() + " \"" +
                   e.attribute("Name").value() + "\"";
            if (!kiv::HasType(e, kiv::doctype::Node)) {
                out += " user " + std::to_string(kiv::UserNameOf(e));
            }
            // The map sorts properties by name, so their order in the document makes no
            // difference; of two with the same name the last counts. Going through double makes
            // "7" and "7.0" both print as 7.000000, while differences beyond six decimals vanish.
            // A value that does not start with a number makes std::stod throw.
            std::map<std::string, double> values;
            for (pugi::xml_node p : e.children("Property")) {
                values[p.attribute("Name").value()] = std::stod(p.attribute("Value").value());
            }
            for (const auto& [name, value] : values) {
                out += " " + name + "=" + std::to_string(value);
            }
            out += "\n";
            self(self, e, depth + 1);
        }
    };
    // Starts below the root, so the root element's own name and properties take no part in the
    // comparison.
    walk(walk, doc.document_element(), 0);
    return out;
}

} // namespace kivdoc
