// The property-change action (-12) by element type, and the question about unsaved changes.
#include "FrontTestSupport.h"

#include "platform/Settings.h"
#include "testing/PromptExpectations.h"

namespace kivfront {
namespace {

// Name and value go into the XML unescaped, so they must not contain quotes, ampersands or angle
// brackets.
std::string prop(const std::string& name, const std::string& value) {
    return "<Property Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

// Plays the host's part in a property change: useConfiguration loads a small tree, setValue writes
// the new value straight into it, and changed() sends -12 for the element. The tests then compare
// the reply, the error, the tree and the Changed flag.
class PropertyChange : public InProcessFixture {
protected:
    // Runs before each test body, so the tests start from protocol 1. A refused protocol change is
    // recognised by ProtocolIndex still being 1.
    PropertyChange() { useProtocol(1, 1); }

    // The arguments are XML fragments placed inside the GWY device, the single node N and the
    // fieldbus device. The fieldbus comes last here but first in the tree.
    void useConfiguration(const std::string& gateway, const std::string& node,
                          const std::string& fieldbus = "") {
        driver->useConfiguration("<Config Name=\"Config\"><Device Type=\"Fieldbus\" "
                                 "Name=\"Fieldbus\">" +
                                 fieldbus + "</Device><Device Type=\"GWY\" Name=\"GWY\">" +
                                 gateway +
                                 "</Device><Device Type=\"Sub-network\" Name=\"Sub-network\">"
                                 "<Node Type=\"Node\" Name=\"N\">" +
                                 node + "</Node></Device></Config>");
        // The action before the host's change keeps the snapshot a failed check goes back to.
        std::string key;
        driver->action(0, key);
        // Cleared last, so that a flag found set afterwards comes from the action under test. A
        // test that needs unsaved changes has to set Changed after this call.
        state().Changed = false;
    }
    // Writes past the plug-in, so nothing is checked until -12 is sent. If the property does not
    // exist, pugixml ignores the write and the tree stays as it was.
    void setValue(const std::string& element, const std::string& name, const std::string& value) {
        const std::string xpath = element + "/Property[@Name='" + name + "']";
        driver->config->select_node(xpath.c_str())
            .node()
            .attribute("Value")
            .set_value(value.c_str());
    }
    // A missing property reads as an empty string, because pugixml returns empty values for null
    // nodes.
    std::string valueOf(const std::string& element, const std::string& name) const {
        const std::string xpath = element + "/Property[@Name='" + name + "']";
        return driver->config->select_node(xpath.c_str()).node().attribute("Value").value();
    }
    // Runs -12 on an element: the reply and the raised description (empty when none).
    std::pair<std::string, std::string> changed(const std::string& element) {
        // The action writes its reply over the key, also when it raises an error. That is why the
        // reply is returned in both cases.
        std::string key = driver->keyAt(element);
        try {
            driver->action(-12, key);
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.source(), "Action");
            return {key, e.description()};
        }
        return {key, ""};
    }
};

TEST_F(PropertyChange, FrameObjectChecksPutBackTheConfigurationOnFailure) {
    const std::string tx =
        "<Transaction Type=\"Transaction\" Name=\"Q\">" + prop("[InstanceType]", "2") +
        "<ByteInterval Type=\"ByteInterval\" "
        "Name=\"I\">" +
        prop("[MinValue]", "11") + prop("[MaxValue]", "12") +
        "</ByteInterval><Data Type=\"Data\" Name=\"D\">" + prop("[Address]", "10") +
        prop("[Length]", "4") + prop("[ByteSwap]", "3") + "</Data></Transaction>";
    struct Case {
        const char* element;
        const char* name;
        const char* value;
        std::string error; // empty: accepted
    };
    // The range may shrink to one value: with a minimum of 11, a maximum of 11 passes and 10
    // fails. With [ByteSwap] at 3 a length of 8 passes and 6 fails. The addresses 600 and 0 are
    // both refused.
    const Case cases[] = {
        {"//*[@Name='I']", "[MaxValue]", "11", ""},
        {"//*[@Name='I']", "[MaxValue]", "10", T(1171)},
        {"//*[@Name='D']", "[Length]", "8", ""},
        {"//*[@Name='D']", "[Length]", "6", T(1067)},
        {"//*[@Name='D']", "[Address]", "600", T(1067)},
        {"//*[@Name='D']", "[Address]", "0", T(1067)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        useConfiguration("", tx);
        // Read before the new value is written, since this is the value a failed check has to
        // bring back.
        const std::string before = valueOf(c.element, c.name);
        setValue(c.element, c.name, c.value);
        const std::string key = driver->keyAt(c.element);
        const auto [reply, error] = changed(c.element);
        EXPECT_EQ(error, c.error);
        // An accepted change leaves the key as it was sent. A failed one raises the error and also
        // replies "RebuildTB", because the tree has gone back to the old value.
        EXPECT_EQ(reply, c.error.empty() ? key : "RebuildTB");
        EXPECT_EQ(valueOf(c.element, c.name), c.error.empty() ? c.value : before);
        // Holds for the refused cases too: Changed is set even though the old value is back.
        EXPECT_TRUE(state().Changed);
    }
}

TEST_F(PropertyChange, TriggerAddressIsCheckedWhenTheTransactionHasOne) {
    // Without a [TriggerAddress] there is nothing to check and the change is accepted. The second
    // configuration differs from this one by that property alone.
    const std::string plain = "<Transaction Type=\"Transaction\" Name=\"Q\">" +
                              prop("[InstanceType]", "2") + "</Transaction>";
    useConfiguration("", plain);
    EXPECT_EQ(changed("//*[@Name='Q']").second, "");
    EXPECT_TRUE(state().Changed);

    useConfiguration("", "<Transaction Type=\"Transaction\" Name=\"Q\">" +
                             prop("[InstanceType]", "2") + prop("[TriggerAddress]", "700") +
                             "</Transaction>");
    EXPECT_EQ(changed("//*[@Name='Q']").second, T(1067)) << "an input trigger in the output area";
}

// A node's transactions go out with the node's slave address: a value typed into a transaction's
// copy is the node's new address, for every transaction of the node; a failed check takes it back.
TEST_F(PropertyChange, AddressTypedIntoANodesTransactionIsTheNodes) {
    // An empty trigger leaves the property out altogether, so that transaction has no trigger
    // address to check.
    auto transaction = [](const char* name, const std::string& trigger) {
        return "<Transaction Type=\"Transaction\" Name=\"" + std::string(name) + "\">" +
               prop("[SlaveAddress]", "3") + prop("[InstanceType]", "2") +
               (trigger.empty() ? "" : prop("[TriggerAddress]", trigger)) + "</Transaction>";
    };
    struct Case {
        const char* trigger;
        std::string error;
        const char* address; // of the node and both transactions afterwards
    };
    // Without a trigger the 9 typed into Q reaches the node, Q and R. With trigger 700 the check
    // on Q fails and all three read 3 again.
    const Case cases[] = {{"", "", "9"}, {"700", T(1067), "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        useConfiguration("", prop("[SlaveAddress]", "3") + transaction("Q", c.trigger) +
                                 transaction("R", ""));
        // Writes Q's copy alone. The node and R still hold 3 here, so a 9 found there later was
        // put there by the action.
        setValue("//*[@Name='Q']", "[SlaveAddress]", "9");
        EXPECT_EQ(changed("//*[@Name='Q']").second, c.error);
        for (const char* element : {"//*[@Type='Node']", "//*[@Name='Q']", "//*[@Name='R']"}) {
            EXPECT_EQ(valueOf(element, "[SlaveAddress]"), c.address) << element;
        }
    }
}

// A new protocol throws the configuration away: the user is asked first (OK/Cancel, Cancel the
// default), then about unsaved changes. Either Cancel keeps the protocol and leaves the
// configuration as unchanged as it was.
TEST_F(PropertyChange, ProtocolChangeAsksBeforeReplacingAndAnswersTheSaveQuestion) {
    // Protocol values from 5: a position and its value differ.
    driver->options->select_node("//*[@Name='[Protocol]']/Min").node().text().set("5");
    // The save question needs this switch as well as the Changed flag. With either one off, the
    // plug-in goes on without asking.
    driver->warningOnUnsaved = true;
    const int replaceStyle = qel::mb::OKCancel | qel::mb::Exclamation | qel::mb::DefaultButton2;
    struct Case {
        int replace;
        int save; // 0: not asked
        bool changedBefore;
        const char* reply;
    };
    // Cancel at the first question ends the matter, so no save question follows even with unsaved
    // changes. The last case shows that a cancelled change does not mark an unchanged
    // configuration as changed.
    const Case cases[] = {{qel::mb::OK, qel::mb::Cancel, true, "Rebuild"},
                          {qel::mb::Cancel, 0, true, "Rebuild"},
                          {qel::mb::Cancel, 0, false, "Rebuild"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.replace) + " " + std::to_string(c.save) +
                     (c.changedBefore ? " changed" : ""));
        useConfiguration(prop("[Protocol]", "5") + prop("[PhysicalInterface]", "1"), "");
        // Has to follow useConfiguration, which clears the flag.
        state().Changed = c.changedBefore;
        setValue("//*[@Type='GWY']", "[Protocol]", "6");
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(T(1351), replaceStyle, c.replace);
        if (c.save != 0) {
            prompts.expectMessageStyled(T(1045), qel::mb::YesNoCancel | qel::mb::Question, c.save);
        }
        const auto [reply, error] = changed("//*[@Type='GWY']");
        EXPECT_EQ(error, "");
        EXPECT_EQ(reply, c.reply);
        // The index counts positions from 1 while the property holds the value: with a minimum of
        // 5, position 1 is value 5. The kept protocol therefore shows as 1 here and as "5" in the
        // property.
        EXPECT_EQ(state().ProtocolIndex, 1);
        // The property shows the current protocol until the host sends its value again.
        EXPECT_EQ(valueOf("//*[@Type='GWY']", "[Protocol]"), "5");
        EXPECT_EQ(state().Changed, c.changedBefore);
    }
    // Yes to the save: the host saves, writes the value of the star reply and sends -12 again;
    // that value is the chosen protocol, and the replacement agreed to is not asked about again.
    useConfiguration(prop("[Protocol]", "5") + prop("[PhysicalInterface]", "1"), "");
    state().Changed = true;
    setValue("//*[@Type='GWY']", "[Protocol]", "6");
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(T(1351), qel::mb::OK).expectMessage(T(1045), qel::mb::Yes);
        // The reply carries the property name and the chosen value between stars, which is what
        // the host needs to repeat the change after saving.
        EXPECT_EQ(changed("//*[@Type='GWY']").first, "Save*[Protocol]*6*");
    }
    setValue("//*[@Type='GWY']", "[Protocol]", "6");
    {
        qel::ExpectPrompts prompts;
        // The replacement question is not expected here, as it was agreed to before the save.
        // Changed is still true, so the save question comes again, and its Cancel uses up that
        // agreement.
        prompts.expectMessage(T(1045), qel::mb::Cancel);
        EXPECT_EQ(changed("//*[@Type='GWY']").first, "Rebuild");
    }
    // Agreed for that one change only: the next one asks again.
    setValue("//*[@Type='GWY']", "[Protocol]", "6");
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(T(1351), qel::mb::Cancel);
        EXPECT_EQ(changed("//*[@Type='GWY']").first, "Rebuild");
    }
}

