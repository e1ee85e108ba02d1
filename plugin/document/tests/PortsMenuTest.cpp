// The global menu and the Ports folder with the simulated gateway's pseudo-terminal as the
// machine's serial port, and with no port at all.
#include "DocumentTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "GatewaySimulator.h"
#include "common/XMLFunctions.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "testing/TestEnvironment.h"

namespace kivdoc {
namespace {

std::vector<int> globalMenu(const pugi::xml_document& doc) {
    std::vector<int> out;
    for (pugi::xml_node m : doc.document_element().child("GlobalMenu").children("Menu")) {
        out.push_back(m.child("ActionIndex").text().as_int());
    }
    return out;
}

// Name, action and the Checked mark of every entry of every Ports folder.
struct PortEntry {
    std::string name;
    int action;
    bool checked;
    bool operator==(const PortEntry&) const = default;
};

std::vector<PortEntry> portEntries(const pugi::xml_document& doc) {
    std::vector<PortEntry> out;
    for (const pugi::xpath_node& n : doc.select_nodes("//PortsMenu")) {
        out.push_back({n.node().attribute("Name").value(),
                       n.node().child("ActionIndex").text().as_int(),
                       std::string(n.node().child("Checked").text().get()) == "True"});
    }
    return out;
}

size_t checkedMarks(const pugi::xml_document& doc) {
    return doc.select_nodes("//Checked").size();
}

class PortsMenu : public EngineFixture {
protected:
    // The machine's ports, with the simulator's as an extra one.
    std::vector<std::string> systemPortsWithSimulator() {
        simulatorPort.emplace("QELCONFIG_EXTRA_PORTS", sim.devicePath());
        link.setPortSource({});
        link.FindPorts(false);
        std::vector<std::string> ports;
        for (int16_t i = 1; i <= link.PortCount(); ++i) {
            ports.push_back(link.PortName(i));
        }
        return ports;
    }
    qel::sim::GatewaySimulator sim;
    std::optional<qel::test::ScopedEnv> simulatorPort;
};

TEST_F(PortsMenu, SimulatorPortIsListedAndMarked) {
    // Built while no port exists: only the network monitor in the global menu, no port entry.
    const auto before = kiv::BuildOptionsDocument(state, "", 1, 1);
    EXPECT_EQ(globalMenu(*before), (std::vector<int>{26}));
    EXPECT_TRUE(portEntries(*before).empty());

    ASSERT_TRUE(sim.start()) << sim.errorText();
    const auto ports = systemPortsWithSimulator();
    const auto at = std::find(ports.begin(), ports.end(), sim.devicePath());
    ASSERT_NE(at, ports.end()) << "the simulator's port is not in the port list";
    selectPort(sim.devicePath());
    std::vector<PortEntry> expected;
    for (size_t i = 0; i < ports.size(); ++i) {
        expected.push_back({ports[i], 100 + static_cast<int>(i), ports[i] == sim.devicePath()});
    }

    // The rebuild replaces the one Ports folder, as the root's last child, and marks the port.
    kiv::RebuildPortsMenu(state, *before);
    EXPECT_EQ(portEntries(*before), expected);
    EXPECT_EQ(checkedMarks(*before), 1u);
    EXPECT_EQ(before->select_nodes("//Port").size(), 1u);
    EXPECT_EQ(std::string(before->document_element().last_child().name()), "Port");
    EXPECT_EQ(globalMenu(*before), (std::vector<int>{26})); // the rebuild leaves the rest

    const auto after = kiv::BuildOptionsDocument(state, "", 1, 1);
    EXPECT_EQ(globalMenu(*after), (std::vector<int>{58, 57, 9001, 9002, 26}));
    EXPECT_EQ(portEntries(*after), expected);
    EXPECT_EQ(checkedMarks(*after), 1u);

    // Another current port moves the mark.
    selectPort("/dev/no-such-port");
    kiv::RebuildPortsMenu(state, *after);
    EXPECT_EQ(checkedMarks(*after), 0u);
}

TEST_F(PortsMenu, WithoutPortsNothingIsListedOrMarked) {
    link.FindPorts(false);
    ASSERT_EQ(link.PortCount(), 0);
    selectPort("/dev/ttyS0");
    const auto doc = kiv::BuildOptionsDocument(state, "", 1, 1);
    EXPECT_EQ(globalMenu(*doc), (std::vector<int>{26}));
    EXPECT_TRUE(portEntries(*doc).empty());

    // A Ports folder left from an earlier list goes, marks and all.
    pugi::xml_node stale = doc->document_element().child("Port").append_child("PortsMenu");
    stale.append_attribute("Name").set_value("/dev/ttyS0");
    stale.append_child("Checked").text().set("True");
    kiv::RebuildPortsMenu(state, *doc);
    EXPECT_TRUE(portEntries(*doc).empty());
    EXPECT_EQ(checkedMarks(*doc), 0u);
    const pugi::xml_node port = kiv::FindOptionFolder("PortsMenuFolder", *doc);
    EXPECT_EQ(std::string(port.attribute("Name").value()), T(1118));
    EXPECT_EQ(std::string(port.attribute("Description").value()), T(1057));
    EXPECT_EQ(doc->select_nodes("//Port").size(), 1u);
}

} // namespace
} // namespace kivdoc
