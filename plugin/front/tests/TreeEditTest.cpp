// Delete, copy, cut and paste of configuration elements with their mailbox records, the bad
// keys and empty clipboards that must change nothing, and the size check's restore.
#include "FrontTestSupport.h"

#include "plugin/document/LargestConfiguration.h"
#include "testing/PromptExpectations.h"

namespace kivfront {
namespace {

// Name and index come from the same number, so mailbox(4) is M4 with index 4. A test that spoils
// the index can still find the mailbox by name.
std::string mailbox(int index) {
    return "<Mailbox Type=\"Mailbox\" Name=\"M" + std::to_string(index) + "\" MailBoxIndex=\"" +
           std::to_string(index) + "\"/>";
}

// Searches by index and not by name, so a pasted mailbox is found under the number it was given.
std::string mailboxPath(int index) {
    return "//*[@MailBoxIndex='" + std::to_string(index) + "']";
}

// The tree and the mailbox records are two books that must agree: MailboxCount is the number of
// records not marked Removed. The fixture starts with five in use, 1 to 4 and 6, and the tests
// follow both through each edit.
class TreeEdits : public InProcessFixture {
protected:
    TreeEdits() {
        useProtocol(1, 1);
        // Preloaded messages 1 to 3, user mailboxes 4 and 6.
        driver->useConfiguration(
            "<Config Name=\"Config\"><Device Type=\"Fieldbus\" Name=\"Fieldbus\">" + mailbox(1) +
            mailbox(2) + mailbox(3) + mailbox(4) + mailbox(6) +
            "</Device><Device Type=\"GWY\" Name=\"GWY\"/>"
            "<Device Type=\"Sub-network\" Name=\"Sub-network\">"
            "<Node Type=\"Node\" Name=\"Pump1\" UserName=\"1\"><Transaction "
            "Type=\"Transaction\" Name=\"Query\"/></Node></Device></Config>");
        // Indexes up to 3 belong to the preloaded messages, so the search for a free index for a
        // user mailbox starts at 4.
        state().PreloadedCount = 3;
        state().MailboxCount = 5;
        // Each record gets a name of its own, so a test can tell whose content arrived after a
        // paste. Records 5 and 7 to 14 start out free.
        for (int i = 1; i <= 14; ++i) {
            state().MailboxRecord(i).Name = "record " + std::to_string(i);
            state().MailboxRecord(i).Removed = !(i <= 4 || i == 6);
        }
        state().Changed = false;
    }