TEST_F(PropertyChange, ProtocolChangeFirstOffersChangedMailboxDefinitions) {
    useConfiguration(prop("[Protocol]", "1") + prop("[PhysicalInterface]", "1"), "");
    // Set after the configuration is loaded, so that the change meets definitions that are still
    // unsaved.
    state().MailboxDefinitionsChanged = true;
    setValue("//*[@Type='GWY']", "[Protocol]", "2");
    {
        qel::ExpectPrompts prompts;
        // The mailbox question comes after the replacement is agreed to. Its Cancel stops the
        // whole change: the protocol stays 1 and the definitions still count as changed.
        prompts.expectMessage(T(1351), qel::mb::OK)
            .expectMessageStyled(T(1303), qel::mb::YesNoCancel | qel::mb::Question,
                                 qel::mb::Cancel);
        EXPECT_EQ(changed("//*[@Type='GWY']").first, "Rebuild")
            << "cancelled: no new configuration";
    }
    EXPECT_EQ(state().ProtocolIndex, 1);
    EXPECT_TRUE(state().MailboxDefinitionsChanged);

    // No, and Yes to saving the configuration: the change that comes again after the save asks
    // nothing more, and the new configuration gives the changed definitions up.
    setValue("//*[@Type='GWY']", "[Protocol]", "2");
    // Switched on for this second round, which needs all three questions: replace, mailbox
    // definitions, then the configuration.
    driver->warningOnUnsaved = true;
    state().Changed = true;
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(T(1351), qel::mb::OK)
            .expectMessage(T(1303), qel::mb::No)
            .expectMessage(T(1045), qel::mb::Yes);
        EXPECT_EQ(changed("//*[@Type='GWY']").first, "Save*[Protocol]*2*");
    }
    EXPECT_TRUE(state().MailboxDefinitionsChanged) << "nothing replaced them yet";
    setValue("//*[@Type='GWY']", "[Protocol]", "2");
    // Stands for the host having saved. Were the flag still set, the save question would be due
    // again.
    state().Changed = false;
    {
        // No question is expected: the agreement and the No to the mailbox definitions both carry
        // over to the repeated change. The different reply shows that a new configuration was
        // really made.
        qel::ExpectPrompts prompts;
        EXPECT_EQ(changed("//*[@Type='GWY']").first, "RebuildNewCfgBackInTree");
    }
    EXPECT_EQ(state().ProtocolIndex, 2);
    EXPECT_FALSE(state().MailboxDefinitionsChanged);
}

