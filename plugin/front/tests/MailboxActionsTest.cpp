// The mailbox actions of the plug-in object: editing a Mailbox element's message, adding a new
// one with its element, the custom-field list, and writing the mailbox file.
#include "FrontTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "platform/Paths.h"
#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/MbxMessageRecord.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"

namespace kivfront {
namespace {

// A message editor and field list that note what they get and answer as the test says.
class MailboxWindows : public kiv::FrontWindows {
public:
    // Counts every call, also those answered with false, so a test can tell an editor that was
    // cancelled from one that never opened.
    int edits = 0;
    bool lastAllowEdit = false;
    kiv::MbxMessageRecord shownRecord;
    // False plays the user's Cancel: the change is then not run and the record goes back as it
    // came.
    bool answer = true;
    // What the "user" does to the record before answering.
    std::function<void(kiv::MbxMessageRecord&)> change = [](kiv::MbxMessageRecord& r) {
        // 0x77 differs from both the Command of a new message (4) and that of the fixture's
        // records (0), so finding it in a slot proves that the edited record was stored there.
        r.Header[kiv::mbxword::Command] = 0x77;
    };
    int fieldLists = 0;
    std::vector<kiv::MbxNamedMessage> listedMessages;

    bool EditMessage(const qel::PicturePtr&, kiv::MbxMessageRecord& record, bool allowEdit,
                     const kiv::CmbxCustomFields&) override {
        ++edits;
        lastAllowEdit = allowEdit;
        // The copy is made before the change runs, so it shows what the plug-in handed over and
        // not what the "user" made of it.
        shownRecord = record;
        if (answer)
            change(record);
        return answer;
    }
    void EditCustomMessages(const qel::PicturePtr&, kiv::CmbxCustomFields& fields,
                            const std::vector<kiv::MbxNamedMessage>& messages) override {
        ++fieldLists;
        listedMessages = messages;
        // Each call adds one field, whatever the list holds: it becomes field 2 behind the
        // fixture's "speed", or field 1 in a list that was empty.
        fields.Add("added", 2, kiv::mbxgroup::Hex, "", "", 1, "", "", 0, 65535, true);
    }
};

// Sets up a plug-in object with two messages, one custom field and the scripted windows above, so
// the actions run to their end without a real editor. Tests steer the windows through the shared
// pointer and then compare the plug-in's state, the configuration and the mailbox file.
class MailboxActions : public InProcessFixture {
protected:
    MailboxActions() {
        // M2 stands before M1, so document order (2, 1) and index order (1, 2) differ. Tests that
        // expect one of them would fail if the code used the other.
        driver->useConfiguration(
            "<Config Name=\"Config\"><Device Type=\"Fieldbus\" Name=\"Fieldbus\">"
            "<Mailbox Type=\"Mailbox\" Name=\"M2\" MailBoxIndex=\"2\"/>"
            "<Mailbox Type=\"Mailbox\" Name=\"M1\" MailBoxIndex=\"1\"/></Device>"
            "<Device Type=\"GWY\" Name=\"GWY\"/><Device Type=\"Sub-network\" "
            "Name=\"Sub-network\"/></Config>");
        // The fixture and the plug-in object share this one instance, so a test can set the answer
        // or the change at any time before an action.
        windows = std::make_shared<MailboxWindows>();
        object->SetWindows(windows);
        state().PreloadedCount = 0;
        state().MailboxCount = 2;
        state().FieldbusType = 5;
        state().CustomFields = std::make_shared<kiv::CmbxCustomFields>();
        state().CustomFields->Add("speed", 2, kiv::mbxgroup::Decimal, "", "", 9, "d", "c", 0, 100,
                                  true);
        for (int i = 1; i <= 2; ++i) {
            // Each record carries its slot number as its Message ID, so it can be recognised after
            // a trip through the editor or the file.
            state().MailboxRecord(i).Header[kiv::mbxword::MessageId] = static_cast<uint16_t>(i);
            // The resize has to come before the write to Entries[1]: an empty message holds a
            // single entry, so index 1 would lie outside it.
            state().MailboxRecord(i).Resize(3);
            state().MailboxRecord(i).Entries[1] = static_cast<int16_t>(10 * i);
        }
        // Cleared last, so that a Changed flag seen in a test comes from the action under test and
        // not from this setup.
        state().Changed = false;
    }
    std::string key(const std::string& xpath) const { return driver->keyAt(xpath); }
    std::vector<std::string> mailboxNames() const {
        std::vector<std::string> names;
        for (auto n : driver->config->select_nodes("//*[@Type='Mailbox']"))
            names.push_back(n.node().attribute("Name").value());
        return names;
    }
    // The name is built for type 5, the FieldbusType set in the constructor; a test that gives
    // another type would have to look for another name.
    std::filesystem::path mailboxFile() const {
        return qel::userWritePath(kiv::CmbxHandler::FileName(5));
    }

