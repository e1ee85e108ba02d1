// The wizard command: the chosen wizard's protocol and interface, its Execute on a fresh default
// configuration, and the reply words when no wizard runs.
#include "ConfigIOSupport.h"
#include "EngineDocuments.h"

#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigurationDocument.h"

namespace kivdoc {
namespace {

// A wizard that names the first node and answers as told, noting the configuration it was given.
class TestWizard final : public qel::ComObject<qel::IGWYWizard> {
public:
    TestWizard(int32_t protocol, int32_t physicalInterface, bool answer)
        : protocol_(protocol), interface_(physicalInterface), answer_(answer) {}
    int32_t Protocol() override { return protocol_; }
    int32_t PhysicalInterface() override { return interface_; }
    // Reads the protocol before it changes anything, so the test sees the configuration as it was
    // handed over. The name it then gives to the first node is the trace by which the tests tell a
    // kept configuration from a fresh one.
    bool Execute(qel::ComPtr<qel::IUnknown>&, qel::XmlDocument& config,
                 qel::XmlDocument& options) override {
        pugi::xml_node gateway = kiv::DeviceElement(*config, kiv::doctype::Gateway);
        protocolGiven = kiv::PropertyValue(gateway, "[Protocol]", *options);
        pugi::xml_node node = kiv::FirstDescendantOfType(*config, kiv::doctype::Node);
        node.append_attribute("Name").set_value("Wizard node");
        kiv::SetUserName(node, kiv::namedby::User);
        // The changes above are made in either case; the answer alone decides whether they are
        // kept.
        return answer_;
    }
    std::string Name() override { return "Test wizard"; }
    qel::PicturePtr Icon() override { return {}; }

    // Stays 0 until Execute runs, so a 3 also proves that it ran.
    double protocolGiven = 0;

private:
    int32_t protocol_, interface_;
    bool answer_;
};

class Wizard : public ConfigIOFixture {
protected:
    Wizard() {
        // The indexes in force before the wizard. They differ from the 3 and 2 of the wizards
        // below, so a test can see which pair is in place afterwards.
        useShipped(1, 1);
        front.wizards = {{"Test wizard"}, {nullptr}, {"Wizards/libtest.so"}};
    }
    std::string run() {
        // Filled beforehand, so a reply word that was not written shows up as "left over" and does
        // not pass as empty.
        std::string nodeKey = "left over";
        kiv::NewConfigByWizard(state, front, config, options, nodeKey);
        return nodeKey;
    }
    kiv::XmlDocumentPtr config;
};

TEST_F(Wizard, ExecuteTrueKeepsWhatTheWizardMade) {
    auto wizard = qel::makeObject<TestWizard>(3, 2, true);
    // The test keeps its own pointer to read protocolGiven after the run.
    front.wizard = wizard;
    front.wizardChoice = 1;
    // Set so that the check at the end shows it being cleared.
    state.Changed = true;
    EXPECT_EQ(run(), "RebuildNewCfg");
    EXPECT_EQ(front.wizardClassesAsked, std::vector<std::string>{"CGWYWizard"});
    EXPECT_EQ(wizard->protocolGiven, 3); // a new configuration of the wizard's protocol
    EXPECT_EQ(state.ProtocolIndex, 3);
    EXPECT_EQ(state.InterfaceIndex, 2);
    ASSERT_TRUE(config);
    EXPECT_EQ(nameAt(*config, "//*[@Type='Node']"), "Wizard node");
    // The options are those of the wizard's pair too, no longer those loaded by the fixture.
    EXPECT_STREQ(options->document_element().child("OptPath").text().get(),
                 (state.PluginFolder.string() + "/RS422/Ascii.opt").c_str());
    EXPECT_FALSE(state.Changed);
}

TEST_F(Wizard, ExecuteFalseGivesAFreshDefaultOfThePreviousIndexes) {
    front.wizard = qel::makeObject<TestWizard>(3, 2, false);
    front.wizardChoice = 1;
    EXPECT_EQ(run(), "RebuildNewCfg");
    // The wizard asked for 3 and 2, so both indexes have to be put back.
    EXPECT_EQ(state.ProtocolIndex, 1);
    EXPECT_EQ(state.InterfaceIndex, 1);
    ASSERT_TRUE(config);
    // The wizard had named this node; an empty name shows that its configuration was thrown away.
    EXPECT_EQ(nameAt(*config, "//*[@Type='Node']"), "");
    EXPECT_EQ(kiv::PropertyValue(kiv::DeviceElement(*config, kiv::doctype::Gateway), "[Protocol]",
                                 *options),
              1);
    EXPECT_FALSE(state.Changed);
}

TEST_F(Wizard, RepliesWhenNoWizardRuns) {
    struct Case {
        const char* what;
        bool noWizard, listed;
        // -1 stands for cancel, 0 for the blank entry, 1 for the listed wizard.
        int16_t choice;
        bool tick, created;
        // Up to two words joined: "NoWizardInNewMenu" for the ticked box, then the outcome.
        // Cancelling drops the tick, so that row expects a bare "Cancel".
        std::string reply;
    } cases[] = {
        {"NoWizard set", true, true, 1, false, true, "Cancel"},
        {"none listed", false, false, 1, false, true, "Cancel"},
        {"cancelled", false, true, -1, true, true, "Cancel"},
        {"blank entry", false, true, 0, false, true, "Cancel"},
        {"blank entry, box ticked", false, true, 0, true, true, "NoWizardInNewMenuCancel"},
        {"not created", false, true, 1, false, false, "Cancel"},
        {"created, box ticked", false, true, 1, true, true, "NoWizardInNewMenuRebuildNewCfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied so that a configuration made for one row cannot pass as the result of the next.
        config.reset();
        state.NoWizard = c.noWizard;
        front.wizards.Names.assign(c.listed ? 1 : 0, "Test wizard");
        front.wizardChoice = c.choice;
        front.tickNoWizard = c.tick;
        front.wizard = c.created ? qel::makeObject<TestWizard>(2, 1, true) : nullptr;
        EXPECT_EQ(run(), c.reply);
        // A configuration exists exactly when the reply announces one; each of the "Cancel"
        // replies leaves it empty.
        EXPECT_EQ(static_cast<bool>(config), c.reply.find("NewCfg") != std::string::npos);
    }
}

} // namespace
} // namespace kivdoc