TEST_F(PropertyChange, OtherGatewayPropertiesRecomputeTheAddressDefaults) {
    // This default is in the option definitions and not in the configuration, so the action must
    // update a second document.
    const char* dataDefault = "//*[@Type='Data']/*[@Name='[Address]']/Default";
    useConfiguration(prop("[Protocol]", "1") + prop("[PhysicalInterface]", "1") +
                         prop("[FieldbusHandshake]", "3"),
                     "");
    const std::string key = driver->keyAt("//*[@Type='GWY']");
    // Starting from 3, the values 0, 3, 0 must give the defaults 2, 0, 2. Going back and forth
    // shows that the default is worked out anew each time and not adjusted once.
    for (const char* handshake : {"0", "3", "0"}) {
        SCOPED_TRACE(handshake);
        setValue("//*[@Type='GWY']", "[FieldbusHandshake]", handshake);
        state().Changed = false;
        const auto [reply, error] = changed("//*[@Type='GWY']");
        EXPECT_EQ(error, "");
        EXPECT_EQ(reply, key);
        EXPECT_TRUE(state().Changed);
        EXPECT_STREQ(driver->options->select_node(dataDefault).node().text().get(),
                     std::string(handshake) == "3" ? "0" : "2");
    }
}

TEST_F(PropertyChange, FieldbusPropertiesShowTheIOSizesOnlyWhenEditable) {
    struct Case {
        const char* ioSizes;
        int16_t editing;
        bool hidden;
    };
    // The sizes show when [IOSizes] is 2 and editing is on (-1). Changing either one of these
    // hides them.
    const Case cases[] = {{"2", -1, false}, {"1", -1, true}, {"2", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ioSizes) + (c.editing ? " editable" : ""));
        // The type is the one already in use, so the action sees changed properties of the same
        // fieldbus and not a new type.
        useConfiguration("", "",
                         prop("[FieldbusType]", std::to_string(state().FieldbusType)) +
                             prop("[IOSizes]", c.ioSizes));
        state().IOSizeEditing = c.editing;
        const auto [reply, error] = changed("//*[@Type='Fieldbus']");
        EXPECT_EQ(error, "");
        EXPECT_EQ(reply, "RebuildTB");
        EXPECT_TRUE(state().Changed) << "the I/O sizes reach the image";
        for (const char* name : {"[InIOSize]", "[OutIOSize]"}) {
            const std::string xpath = std::string("//*[@Name='") + name + "']";
            const pugi::xml_node def = driver->options->select_node(xpath.c_str()).node();
            ASSERT_TRUE(def) << name;
            // A definition without a Hidden element counts as visible, so both ways of showing the
            // sizes are accepted.
            EXPECT_EQ(def.child("Hidden") && def.child("Hidden").text().as_bool(), c.hidden)
                << name;
        }
    }
}