    // Looks the key up at each call, as an edit may have changed the tree. The reply's nodeKey is
    // the action's answer word, or the key itself where the action writes none.
    qel::test::PluginDriver::Reply run(int32_t index, const std::string& xpath) {
        return driver->nodeAction(index, driver->keyAt(xpath));
    }
    size_t count(const char* xpath) const { return driver->config->select_nodes(xpath).size(); }
};

// Index -15 copies, -14 pastes inside the target and -20 pastes in front of it. The second paste
// shows that the first one doesn't empty the clipboard.
TEST_F(TreeEdits, CopyAndPasteOfANodeTwice) {
    const std::string key = driver->keyAt("//*[@Name='Pump1']");
    EXPECT_EQ(run(-15, "//*[@Name='Pump1']").nodeKey, key) << "copy writes no reply";
    EXPECT_FALSE(state().Changed);
    EXPECT_EQ(driver->keyAt("//*[@Name='Pump1']"), key);
    EXPECT_EQ(run(-14, "//*[@Type='Sub-network']").nodeKey, "ExpandedRebuild");
    EXPECT_EQ(run(-20, "//*[@Type='Node'][1]").nodeKey, "Rebuild");
    // The original and two pastes make three. The inner condition also requires that the node's
    // transaction was copied with it.
    EXPECT_EQ(count("//*[@Type='Node'][*[@Name='Query']]"), 3u);
    EXPECT_TRUE(state().Changed);
}

// Index -16 cuts and -17 deletes. Both mark the record Removed and lower the count, and a paste
// takes a free record and raises it again.
TEST_F(TreeEdits, CutAndDeleteOfMailboxesFreeTheirIndexesForTheNextPaste) {
    EXPECT_EQ(run(-16, mailboxPath(4)).nodeKey, "SiblingExpandedRebuild");
    EXPECT_EQ(state().MailboxCount, 4);
    EXPECT_TRUE(state().MailboxRecord(4).Removed);
    EXPECT_EQ(count(mailboxPath(4).c_str()), 0u);

    // The cut mailbox comes back with the lowest free index above the preloaded ones, its record
    // travelling with it.
    EXPECT_EQ(run(-14, "//*[@Type='Fieldbus']").nodeKey, "ExpandedRebuild");
    ASSERT_EQ(count(mailboxPath(4).c_str()), 1u);
    EXPECT_EQ(state().MailboxRecord(4).Name, "record 4");
    EXPECT_FALSE(state().MailboxRecord(4).Removed);
    EXPECT_EQ(state().MailboxCount, 5);

    // Pasted again it takes 5, then 7.
    run(-14, "//*[@Type='Fieldbus']");
    run(-14, "//*[@Type='Fieldbus']");
    // Index 4 is taken by the first paste and 6 is still held by M6, so the next free ones are 5
    // and 7. The count goes from 5 to 7.
    EXPECT_EQ(count(mailboxPath(5).c_str()), 1u);
    EXPECT_EQ(count(mailboxPath(7).c_str()), 1u);
    EXPECT_EQ(state().MailboxRecord(7).Name, "record 4");
    EXPECT_EQ(state().MailboxCount, 7);

    run(-17, mailboxPath(6));
    EXPECT_EQ(state().MailboxCount, 6);
    EXPECT_TRUE(state().MailboxRecord(6).Removed);
    EXPECT_EQ(state().MailboxRecord(6).Name, "record 6") << "a deleted record keeps its content";
}

// A message of the fieldbus type's definitions cut and pasted is moved: it takes its own record
// number back, with its record, while no message holds it. Pasted again beside itself it is a
// copy above the definitions' numbers, and so is one cut while another fieldbus type was in use.
TEST_F(TreeEdits, AMessageOfTheDefinitionsPastedWhileItsNumberIsFreeTakesItBack) {
    run(-16, mailboxPath(2));
    EXPECT_EQ(run(-20, mailboxPath(1)).nodeKey, "Rebuild");
    ASSERT_EQ(count(mailboxPath(2).c_str()), 1u);
    // select_node gives the first match in document order, so this checks the position as well as
    // the number.
    EXPECT_EQ(driver->config->select_node("//*[@Type='Mailbox']")
                  .node()
                  .attribute("MailBoxIndex")
                  .as_int(),
              2)
        << "in front of the first message";
    EXPECT_EQ(state().MailboxRecord(2).Name, "record 2");
    EXPECT_FALSE(state().MailboxRecord(2).Removed);
    EXPECT_EQ(state().MailboxCount, 5);

    // Number 2 is held again, so this paste counts as a copy. The search starts above the three
    // preloaded messages, finds 4 in use and takes 5.
    run(-14, "//*[@Type='Fieldbus']");
    EXPECT_EQ(count(mailboxPath(5).c_str()), 1u);
    EXPECT_EQ(state().MailboxRecord(5).Name, "record 2");

    run(-16, mailboxPath(3));
    // The cut message 3 now comes from another fieldbus type, so its old number means nothing
    // here. Though 3 is free, the paste must take 7, as 4, 5 and 6 are in use.
    state().FieldbusType += 1;
    run(-14, "//*[@Type='Fieldbus']");
    EXPECT_EQ(count(mailboxPath(3).c_str()), 0u);
    EXPECT_EQ(count(mailboxPath(7).c_str()), 1u);
    EXPECT_EQ(state().MailboxRecord(7).Name, "record 3");
}

TEST_F(TreeEdits, MailboxPasteWithoutAFreeIndexChangesNothing) {
    run(-15, mailboxPath(4));
    // Five mailboxes and nine pastes fill the 14 records, so the next paste finds no free index.
    for (int i = 0; i < 9; ++i) {
        run(-14, "//*[@Type='Fieldbus']");
    }
    ASSERT_EQ(count("//*[@Type='Mailbox']"), 14u);
    // The nine pastes that went through have set the flag, so it is cleared before the one that
    // must fail.
    state().Changed = false;
    const std::string before = contentOf(*driver->config);
    EXPECT_THROW(run(-14, "//*[@Type='Fieldbus']"), qel::AutomationError);
    EXPECT_EQ(contentOf(*driver->config), before);
    EXPECT_EQ(state().MailboxCount, 14);
    EXPECT_FALSE(state().Changed);
}

TEST_F(TreeEdits, BadInputRaisesFromActionAndChangesNothing) {
    struct Case {
        const char* what;
        int32_t index;
        // Empty stands for the key of mailbox M4, looked up once prepare has run.
        std::string key;
        std::function<void()> prepare;
    };
    auto badIndex = [this](const char* value) {
        return [this, value] {
            driver->config->select_node(mailboxPath(4).c_str())
                .node()
                .attribute("MailBoxIndex")
                .set_value(value);
        };
    };
    // The empty clipboard row must stay ahead of the unknown key paste, whose prepare puts Pump1
    // on the clipboard. With that filled, the paste has to fail on its key.
    const Case cases[] = {
        {"empty clipboard", -14, "Node-1", {}},
        {"unknown key: delete", -17, "Node-99", {}},
        {"unknown key: copy", -15, "Node-99", {}},
        {"unknown key: cut", -16, "Node-99", {}},
        {"unknown key: paste", -14, "Node-99", [this] { run(-15, "//*[@Name='Pump1']"); }},
        {"mailbox index 0", -17, "", badIndex("0")},
        {"mailbox index 15", -17, "", badIndex("15")},
        {"mailbox index missing", -15, "",
         [this] {
             driver->config->select_node(mailboxPath(4).c_str())
                 .node()
                 .remove_attribute("MailBoxIndex");
         }},
        {"rename of an unknown key", -32, "Node-'99'", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver->useConfiguration(xmlText(*driver->config));
        if (c.prepare) {
            c.prepare();
        }
        state().Changed = false;
        const int16_t mailboxes = state().MailboxCount;
        // Taken after prepare, so an attribute spoiled on purpose belongs to the expected content.
        const std::string before = contentOf(*driver->config);
        std::string key = c.key.empty() ? driver->keyAt("//*[@Name='M4']") : c.key;
        // Caught by hand instead of with EXPECT_THROW because the error's source is checked too.
        try {
            driver->action(c.index, key);
            ADD_FAILURE() << "no error";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.source(), "Action");
        }
        EXPECT_EQ(contentOf(*driver->config), before);
        EXPECT_EQ(state().MailboxCount, mailboxes);
        EXPECT_FALSE(state().Changed);
    }
    // Without a configuration.
    driver->config.reset();
    std::string key = "Node-1";
    EXPECT_THROW(driver->action(-17, key), qel::AutomationError);
}

// A key with apostrophes would end a quoted XPath literal early if it were put in as it stands, so
// the lookup has to cope with them.
TEST_F(TreeEdits, KeysWithApostrophesAndRenaming) {
    driver->config->select_node("//*[@Name='Pump1']")
        .node()
        .attribute("NodeKey")
        .set_value("Pump 'one'");
    std::string key = "Pump 'one'";
    driver->action(-32, key);
    EXPECT_EQ(key, "Rename");
    EXPECT_STREQ(
        driver->config->select_node("//*[@Name='Pump1']").node().attribute("UserName").value(),
        "1");
    EXPECT_TRUE(state().Changed);
    // No node has this key, and action 61 must still answer with its word.
    key = "anything";
    driver->action(61, key);
    EXPECT_EQ(key, "StartLabelEdit");
}

// The paste has to get past the search for an index and fail at the size check, when a record is
// already taken. Going back must therefore restore the tree, the count and the Removed flags
// together.
TEST_F(TreeEdits, PasteIntoAnOversizedConfigurationPutsBackTheMailboxBooksToo) {
    kiv::LargestConfiguration largest =
        kiv::BuildLargestConfiguration(state(), driver->options->document_element());
    driver->config = largest.config;
    // The new tree needs its keys before run() can address an element in it.
    driver->rekey();
    // One mailbox fewer, and the image already past its end, as a loaded file may be.
    run(-17, "//*[@Type='Mailbox'][last()]");
    ASSERT_EQ(state().MailboxCount, 13);
    pugi::xml_node transaction = driver->config->select_node("//*[@Type='Transaction']").node();
    // Forty more copies of one typed child push the configuration past the end of the image.
    for (int i = 0; i < 40; ++i) {
        transaction.append_copy(transaction.select_node("*[@Type]").node());
    }
    // The copies took over the attributes of their source, keys included, so the keys are given
    // out anew to be unique.
    driver->rekey();
    run(-15, "//*[@Type='Mailbox'][1]");
    const std::string entry = contentOf(*driver->config);
    // Called on the spot to keep the state before the paste. Record i is stored at i - 1, as
    // records count from 1.
    const auto records = [this] {
        std::vector<std::pair<std::string, bool>> r;
        for (int i = 1; i <= 14; ++i) {
            r.emplace_back(state().MailboxRecord(i).Name, state().MailboxRecord(i).Removed);
        }
        return r;
    }();
    qel::ExpectPrompts prompts;
    prompts.expectMessage(T(1275));
    std::string key = driver->keyAt("//*[@Type='Fieldbus']");
    // The size check answers with the expected box and doesn't raise, so the call returns normally
    // and the state can be compared.
    driver->action(-14, key);
    EXPECT_EQ(contentOf(*driver->config), entry);
    EXPECT_EQ(state().MailboxCount, 13);
    for (int i = 1; i <= 14; ++i) {
        EXPECT_EQ(state().MailboxRecord(i).Removed, records[i - 1].second) << i;
    }
}

} // namespace
} // namespace kivfront
