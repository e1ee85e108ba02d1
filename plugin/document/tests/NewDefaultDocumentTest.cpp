// A new default configuration for every shipped interface and protocol, and the fieldbus type it
// takes while no gateway answers.
#include "ConfigIOSupport.h"

#include <map>

#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/NewDefaultDocument.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/editors/CmbxHandler.h"

namespace kivdoc {
namespace {

using NewDefault = ConfigIOFixture;

// Every stored definition of the options folder appears once, with its Default unless named in
// `values`.
void expectDefaults(pugi::xml_node device, pugi::xml_node folder,
                    const std::map<std::string, std::string>& values) {
    // Counts the definitions that must have a property in the device, for comparison with the real
    // number of properties at the end.
    size_t stored = 0;
    for (pugi::xml_node def : kiv::ChildrenOfType(folder, kiv::doctype::Property)) {
        // An offset of -1 marks a definition that is not stored in the configuration, so its
        // property has to be absent and not merely empty.
        if (kiv::DefinitionOffset(def) == -1) {
            EXPECT_FALSE(kiv::OwnProperty(device, def.attribute("Name").value()));
            continue;
        }
        ++stored;
        const std::string name = def.attribute("Name").value();
        const auto value = values.find(name);
        // A missing property reads as empty text, so it fails here unless the expected value is
        // empty as well; the count at the end covers that case.
        EXPECT_EQ(kiv::OwnProperty(device, name).attribute("Value").value(),
                  value == values.end() ? std::string(def.child("Default").text().get())
                                        : value->second)
            << name;
    }
    const auto properties = device.children("Property");
    // The lookups by name would miss a property that appears twice or one that no definition asks
    // for. Comparing the totals catches both.
    EXPECT_EQ(static_cast<size_t>(std::distance(properties.begin(), properties.end())), stored);
}

TEST_F(NewDefault, EveryShippedPair) {
    for (const ShippedPair& pair : shippedPairs()) {
        SCOPED_TRACE(pair.name);
        useShipped(pair.interfaceIndex, pair.protocolIndex);
        // Stops the test if the shipped file has another scheme than the table says, because the
        // expected number of error handlers depends on it.
        ASSERT_EQ(state.MessageScheme, pair.scheme);
        state.DefaultNodes = 1 + pair.protocolIndex; // as a protocol file may set it
        const auto doc = kiv::NewDefaultDocument(state, *options);
        const pugi::xml_node root = doc->document_element();
        EXPECT_STREQ(root.name(), "Config");
        EXPECT_STREQ(root.attribute("Name").value(), "Config");

        // Collected into a list so that one comparison covers the number, the order, the types and
        // the names of the devices.
        std::vector<std::string> devices;
        for (pugi::xml_node d : root.children("Device")) {
            devices.push_back(std::string(d.attribute("Type").value()) + "=" +
                              d.attribute("Name").value());
        }
        EXPECT_EQ(devices,
                  (std::vector<std::string>{"Fieldbus=T1131", "GWY=GWY", "Sub-network=T1132"}));

        const pugi::xml_node gateway = kiv::DeviceElement(*doc, kiv::doctype::Gateway);
        expectDefaults(kiv::DeviceElement(*doc, kiv::doctype::Fieldbus),
                       kiv::OptionsFolder(*options, kiv::doctype::Fieldbus), {});
        // Protocol and physical interface are the two properties that follow the selected pair and
        // not the Default in the options.
        expectDefaults(gateway, kiv::OptionsFolder(*options, kiv::doctype::Gateway),
                       {{"[Protocol]", std::to_string(pair.protocolIndex)},
                        {"[PhysicalInterface]", std::to_string(pair.interfaceIndex)}});
        const pugi::xml_node sub = kiv::DeviceElement(*doc, kiv::doctype::SubNetwork);
        expectDefaults(sub, kiv::OptionsFolder(*options, kiv::doctype::SubNetwork), {});

        const auto handlers = kiv::ChildrenOfType(sub, kiv::doctype::ErrorHandler);
        // Scheme 2 alone gets an error handler. The assertion ends the test on a wrong count,
        // before the first element is read.
        ASSERT_EQ(handlers.size(), pair.scheme == 2 ? 1u : 0u);
        if (!handlers.empty()) {
            EXPECT_STREQ(handlers[0].attribute("Name").value(), "T1158");
        }
        const auto nodes = kiv::ChildrenOfType(sub, kiv::doctype::Node);
        EXPECT_EQ(nodes.size(), static_cast<size_t>(state.DefaultNodes));
        for (pugi::xml_node n : nodes) {
            // A new node is a bare element, with neither a name nor properties, whatever number of
            // nodes is asked for.
            EXPECT_FALSE(n.attribute("Name"));
            EXPECT_FALSE(n.first_child());
        }
        EXPECT_EQ(kiv::CountDescendantsOfType(root, kiv::doctype::Broadcaster), 0u);
        EXPECT_EQ(kiv::CountDescendantsOfType(root, kiv::doctype::Transaction), 0u);
    }
}

// Offline the gateway's type counts as 0: "[DefaultFieldbus]" when positive, else the Default.
// Type 5 has a mailbox definition file: its preloaded messages come with it.
TEST_F(NewDefault, OfflineFieldbusTypeAndItsPreloadedMailboxes) {
    // A second handler, separate from the state, loads the same definitions and supplies the
    // expected count, titles and records.
    kiv::CmbxHandler shipped(state.Texts(), state.PluginFolder);
    shipped.Load(5, false);
    // With no messages in the file, the case for type 5 would compare nothing and still pass.
    ASSERT_GT(shipped.Count(), 0);

    // A preset of "5" is taken as it is, while "0" and "-3" are not positive and lead to type 1,
    // which is expected to bring no mailboxes.
    struct Case {
        const char* preset;
        int32_t type;
        int16_t mailboxes;
    } cases[] = {{"0", 1, 0}, {"5", 5, shipped.Count()}, {"-3", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        // Loaded again for each case, because the case changes the options and the mailbox
        // records.
        useShipped(1, 1);
        kiv::FindOptionDefinition("[DefaultFieldbus]", *options)
            .child("Default")
            .text()
            .set(c.preset);
        // Leaves a record in use from before, so that the check further down can show that a new
        // document marks it as removed.
        state.MailboxRecord(14).Removed = false;
        const auto doc = kiv::NewDefaultDocument(state, *options);
        const pugi::xml_node fieldbus = kiv::DeviceElement(*doc, kiv::doctype::Fieldbus);
        EXPECT_EQ(kiv::PropertyValue(fieldbus, "[FieldbusType]", *options), c.type);

        const auto mailboxes = kiv::ChildrenOfType(fieldbus, kiv::doctype::Mailbox);
        // Has to hold before the loop, which indexes this list up to the expected count.
        ASSERT_EQ(mailboxes.size(), static_cast<size_t>(c.mailboxes));
        EXPECT_EQ(state.PreloadedCount, c.mailboxes);
        EXPECT_EQ(state.MailboxCount, c.mailboxes);
        for (int16_t i = 1; i <= c.mailboxes; ++i) {
            // Mailbox numbers start at 1 and the list at 0, so mailbox 1 is element 0.
            const pugi::xml_node m = mailboxes[static_cast<size_t>(i - 1)];
            EXPECT_EQ(kiv::MailboxIndexOf(m), i);
            EXPECT_EQ(m.attribute("Name").value(),
                      shipped.MessageTitle(shipped.GetMessageRecord(i)));
            // The whole record is compared, since the document element shows no more than the
            // index and the title.
            EXPECT_EQ(state.MailboxRecord(i), shipped.GetMessageRecord(i));
        }
        EXPECT_TRUE(state.MailboxRecord(14).Removed);
        if (!mailboxes.empty()) { // after the fieldbus properties
            // The first mailbox directly follows a property and the last has nothing behind it, so
            // the mailboxes form the end of the fieldbus device.
            EXPECT_STREQ(mailboxes.front().previous_sibling().name(), "Property");
            EXPECT_FALSE(mailboxes.back().next_sibling());
        }
    }
}

} // namespace
} // namespace kivdoc