TEST_F(PropertyChange, FieldbusTypeAppliedAgainRebuilds) {
    // A message of the user's would be given up: Cancel at the question keeps it, and the
    // configuration stays unchanged.
    useConfiguration("", "",
                     prop("[FieldbusType]", std::to_string(state().FieldbusType)) +
                         "<Mailbox Type=\"Mailbox\" Name=\"Pump\" MailBoxIndex=\"1\"/>");
    // With no preloaded mailboxes and a count of one, mailbox 1 is the user's own, and that is
    // what brings up the question. It matches the MailBoxIndex in the configuration above.
    state().PreloadedCount = 0;
    state().MailboxCount = 1;
    state().MailboxRecord(1).Removed = false;
    std::string key = "ignored";
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(T(1700), qel::mb::Cancel);
        driver->action(62, key);
    }
    // Cancel and OK both reply "Rebuild", so the reply does not tell them apart. The Changed flag
    // and the number of mailboxes left do: one after Cancel, none after OK.
    EXPECT_EQ(key, "Rebuild");
    EXPECT_FALSE(state().Changed);
    EXPECT_EQ(driver->config->select_nodes("//*[@Type='Mailbox']").size(), 1u);
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(T(1700), qel::mb::OK);
        driver->action(62, key);
    }
    EXPECT_EQ(key, "Rebuild");
    EXPECT_TRUE(state().Changed);
    EXPECT_EQ(driver->config->select_nodes("//*[@Type='Mailbox']").size(), 0u);
    // Without a fieldbus device there is nothing to apply the type to.
    driver->useConfiguration("<Config Name=\"Config\"/>");
    state().Changed = false;
    key = "ignored";
    EXPECT_THROW(driver->action(62, key), qel::AutomationError);
    EXPECT_FALSE(state().Changed);
}

