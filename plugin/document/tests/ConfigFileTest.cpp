// Configurations written to and read from ".cfg" files through the real link library: byte-exact
// round trips, the name window's proposal, the names file, the checks before writing (the nodes
// the file cannot keep among them), failed writes, and files that are no configuration.
#include "ConfigIOSupport.h"
#include "EngineDocuments.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigWrite.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/ReadBackForecast.h"
#include "plugin/document/Validate.h"
#include "plugin/editors/CmbxHandler.h"
#include "testing/FileSizeLimit.h"

namespace kivdoc {

namespace {

// The largest configuration cut down with keepTwoNodes to what the image keeps whole: besides,
// no broadcaster and no error-handler transactions (the error handler stays, empty). Not for the
// shipped Modbus files: their "[ErrorType]" starts at 2, so every transaction of theirs reads back
// as an error-handler command.
void keepWhatTheImageHolds(pugi::xml_node config, int32_t interfaceIndex, int32_t protocolIndex) {
    keepTwoNodes(config, interfaceIndex, protocolIndex);
    pugi::xml_node sub = kiv::DeviceElement(config, kiv::doctype::SubNetwork);
    for (pugi::xml_node b : kiv::ChildrenOfType(sub, kiv::doctype::Broadcaster)) {
        sub.remove_child(b);
    }
    for (pugi::xml_node h : kiv::ChildrenOfType(sub, kiv::doctype::ErrorHandler)) {
        for (pugi::xml_node t : kiv::DescendantsOfType(h, kiv::doctype::Transaction)) {
            t.parent().remove_child(t);
        }
    }
}

class ConfigFiles : public ConfigIOFixture {
protected:
    kiv::XmlDocumentPtr get(int16_t device, const std::string& path = "") {
        int16_t d = device;
        return kiv::ConfigGet(state, front, d, options, path);
    }
    bool set(int16_t device, std::string path, const kiv::XmlDocumentPtr& doc) {
        return kiv::ConfigSet(state, front, device, *options, path, *doc);
    }
    void expectPromptsDone() const {
        EXPECT_TRUE(prompts.failures().empty())
            << (prompts.failures().empty() ? "" : prompts.failures().front());
        EXPECT_EQ(prompts.pending(), 0u);
    }
    TempDir dir;
    qel::ScriptedAnswerer prompts;
};

TEST_F(ConfigFiles, NewSaveOpenSaveIsByteExactForEveryShippedPair) {
    for (const ShippedPair& pair : shippedPairs()) {
        SCOPED_TRACE(pair.name);
        useShipped(pair.interfaceIndex, pair.protocolIndex);
        const auto fresh = get(qel::DevNewDocument);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(state.ConfigName, "T1112");

        const std::string path =
            (dir / (std::string("it's ") + pair.name + " \xC3\xBC.v2.cfg")).string();
        front.names.push_back(ScriptedFront::NameAnswer{"Line 3", "", ""});
        set(qel::DevDisk, path, fresh);
        EXPECT_EQ(front.proposedNames.back(), std::string("it's ") + pair.name + " \xC3\xBC");
        EXPECT_EQ(state.ConfigName, "Line 3");
        const std::string saved = readText(path);
        ASSERT_EQ(saved.size(), 16368u);
        EXPECT_FALSE(fs::exists(dir / (std::string("it's ") + pair.name + " \xC3\xBC.v2.cfx")));

        state.ConfigName = "other";
        const auto opened = get(qel::DevDisk, path);
        ASSERT_TRUE(opened);
        EXPECT_EQ(state.ConfigName, "Line 3");
        EXPECT_EQ(state.CurrentPath, path);
        EXPECT_FALSE(state.Changed);
        EXPECT_EQ(state.InterfaceIndex, pair.interfaceIndex);
        EXPECT_EQ(state.ProtocolIndex, pair.protocolIndex);

        const std::string again = (dir / "again.cfg").string();
        set(qel::DevDisk, again, opened);
        EXPECT_EQ(readText(again), saved);
    }
    // Each read set the address defaults again, each save checked the handshake words.
    EXPECT_EQ(front.addressDefaultsForced, 2 * static_cast<int>(shippedPairs().size()));
    EXPECT_EQ(front.handshakeChecks, 2 * static_cast<int>(shippedPairs().size()));
    expectPromptsDone();
}

// Configurations with node transactions come back as they were saved (after the naming pass on
// both sides), names given by the user included.
TEST_F(ConfigFiles, ReopeningGivesTheSavedDocument) {
    for (const int32_t protocol : {2, 3}) {
        SCOPED_TRACE(protocol);
        useShipped(1, protocol);
        kiv::XmlDocumentPtr config = kiv::BuildLargestConfiguration(state, *options).config;
        keepWhatTheImageHolds(*config, 1, protocol);
        pugi::xml_node renamed = config->select_node("(//*[@Type='Transaction'])[3]").node();
        renamed.attribute("Name").set_value("Pump 'on'");
        kiv::SetUserName(renamed, kiv::namedby::User);
        kiv::Validate(state, options, config, "");
        const std::string givenName = nameAt(*config, "(//*[@Type='Transaction'])[3]");
        state.ConfigName = "Largest";

        const std::string path = (dir / "line3.cfg").string();
        set(qel::DevDisk, path, config);
        ASSERT_TRUE(fs::exists(dir / "line3.cfx"));
        const auto savedOptions = options;
        kiv::XmlDocumentPtr opened = get(qel::DevDisk, path);
        ASSERT_TRUE(opened);
        kiv::Validate(state, options, opened, "");
        EXPECT_EQ(normalForm(*opened), normalForm(*config));
        EXPECT_EQ(nameAt(*opened, "(//*[@Type='Transaction'])[3]"), givenName);
        EXPECT_EQ(givenName.rfind("Pump 'on'", 0), 0u);
        EXPECT_EQ(attrAt(*opened, "(//*[@Type='Transaction'])[3]", "UserName"), "1");
        fs::remove(dir / "line3.cfx");
    }
    expectPromptsDone();
}

// The names file of another protocol is not applied: the names of the naming pass stay.
TEST_F(ConfigFiles, NamesFileOfAnotherProtocolIsIgnored) {
    useShipped(1, 3);
    kiv::XmlDocumentPtr config = kiv::BuildLargestConfiguration(state, *options).config;
    keepWhatTheImageHolds(*config, 1, 3);
    kiv::Validate(state, options, config, "");
    const std::string systemName = nameAt(*config, "(//*[@Type='Transaction'])[1]");
    pugi::xml_node renamed = config->select_node("(//*[@Type='Transaction'])[1]").node();
    renamed.attribute("Name").set_value("X");
    kiv::SetUserName(renamed, kiv::namedby::User);
    state.ConfigName = "Largest";
    const std::string path = (dir / "line3.cfg").string();
    set(qel::DevDisk, path, config);
    std::string names = readText(dir / "line3.cfx");
    const size_t at = names.find("<Protocol>Ascii<");
    ASSERT_NE(at, std::string::npos);
    names.replace(at, 16, "<Protocol>Generic<");
    writeText(dir / "line3.cfx", names);

    kiv::XmlDocumentPtr opened = get(qel::DevDisk, path);
    ASSERT_TRUE(opened);
    kiv::Validate(state, options, opened, "");
    EXPECT_EQ(nameAt(*opened, "(//*[@Type='Transaction'])[1]"), systemName);
}

// Options whose "[Protocol]" is kept nowhere in the image: a file opens with the current
// protocol's options, whatever protocol it was saved with.
TEST_F(ConfigFiles, ProtocolNotInTheImageKeepsTheCurrentOne) {
    ProductCopy products;
    products.setKey("radova.ini", "[Protocol]", "Offset", "-1");
    state.PluginFolder = products.folder();
    useShipped(1, 2);
    const auto fresh = get(qel::DevNewDocument);
    state.ConfigName = "line3";
    const std::string path = (dir / "line3.cfg").string();
    set(qel::DevDisk, path, fresh);

    state.ProtocolIndex = 3;
    ASSERT_TRUE(get(qel::DevDisk, path));
    EXPECT_EQ(state.ProtocolIndex, 3);
    EXPECT_EQ(state.InterfaceIndex, 1);
    EXPECT_EQ(state.MessageScheme, 3);
    EXPECT_STREQ(options->document_element().child("OptPath").text().get(),
                 (products.folder() / "RS232" / "Ascii.opt").c_str());
}

TEST_F(ConfigFiles, DuplicateSlaveAddressAnsweredNoWritesNothing) {
    useShipped(1, 1);
    auto config = get(qel::DevNewDocument);
    pugi::xml_node sub = kiv::DeviceElement(*config, kiv::doctype::SubNetwork);
    for (int i = 0; i < 2; ++i) {
        pugi::xml_node n = sub.append_child("Node");
        n.append_attribute("Type").set_value("Node");
        kiv::SetPropertyValue(n, "[SlaveAddress]", 9);
    }
    state.ConfigName = "line3";
    prompts.expectMessageStyled("T1343", qel::mb::YesNo | qel::mb::Question, qel::mb::No);
    EXPECT_FALSE(set(qel::DevDisk, (dir / "line3.cfg").string(), config)) << "nothing stored";
    EXPECT_FALSE(fs::exists(dir / "line3.cfg"));
    prompts.expectMessage("T1343", qel::mb::Yes);
    // Without transactions the file keeps no node of the two added ones.
    prompts.expectMessage("T1280", qel::mb::OK);
    EXPECT_TRUE(set(qel::DevDisk, (dir / "line3.cfg").string(), config));
    EXPECT_TRUE(fs::exists(dir / "line3.cfg"));
    expectPromptsDone();
}

// A file keeps a node only through transactions of its own with an address of its own: saving
// names, before anything is written, exactly the nodes that opening the file does not bring back
// with their names and addresses.
TEST_F(ConfigFiles, SavingNamesTheNodesTheFileDoesNotBringBack) {
    struct NodeSpec {
        const char* name;
        int address;
        int transactions;
    };
    struct Case {
        const char* what;
        std::vector<NodeSpec> nodes;
        std::vector<std::string> lost;
    };
    const Case cases[] = {
        {"an empty node after one with transactions", {{"A", 1, 1}, {"B", 2, 0}}, {"B"}},
        {"an empty node before one with transactions", {{"A", 1, 0}, {"B", 2, 2}}, {"A"}},
        // A comes back with B's transactions.
        {"the address of the node before", {{"A", 4, 1}, {"B", 4, 1}, {"C", 5, 1}}, {"A", "B"}},
        {"every node with transactions", {{"A", 1, 1}, {"B", 2, 1}}, {}},
        // Reading makes the default number of empty nodes (one), named and addressed anew.
        {"no node with transactions", {{"A", 1, 0}, {"B", 2, 0}}, {"A", "B"}},
        {"one empty node", {{"A", 1, 0}}, {"A"}},
    };
    useShipped(1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto config = get(qel::DevNewDocument);
        pugi::xml_node sub = kiv::DeviceElement(*config, kiv::doctype::SubNetwork);
        for (pugi::xml_node n : kiv::ChildrenOfType(sub, kiv::doctype::Node)) {
            sub.remove_child(n);
        }
        for (const NodeSpec& spec : c.nodes) {
            pugi::xml_node n = sub.append_child("Node");
            n.append_attribute("Type").set_value("Node");
            n.append_attribute("Name").set_value(spec.name);
            kiv::SetUserName(n, kiv::namedby::User);
            kiv::SetPropertyValue(n, "[SlaveAddress]", spec.address);
            for (int t = 0; t < spec.transactions; ++t) {
                n.append_child("Transaction").append_attribute("Type").set_value("Transaction");
            }
        }
        // The nodes lost, and those that come back holding more.
        const auto lostNodes = [&](const std::vector<kiv::ShapeDifference>& differences) {
            std::vector<std::string> names;
            for (const kiv::ShapeDifference& d : differences) {
                const std::string name = d.element.attribute("Name").value();
                if (kiv::HasType(d.element, kiv::doctype::Node) &&
                    std::find(names.begin(), names.end(), name) == names.end()) {
                    names.push_back(name);
                }
            }
            return names;
        };
        EXPECT_EQ(lostNodes(kiv::ElementsNotReadBack(state, *config, *options)), c.lost);

        state.ConfigName = "line3";
        const fs::path file = dir / "line3.cfg";
        fs::remove(file);
        qel::ScriptedAnswerer asked;
        const bool duplicate = c.nodes.size() == 3;
        if (!c.lost.empty()) {
            // Cancel: nothing is written.
            if (duplicate) {
                asked.expectMessage("T1343", qel::mb::Yes);
            }
            asked.expectMessageStyled("T1280", qel::mb::OKCancel | qel::mb::Exclamation,
                                      qel::mb::Cancel);
            set(qel::DevDisk, file.string(), config);
            EXPECT_FALSE(fs::exists(file));
        }
        if (duplicate) {
            asked.expectMessage("T1343", qel::mb::Yes);
        }
        if (!c.lost.empty()) {
            asked.expectMessage("T1280", qel::mb::OK);
        }
        set(qel::DevDisk, file.string(), config);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_TRUE(asked.failures().empty()) << asked.failures().front();
        EXPECT_EQ(asked.pending(), 0u);

        // The named nodes are exactly those that do not come back as they were.
        const auto opened = get(qel::DevDisk, file.string());
        ASSERT_TRUE(opened);
        EXPECT_EQ(lostNodes(kiv::CompareShapes(state, *config, *opened, *options)), c.lost);
    }
}

// A download warns as a saving does, before the gateway is asked anything (the link is offline:
// any later step would ask to go online first); Cancel sends nothing.
TEST_F(ConfigFiles, ApplyNamesWhatTheGatewayWouldNotGiveBackBeforeAskingIt) {
    useShipped(1, 3);
    const auto config = get(qel::DevNewDocument);
    pugi::xml_node node =
        kiv::FirstChildOfType(kiv::DeviceElement(*config, kiv::doctype::SubNetwork), "Node");
    (node.attribute("Name") ? node.attribute("Name") : node.append_attribute("Name"))
        .set_value("Pump 9");
    kiv::SetUserName(node, kiv::namedby::User);
    kiv::SetPropertyValue(node, "[SlaveAddress]", 5);
    state.ConfigName = "line3";
    prompts.expectMessageStyled("T1280", qel::mb::OKCancel | qel::mb::Exclamation, qel::mb::Cancel);
    EXPECT_FALSE(set(qel::DevModule, "", config));
    expectPromptsDone();
}

// User-set I/O sizes may reach the memory in use, not pass it (the handshake words make it 2).
TEST_F(ConfigFiles, InIOSizeBeyondTheUsedInputAreaIsRefused) {
    useShipped(1, 1);
    auto config = get(qel::DevNewDocument);
    state.ConfigName = "line3";
    state.IOSizeEditing = 1;
    pugi::xml_node fieldbus = kiv::DeviceElement(*config, kiv::doctype::Fieldbus);
    kiv::SetPropertyValue(fieldbus, "[IOSizes]", 2);
    kiv::SetPropertyValue(fieldbus, "[OutIOSize]", 2);
    const std::string path = (dir / "line3.cfg").string();

    kiv::SetPropertyValue(fieldbus, "[InIOSize]", 2);
    set(qel::DevDisk, path, config);
    EXPECT_TRUE(fs::exists(path));
    fs::remove(path);

    kiv::SetPropertyValue(fieldbus, "[InIOSize]", 3);
    try {
        set(qel::DevDisk, path, config);
        ADD_FAILURE() << "no error";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrAbort);
        EXPECT_EQ(e.source(), "Config");
        EXPECT_EQ(e.description(), "T1163");
        EXPECT_EQ(state.LastErrorText, "T1163");
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ConfigFiles, AFailedSaveKeepsTheOldFiles) {
    useShipped(1, 1);
    kiv::XmlDocumentPtr config = kiv::BuildLargestConfiguration(state, *options).config;
    kiv::SetUserName(config->select_node("(//*[@Type='Transaction'])[1]").node(), 1);
    state.ConfigName = "line3";
    const std::string path = (dir / "line3.cfg").string();
    // Its transactions carry an error type that sends them to the Error Handler on reading, and
    // unnamed, their telegrams keep the slave-address byte 0.
    prompts.expectMessage("T1280", qel::mb::OK);
    prompts.expectMessage("T1285", qel::mb::OK);
    set(qel::DevDisk, path, config);
    const std::string oldImage = readText(path);
    const std::string oldNames = readText(dir / "line3.cfx");

    config->select_node("(//*[@Type='Transaction'])[1]").node().attribute("Name").set_value("New");
    prompts.expectMessage("T1280", qel::mb::OK);
    prompts.expectMessage("T1285", qel::mb::OK);
    // The link library's box names the file and why; the save answers that nothing was stored,
    // without a second message.
    prompts.expectMessage("Save failed\nCannot save " + path + ": " + std::strerror(EFBIG));
    state.Changed = true;
    {
        qel::test::FileSizeLimit limit(100);
        EXPECT_FALSE(set(qel::DevDisk, path, config));
    }
    EXPECT_TRUE(state.Changed);
    EXPECT_EQ(readText(path), oldImage);
    EXPECT_EQ(readText(dir / "line3.cfx"), oldNames);
    expectPromptsDone();
}

// A file of the wrong size and images whose structure cannot be followed: one message, the same
// for all, nothing returned and nothing raised, no list of values read, the plug-in's values and
// the options as they were.
TEST_F(ConfigFiles, FilesThatAreNoConfiguration) {
    useShipped(2, 3);
    state.ConfigName = "current";
    state.CurrentPath = "/somewhere/current.cfg";
    // The configuration open has changes not saved yet: a file that cannot be read must not
    // make them look saved.
    state.Changed = true;
    const auto optionsBefore = options;
    const std::string optionsText = xmlText(*options);
    const int32_t schemeBefore = state.MessageScheme;

    // An image of any protocol whose options exist, with a transaction count and the first
    // transaction's block.
    const auto image = [](char countHigh, char countLow, char blockHigh) {
        std::string b(16368, '\0');
        b[17] = 2; // RS485
        b[4096] = countHigh;
        b[4097] = countLow;
        b[4098] = blockHigh;
        b[4099] = '\xF0';
        return b;
    };
    const struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"short", std::string(16367, '\0'), "T1370"},
        {"long", std::string(16369, '\0'), "T1370"},
        {"empty", "", "T1370"},
        {"a text file", "Pump 1 runs from 6 to 18\n", "T1370"},
        {"all 0xFF", std::string(16368, '\xFF'), "T1370"},
        {"pointer outside", image(0, 1, '\x3F'), "T1370"},
        // More transactions than the protocol allows, the first one's block outside.
        {"count's high byte", image('\xFF', 2, '\x3F'), "T1370"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "bad.cfg";
        writeText(file, c.bytes);
        prompts.expectMessage(c.message);
        front.errorRows.clear();
        int16_t device = qel::DevDisk;
        EXPECT_FALSE(kiv::ConfigGet(state, front, device, options, file.string()));
        // The reader has told the user: the host is to add no box of its own.
        EXPECT_EQ(device, qel::DevCancel);
        EXPECT_EQ(front.errorRows.size(), 0u)
            << (front.errorRows.empty() ? "" : front.errorRows.front().Text);
        EXPECT_EQ(options, optionsBefore);
        EXPECT_EQ(xmlText(*options), optionsText);
        EXPECT_EQ(state.ConfigName, "current");
        EXPECT_EQ(state.CurrentPath, "/somewhere/current.cfg");
        EXPECT_EQ(state.InterfaceIndex, 2);
        EXPECT_EQ(state.ProtocolIndex, 3);
        EXPECT_EQ(state.MessageScheme, schemeBefore);
        EXPECT_TRUE(state.Changed);
    }
    // A file that cannot be opened at all is told with the system's reason, not called damaged.
    prompts.expectMessage("T1480");
    int16_t device = qel::DevDisk;
    EXPECT_FALSE(kiv::ConfigGet(state, front, device, options, (dir / "gone.cfg").string()));
    EXPECT_EQ(device, qel::DevCancel);
    EXPECT_EQ(state.CurrentPath, "/somewhere/current.cfg");
    EXPECT_TRUE(state.Changed);
    expectPromptsDone();
}

// A sound file whose mailbox definitions cannot be read is not called damaged: the error of the
// definitions' file, which names it, goes on to the user, and the open configuration stays.
TEST_F(ConfigFiles, AMailboxFileThatCannotBeReadIsNotBlamedOnTheConfiguration) {
    useShipped(shippedPairs().front().interfaceIndex, shippedPairs().front().protocolIndex);
    const auto fresh = get(qel::DevNewDocument);
    ASSERT_TRUE(fresh);
    const std::string path = (dir / "sound.cfg").string();
    front.names.push_back(ScriptedFront::NameAnswer{"Sound", "", ""});
    set(qel::DevDisk, path, fresh);
    ASSERT_TRUE(fs::exists(path));
    state.CurrentPath = "/somewhere/current.cfg";

    // A folder where the user's copy of the definitions would be: it cannot be read as a file.
    const fs::path definitions = qel::userWritePath(kiv::CmbxHandler::FileName(state.FieldbusType));
    fs::create_directories(definitions);
    try {
        get(qel::DevDisk, path);
        ADD_FAILURE() << "the file's reading went on without the definitions";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.description().find("Cfg file corrupt"), std::string::npos) << e.description();
        EXPECT_NE(e.description().find(definitions.string()), std::string::npos) << e.description();
    }
    EXPECT_EQ(state.CurrentPath, "/somewhere/current.cfg");
    // No message calls the configuration file damaged.
    expectPromptsDone();
}

} // namespace
} // namespace kivdoc