    std::shared_ptr<MailboxWindows> windows;
};

TEST_F(MailboxActions, NewMessageGoesIntoTheFreeSlotWithItsElement) {
    std::string nodeKey = key("//*[@Type='Fieldbus']");
    // The key goes in by reference, and an action can put its answer into the same string. That is
    // why the key is looked up again before the next action here.
    driver->action(20, nodeKey);
    ASSERT_EQ(windows->edits, 1);
    // The editor gets a new record: header defaults, no data.
    EXPECT_EQ(windows->shownRecord.Header[kiv::mbxword::MessageInformation], 0x4001);
    EXPECT_EQ(windows->shownRecord.Header[kiv::mbxword::Command], 4);
    // A message without data still has one entry, of value 0, while its WordCount is 0.
    EXPECT_EQ(windows->shownRecord.Entries, std::vector<int16_t>{0});
    EXPECT_EQ(windows->shownRecord.WordCount, 0);
    EXPECT_FALSE(windows->lastAllowEdit);

    const pugi::xml_node added =
        driver->config->select_node("//*[@Type='Fieldbus']/*[last()]").node();
    EXPECT_STREQ(added.attribute("Type").value(), "Mailbox");
    // Indexes 1 and 2 belong to M1 and M2, so the first free one is 3, and the record has to be in
    // that slot too.
    EXPECT_EQ(added.attribute("MailBoxIndex").as_int(), 3);
    EXPECT_EQ(state().MailboxRecord(3).Header[kiv::mbxword::Command], 0x77);
    EXPECT_EQ(state().MailboxCount, 3);
    EXPECT_TRUE(state().Changed);

    // 21 puts the element before the selected one, with the next free index.
    state().StartOptions = "x MBXEDIT";
    // Action 20 has put a new element into the tree, so the keys are renewed before M1 is looked
    // up.
    driver->rekey();
    nodeKey = key("//*[@Name='M1']");
    driver->action(21, nodeKey);
    // The mode word counts in upper case and behind other text as well; the next test gives it
    // alone and in lower case.
    EXPECT_TRUE(windows->lastAllowEdit);
    // M1's neighbour was M2 until now. The order has become M2, the message with index 4, M1, the
    // message with index 3.
    const pugi::xml_node inserted =
        driver->config->select_node("//*[@Name='M1']").node().previous_sibling();
    EXPECT_EQ(inserted.attribute("MailBoxIndex").as_int(), 4);
    EXPECT_EQ(state().MailboxRecord(4).Header[kiv::mbxword::Command], 0x77);
    EXPECT_EQ(state().MailboxCount, 4);
}

// In the "mbxedit" mode a message's references, name and category belong to the mailbox file:
// an edited message is offered for writing before the configuration is replaced, once.
TEST_F(MailboxActions, EditedMessagesInTheMbxeditModeAreOfferedForWriting) {
    std::string nodeKey = key("//*[@Name='M1']");
    driver->action(19, nodeKey);
    {
        // With no prompt listed, none is expected while the command runs.
        qel::ExpectPrompts none;
        std::string reply;
        driver->action(-1, reply);
        EXPECT_EQ(reply, "") << "without mbxedit a message is the configuration's own";
    }
    state().StartOptions = "mbxedit";
    // The default change would do nothing here: the first edit already set M1's Command to 0x77,
    // and an edit that leaves the record equal marks nothing. A new Category makes a real
    // difference.
    windows->change = [](kiv::MbxMessageRecord& r) { r.Category = "Pumps"; };
    nodeKey = key("//*[@Name='M1']");
    driver->action(19, nodeKey);
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(T(1303), qel::mb::YesNoCancel | qel::mb::Question, qel::mb::No);
        std::string reply;
        driver->action(-5, reply);
        // An empty reply lets the command go on, so No gives up the writing but not the command;
        // "Cancel", as below, stops it.
        EXPECT_EQ(reply, "");
    }
    EXPECT_FALSE(std::filesystem::exists(mailboxFile())) << "No writes nothing";
    {
        // Nothing replaced the definitions after that No: the next command asks again.
        qel::ExpectPrompts prompts;
        prompts.expectMessage(T(1303), qel::mb::Cancel);
        std::string reply;
        driver->action(-1, reply);
        EXPECT_EQ(reply, "Cancel");
    }
    // Neither No nor Cancel clears the flag, so the question stays open until the definitions are
    // written or replaced.
    EXPECT_TRUE(state().MailboxDefinitionsChanged);
}

TEST_F(MailboxActions, CancelAddsNothing) {
    windows->answer = false;
    const std::string before = contentOf(*driver->config);
    // Slot 3 is where the new message would go. The whole record is kept by value, so even a
    // default header written there before the editor's answer would show up.
    const kiv::MbxMessageRecord slot3 = state().MailboxRecord(3);
    std::string nodeKey = key("//*[@Type='Fieldbus']");
    driver->action(20, nodeKey);
    EXPECT_EQ(windows->edits, 1);
    EXPECT_EQ(contentOf(*driver->config), before);
    EXPECT_EQ(state().MailboxCount, 2);
    EXPECT_EQ(state().MailboxRecord(3), slot3);
    EXPECT_FALSE(state().Changed);
}

TEST_F(MailboxActions, WithEverySlotTakenNothingIsAddedAndTheUserIsTold) {
    pugi::xml_node fieldbus = driver->config->select_node("//*[@Type='Fieldbus']").node();
    // Together with M1 and M2 these elements use the indexes 1 to 14. MailboxCount stays at 2, so
    // the refusal has to come from the indexes found in the elements and not from that count.
    for (int i = 3; i <= 14; ++i) {
        pugi::xml_node m = fieldbus.append_child("Mailbox");
        m.append_attribute("Type") = "Mailbox";
        m.append_attribute("MailBoxIndex") = i;
    }
    driver->rekey();
    // Taken after the keys are renewed, so that only the two actions could make the content
    // differ.
    const std::string before = contentOf(*driver->config);
    for (int index : {20, 21}) {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("14 mailbox messages are in use");
        std::string nodeKey = key("//*[@Name='M1']");
        driver->action(index, nodeKey);
    }
    // The check for a free slot comes before the editor opens, so the user does not fill in a
    // message that has no place.
    EXPECT_EQ(windows->edits, 0);
    EXPECT_EQ(contentOf(*driver->config), before);
    EXPECT_EQ(state().MailboxCount, 2);
}

TEST_F(MailboxActions, EditChangesTheSlotOfTheElementAndMarksTheConfigurationChanged) {
    std::string nodeKey = key("//*[@Name='M1']");
    // Closed with nothing changed, by OK or otherwise: nothing is marked.
    const auto change = windows->change;
    // With this change OK returns an equal record, so the first call below tests that a plain OK
    // is not taken for an edit; the second call tests Cancel.
    windows->change = [](kiv::MbxMessageRecord&) {};
    driver->action(19, nodeKey);
    windows->answer = false;
    driver->action(19, nodeKey);
    EXPECT_FALSE(state().Changed);
    EXPECT_FALSE(state().MailboxDefinitionsChanged);

    windows->change = change;
    windows->answer = true;
    driver->action(19, nodeKey);
    ASSERT_EQ(windows->edits, 3);
    // M1 is the second Mailbox element but has index 1. Message ID 1 shows that the slot is chosen
    // by MailBoxIndex and not by position.
    EXPECT_EQ(windows->shownRecord.Header[kiv::mbxword::MessageId], 1);
    EXPECT_EQ(state().MailboxRecord(1).Header[kiv::mbxword::Command], 0x77);
    EXPECT_EQ(state().MailboxRecord(2).Header[kiv::mbxword::Command], 0);
    EXPECT_TRUE(state().Changed) << "the saved image holds the record";

    // An index outside the table raises before the editor opens.
    driver->config->select_node("//*[@Name='M1']").node().attribute("MailBoxIndex") = 15;
    // 15 is one past the last of the 14 slots.
    EXPECT_THROW(driver->action(19, nodeKey), qel::AutomationError);
    EXPECT_EQ(windows->edits, 3);
}

TEST_F(MailboxActions, WriteGivesTheMessagesInDocumentOrderAndTheFields) {
    // Texts of any size and content go into the file and come back as they were.
    const std::string big = std::string(65536, 'c') + "<b>&amp;\t\x02\r\n";
    state().MailboxRecord(2).Name = big;
    state().MailboxRecord(2).Description = big;
    // The value list is split into two literals because a hex escape takes every hex digit that
    // follows: written as one, "\x011" would be a single escape instead of byte 1 and the digit 1.
    // In "a\x01<b>" the "<" ends the escape by itself.
    state().CustomFields->Add(big, 1, kiv::mbxgroup::Choice, "a\x01<b>",
                              "0\x01"
                              "1",
                              0, big, big, 0, 1, false);
    std::string nodeKey = key("//*[@Type='Fieldbus']");
    driver->action(31, nodeKey);
    ASSERT_TRUE(std::filesystem::exists(mailboxFile()));
    EXPECT_EQ(mailboxFile().parent_path().filename(), "Mailbox");
    // The fieldbus type gives the name as four hex digits, here 5 as 0x0005.
    EXPECT_EQ(mailboxFile().filename(), "0x0005.mbx");

    // A separate handler reads the file, so the checks below see what is on disk and not the
    // plug-in's own records.
    kiv::CmbxHandler read(state().Texts(), folder.path());
    read.Load(5, false);
    EXPECT_EQ(read.LoadedPath(), mailboxFile());
    ASSERT_EQ(read.Count(), 2);
    // Messages in the file count from 1. M2 comes first in the document, so message 1 has ID 2 and
    // the data value 10 * 2 = 20.
    EXPECT_EQ(read.GetMessageRecord(1).Header[kiv::mbxword::MessageId], 2) << "document order";
    EXPECT_EQ(read.GetMessageRecord(1).Entries[1], 20);
    EXPECT_EQ(read.GetMessageRecord(1).Name, big);
    EXPECT_EQ(read.GetMessageRecord(1).Description, big);
    EXPECT_EQ(read.GetMessageRecord(2).Header[kiv::mbxword::MessageId], 1);
    EXPECT_EQ(read.CustomMessages(), *state().CustomFields);

    // Without Mailbox elements the file holds the fields alone.
    for (auto n : driver->config->select_nodes("//*[@Type='Mailbox']"))
        n.node().parent().remove_child(n.node());
    // The elements just removed make the old keys stale, so they are renewed before the Fieldbus
    // key is looked up.
    driver->rekey();
    nodeKey = key("//*[@Type='Fieldbus']");
    driver->action(31, nodeKey);
    kiv::CmbxHandler fieldsOnly(state().Texts(), folder.path());
    fieldsOnly.Load(5, false);
    // The same file held two messages a moment ago; 0 shows that writing replaces its content and
    // does not add to it.
    EXPECT_EQ(fieldsOnly.Count(), 0);
    EXPECT_EQ(fieldsOnly.CustomMessages(), *state().CustomFields);
}

TEST_F(MailboxActions, WriteRefusesAFieldbusTypeOutsideSixteenBits) {
    // One value on each side of the range 0 to 65535.
    for (int32_t type : {70000, -1}) {
        SCOPED_TRACE(type);
        state().FieldbusType = type;
        std::string nodeKey = key("//*[@Type='Fieldbus']");
        try {
            driver->action(31, nodeKey);
            // Reached only when the action does not throw. It records the failure without leaving
            // the loop, so the other type is still tried.
            ADD_FAILURE() << "no error";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::rterr::InvalidProperty);
            EXPECT_NE(e.description().find("fieldbus type"), std::string::npos);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(mailboxFile()));
}

TEST_F(MailboxActions, FieldListEditsThePluginsFields) {
    std::string nodeKey = key("//*[@Type='Fieldbus']");
    state().MailboxRecord(2).Name = "TCP/IP settings";
    // An empty record name makes the list fall back on the element's Name, "M1", while the other
    // message shows the name set above.
    state().MailboxRecord(1).Name.clear();
    const std::string before = contentOf(*driver->config);
    driver->action(59, nodeKey);
    EXPECT_EQ(windows->fieldLists, 1);
    // The list learns the configuration's messages, so that it keeps the fields they use: in
    // document order, each by the name given in the message editor, else as the tree shows it.
    ASSERT_EQ(windows->listedMessages.size(), 2u);
    EXPECT_EQ(windows->listedMessages[0].Name, "TCP/IP settings");
    EXPECT_EQ(windows->listedMessages[0].Record, state().MailboxRecord(2));
    EXPECT_EQ(windows->listedMessages[1].Name, "M1");
    EXPECT_EQ(windows->listedMessages[1].Record, state().MailboxRecord(1));
    ASSERT_EQ(state().CustomFields->Count(), 2);
    EXPECT_EQ(state().CustomFields->iType(2), -40);
    // The fields are kept outside the configuration, so editing them alters neither its content
    // nor its Changed flag.
    EXPECT_EQ(contentOf(*driver->config), before);
    EXPECT_FALSE(state().Changed);

    // A plug-in without fields yet gets a list of its own.
    state().CustomFields.reset();
    // The list pointer is null here. The action has to create a list before it opens the window,
    // and the window's one field makes the count 1.
    driver->action(59, nodeKey);
    ASSERT_TRUE(state().CustomFields);
    EXPECT_EQ(state().CustomFields->Count(), 1);
}

// The name dialog: Cancel and the close box keep name, passwords and Changed; OK takes them.
TEST_F(MailboxActions, NameDialogChangesOnlyOnOk) {
    state().ConfigName = "Plant";
    state().UploadPassword = "up";
    state().DownloadPassword = "down";
    std::string nodeKey = key("//*[@Type='Fieldbus']");
    for (bool closeBox : {false, true}) {
        // The last argument opens the dialog and returns only when it is closed; the function
        // before it works on the dialog meanwhile and so has to close it on every path.
        qel::test::driveModal(
            "frmInputCfgName",
            [closeBox](QWidget* w) {
                // The boxes are really altered first, otherwise a dialog that stored them on
                // Cancel would go unnoticed.
                w->findChild<QLineEdit*>("Text1")->setText("Other");
                w->findChild<QLineEdit*>("Text3")->setText("xx");
                if (closeBox)
                    w->close();
                else
                    w->findChild<QPushButton*>("cmdCancel")->click();
            },
            [&] { driver->action(-26, nodeKey); });
        EXPECT_EQ(state().ConfigName, "Plant");
        EXPECT_EQ(state().UploadPassword, "up");
        EXPECT_EQ(state().DownloadPassword, "down");
        EXPECT_FALSE(state().Changed);
    }
    qel::test::driveModal(
        "frmInputCfgName",
        [](QWidget* w) {
            w->findChild<QLineEdit*>("Text1")->setText("Other");
            w->findChild<QPushButton*>("cmdOK")->click();
        },
        [&] { driver->action(-26, nodeKey); });
    EXPECT_EQ(state().ConfigName, "Other");
    // Only the name was typed over, so OK has to hand the untouched password back unchanged.
    EXPECT_EQ(state().UploadPassword, "up");
    EXPECT_TRUE(state().Changed);
}

// The gateway information window shows the product data; offline nothing is read.
TEST_F(MailboxActions, GatewayInformationShowsTheProductData) {
    state().VendorName = "Vendor <b>";
    state().ProductName = "GWY-9";
    std::vector<std::string> shown;
    std::string nodeKey = key("//*[@Type='GWY']");
    qel::test::driveModal(
        "frmModule",
        [&](QWidget* w) {
            // The texts of all labels are gathered and searched, so the test does not depend on
            // which label shows which value.
            for (const QLabel* l : w->findChildren<QLabel*>())
                shown.push_back(l->text().toStdString());
            w->close();
        },
        [&] { driver->action(1, nodeKey); });
    // The label has to hold the vendor name character for character; an escaped "<b>" would not
    // match.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Vendor <b>"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "GWY-9"), shown.end());
    EXPECT_FALSE(state().Changed);
}

} // namespace
} // namespace kivfront