TEST_F(PropertyChange, KeyThatNamesNoElementIsAnErrorWithoutChange) {
    useConfiguration("", "");
    // Written by hand instead of taken from keyAt, so that no element of the configuration answers
    // to it.
    std::string key = "Node-'404'";
    EXPECT_THROW(driver->action(-12, key), qel::AutomationError);
    EXPECT_FALSE(state().Changed);
}

// --- the question about unsaved changes

TEST_F(PropertyChange, SaveQuestionAndThePortStoredOnClosing) {
    useConfiguration("", "");
    // Built from the object's own application name, so the test looks where the plug-in stores its
    // port.
    const std::string key = productKey(object->AppName());
    struct Case {
        int32_t index;
        bool warn;
        bool changedFlag;
        int button; // 0: no question
        const char* reply;
        bool portStored;
    };
    // The four actions ask alike, and only -7 stores the port, provided that closing goes ahead:
    // after No or when no question is due. Save and Cancel both leave the port unstored, since the
    // host is not closing yet.
    const Case cases[] = {
        {-1, false, true, 0, "", false},
        {-2, true, false, 0, "", false},
        {-5, true, true, qel::mb::Yes, "Save", false},
        {-1, true, true, qel::mb::Cancel, "Cancel", false},
        {-2, true, true, qel::mb::No, "", false},
        {-7, true, true, qel::mb::No, "", true},
        {-7, true, true, qel::mb::Yes, "Save", false},
        {-7, true, true, qel::mb::Cancel, "Cancel", false},
        {-7, false, true, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + (c.warn ? " warn" : "") +
                     (c.changedFlag ? " changed" : "") + " answer " + std::to_string(c.button));
        // Removes what an earlier case stored, so that a port found afterwards was written by this
        // one.
        qel::Settings::removeValue(qel::Hive::CurrentUser, key, "ComPort");
        driver->warningOnUnsaved = c.warn;
        state().Changed = c.changedFlag;
        qel::ExpectPrompts prompts;
        if (c.button != 0) {
            prompts.expectMessageStyled(T(1045), qel::mb::YesNoCancel | qel::mb::Question,
                                        c.button);
        }
        // Starts with text in it, so that an empty reply proves the action cleared it.
        std::string reply = "Node-1";
        driver->action(c.index, reply);
        EXPECT_EQ(reply, c.reply);
        const auto stored = qel::Settings::get(qel::Hive::CurrentUser, key, "ComPort");
        EXPECT_EQ(stored.has_value(), c.portStored);
        // The port's name is left open. It just must not be empty.
        if (stored) {
            EXPECT_FALSE(stored->empty());
        }
    }
}

} // namespace
} // namespace kivfront
