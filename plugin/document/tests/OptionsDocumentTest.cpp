// The options document of the shipped product files against reviewed golden files, and the
// variants that the shipped files do not show, written into copies of the product folder.
#include "DocumentTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "platform/AutomationError.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/model/CModbusCommands.h"

namespace kivdoc {
namespace {

// Golden files name ports and folders by placeholders; set KIV_UPDATE_GOLDEN=1 to write them
// anew (and review every change before committing it).
std::string placeholders(std::string text, const std::vector<std::string>& ports,
                         const std::string& folder) {
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
            text.replace(at, from.size(), to);
        }
    };
    // Longest names first: "/dev/pts/1" is a prefix of "/dev/pts/10", and the pseudo-terminals
    // a run gets are not ours to choose.
    std::vector<size_t> order(ports.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&ports](size_t a, size_t b) { return ports[a].size() > ports[b].size(); });
    for (size_t i : order) {
        replaceAll(ports[i], "PORT-" + std::to_string(i + 1));
    }
    replaceAll(folder, "PLUGIN-FOLDER");
    return text;
}

void expectGolden(const std::string& actual, const std::string& name) {
    const fs::path file = golden(name);
    if (const char* update = std::getenv("KIV_UPDATE_GOLDEN"); update && *update == '1') {
        writeText(file, actual);
    }
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(actual, readText(file)) << "differs from " << file;
}

class ShippedOptions : public EngineFixture {
protected:
    ShippedOptions() {
        ports = usePorts(2);
        selectPort(ports.at(1));
    }
    std::string text(const pugi::xml_document& doc) const {
        return placeholders(xmlText(doc), ports, state.PluginFolder.string());
    }
    std::vector<std::string> ports;
};

TEST_F(ShippedOptions, WithoutProtocolFile) {
    state.Commands = nullptr;
    const auto doc = kiv::BuildOptionsDocument(state, "", 1, 1);
    expectGolden(text(*doc), "options-no-protocol.xml");
    EXPECT_EQ(state.MessageScheme, 0);
    EXPECT_EQ(state.MaxNodes, 0);
    EXPECT_EQ(state.MinNodes, 0);
    EXPECT_EQ(state.DefaultNodes, 0);
    EXPECT_FALSE(state.Broadcasting);
    ASSERT_NE(state.Commands, nullptr);
    EXPECT_EQ(state.Commands->Count(), 0);
    EXPECT_EQ(state.Paths, (std::vector<std::string>{"RS232\\", "RS422\\", "RS485\\"}));
    EXPECT_EQ(state.ProtocolFiles, (std::vector<std::string>{"Modbus", "Generic", "Ascii"}));
}

// Every shipped interface and protocol; the protocol values the state keeps are part of the
// case, the document is the golden file.
TEST_F(ShippedOptions, EveryShippedPair) {
    struct Case {
        int32_t interfaceIndex, protocolIndex;
        std::string golden;
        int32_t scheme, maxNodes, minNodes, defaultNodes;
        bool broadcasting;
    } cases[] = {
        {1, 1, "options-RS232-Modbus.xml", 2, 4, 1, 1, true},
        {1, 2, "options-RS232-Generic.xml", 1, 4, 1, 1, false},
        {1, 3, "options-RS232-Ascii.xml", 3, 4, 1, 1, false},
        {2, 1, "options-RS422-Modbus.xml", 2, 4, 1, 1, true},
        {2, 2, "options-RS422-Generic.xml", 1, 4, 1, 1, false},
        {2, 3, "options-RS422-Ascii.xml", 3, 4, 1, 1, false},
        {3, 1, "options-RS485-Modbus.xml", 2, 4, 1, 1, true},
        {3, 2, "options-RS485-Generic.xml", 1, 4, 1, 1, false},
        {3, 3, "options-RS485-Ascii.xml", 3, 4, 1, 1, false},
    };
    const auto skeleton = kiv::BuildOptionsDocument(state, "", 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string base =
            kiv::ProtocolFileBase(state, c.interfaceIndex, c.protocolIndex, *skeleton);
        const auto doc = kiv::BuildOptionsDocument(state, base, c.protocolIndex, c.interfaceIndex);
        expectGolden(text(*doc), c.golden);
        EXPECT_EQ(state.MessageScheme, c.scheme);
        EXPECT_EQ(state.MaxNodes, c.maxNodes);
        EXPECT_EQ(state.MinNodes, c.minNodes);
        EXPECT_EQ(state.DefaultNodes, c.defaultNodes);
        EXPECT_EQ(state.Broadcasting, c.broadcasting);
        ASSERT_NE(state.Commands, nullptr);
        EXPECT_EQ(state.Commands->standardPath().empty(), false);
    }
}

} // namespace
} // namespace kivdoc
