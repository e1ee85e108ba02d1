// Inserting elements on new configurations of the shipped protocols (message schemes 2, 1 and 3):
// every insert row's reply words, placement and element, transactions from the command list, and
// an insert that no longer fits the gateway's image.
#include "FrontTestSupport.h"

#include "plugin/document/LargestConfiguration.h"
#include "plugin/model/CModbusCommands.h"
#include "testing/PromptExpectations.h"

#include <fstream>
#include <sstream>

namespace kivfront {
namespace {

namespace fs = std::filesystem;

// The node's content before an insert: a query ([InstanceType] 1) holding one byte, then a
// response ([InstanceType] 2) holding nothing. Both lie straight under the node and their
// properties have no Type attribute, which lets the checks below tell them from what an action
// adds.
const std::string kNodeBody =
    "<Transaction Type=\"Transaction\" Name=\"Query\"><Property Name=\"[InstanceType]\" "
    "Value=\"1\"/><Byte Type=\"Byte\" Name=\"Byte\"><Property Name=\"[Value]\" Value=\"1\"/>"
    "</Byte></Transaction>"
    "<Transaction Type=\"Transaction\" Name=\"Answer\"><Property Name=\"[InstanceType]\" "
    "Value=\"2\"/></Transaction>";

const char* const kQuery = "//*[@Name='Query']";
const char* const kAnswer = "//*[@Name='Answer']";
const char* const kByte = "//*[@Name='Byte']";

struct Row {
    int32_t index;
    const char* target;
};

// Each row runs on its own configuration, so one insert can't move the next; the order still
// matters, because the outcomes are joined in this order before they are compared with the golden
// text.
const Row kRows[] = {
    {2, kSubNetwork},  {22, kNode},  {30, kSubNetwork}, {15, kNode},  {23, kQuery}, {4, kNode},
    {4, kBroadcaster}, {47, kNode},  {48, kNode},       {25, kQuery}, {49, kQuery}, {50, kQuery},
    {8, kQuery},       {8, kAnswer}, {45, kQuery},      {37, kByte},  {46, kByte},  {9, kQuery},
    {11, kQuery},      {12, kQuery}, {13, kQuery},      {32, kQuery}, {33, kQuery}, {34, kQuery},
    {35, kQuery},      {38, kByte},  {39, kByte},       {40, kByte},  {41, kByte},  {42, kByte},
    {43, kByte},       {44, kByte},  {4, kByte},        {30, kNode}};

// The elements the action added (they carry no key yet), each with where it went.
std::string insertedElements(const pugi::xml_document& doc) {
    // Works only between an action and the next rekey, while the new elements lack a NodeKey.
    // Asking for a keyed parent picks the top of each added subtree: a new folder with two
    // transactions gives one entry, and xmlText prints the transactions inside it.
    std::ostringstream out;
    for (pugi::xpath_node n : doc.select_nodes("//*[not(@NodeKey)][../@NodeKey]")) {
        const pugi::xml_node e = n.node();
        if (std::string_view(e.name()) == "Property") {
            continue;
        }
        // Counts from 1 and leaves properties out, so an element that follows two properties and
        // one transaction is at 2.
        int position = 1;
        for (pugi::xml_node s = e.previous_sibling(); s; s = s.previous_sibling()) {
            position += std::string_view(s.name()) != "Property";
        }
        out << "under \"" << e.parent().attribute("Name").value() << "\" at " << position << ":\n"
            << xmlText(e);
    }
    return out.str();
}

class Inserts : public InProcessFixture {
protected:
    // Runs a row on a fresh new configuration; its outcome as text.
    std::string runRow(const Row& row) {
        useNewConfiguration(kNodeBody);
        // Steps from the first device over two siblings to the third, so the devices must stay
        // next to each other. The broadcaster goes last in it; kBroadcaster finds it by the Type
        // attribute, not by the element name.
        driver->config->document_element()
            .child("Device")
            .next_sibling()
            .next_sibling()
            .append_child("Broadcaster");
        auto b = driver->config->select_node("//Broadcaster").node();
        b.append_attribute("Type") = "Broadcaster";
        b.append_attribute("Name") = "Broadcaster";
        // Gives the broadcaster a key before the action; without one insertedElements would report
        // it as added.
        driver->rekey();
        std::string key = driver->keyAt(row.target);
        std::ostringstream out;
        out << "row " << row.index << " on " << row.target << ": ";
        // The key goes in as the node's key and comes back as the reply words. An AutomationError
        // becomes part of the text, so a refused row is pinned by the golden file too, while
        // another kind of exception fails the test.
        try {
            driver->action(row.index, key);
            out << "reply \"" << key << "\"\n";
        } catch (const qel::AutomationError& e) {
            out << "error \"" << e.description() << "\", reply \"" << key << "\"\n";
        }
        out << insertedElements(*driver->config) << "\n";
        return out.str();
    }
};

TEST_F(Inserts, EveryInsertRowOnEachShippedProtocol) {
    const char* protocols[] = {"", "Modbus", "Generic", "Ascii"};
    for (int32_t protocol = 1; protocol <= 3; ++protocol) {
        SCOPED_TRACE(protocols[protocol]);
        useProtocol(1, protocol);
        std::string all;
        for (const Row& row : kRows) {
            all += runRow(row);
        }
        const auto list = state().Commands;
        ASSERT_TRUE(list);
        // A protocol without commands adds no rows here. Otherwise the action number is 10000 plus
        // the command's own number, so command 3 is action 10003.
        if (list->Count() > 0) {
            const int32_t known = 10000 + list->CommandID(1);
            all += runRow({known, kNode});
            all += runRow({known, kBroadcaster});
        }
        expectGolden(std::string("inserts-") + protocols[protocol] + ".txt", all);
    }
}

TEST_F(Inserts, RepliesAndPlacementFollowTheRow) {
    useProtocol(1, 1); // message scheme 2
    struct Case {
        Row row;
        const char* reply;
        const char* placed; // XPath of the new element
    };
    // Each XPath has to fail on the configuration as it was. The existing node has children, so
    // [not(*)] finds only the new one; the existing Query has a property, so [not(Property)] at
    // position 1 finds only the transaction put before it; the last transaction was a response
    // (2), so a last one with 1 is new. Row 15 shows the order of scheme 2, the response before
    // the query.
    const Case cases[] = {
        {{2, kSubNetwork},
         "RebuildLastChildLabelEdit",
         "//*[@Type='Sub-network']/*[last()][@Type='Node'][not(*)]"},
        {{22, kNode}, "RebuildLabelEdit", "//*[@Type='Sub-network']/*[1][@Type='Node'][not(*)]"},
        {{30, kSubNetwork},
         "ExpandedRebuildFirstChild",
         "//*[@Type='Sub-network']/*[1][@Type='Broadcaster'][@Name='T1133']"},
        {{15, kNode},
         "ExpandedRebuildLastChildLabelEdit",
         "//*[@Type='Node']/*[last()][@Type='Transactions']"
         "[*[1]/Property[@Value='2']][*[2]/Property[@Value='1']]"},
        {{48, kNode},
         "ExpandedRebuildLastChildLabelEdit",
         "//*[@Type='Node']/*[last()][@Type='Transaction']"
         "/Property[@Type='Property'][@Name='[InstanceType]'][@Value='1']"},
        {{25, kQuery},
         "RebuildLabelEdit",
         "//*[@Type='Node']/*[1][@Type='Transaction'][not(Property)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.index);
        useNewConfiguration(kNodeBody);
        std::string key = driver->keyAt(c.row.target);
        const auto r = driver->nodeAction(c.row.index, key);
        EXPECT_EQ(r.nodeKey, c.reply);
        EXPECT_TRUE(driver->config->select_node(c.placed)) << xmlText(*driver->config);
        EXPECT_TRUE(state().Changed);
        // Cleared by hand so that the next case shows its own insert setting the flag.
        state().Changed = false;
    }
}

TEST_F(Inserts, DataAddressesOfQueriesLieInTheOutputArea) {
    useProtocol(1, 2);
    struct Case {
        int32_t index;
        const char* target;
        const char* kind;
        int shift;
    };
    // Row 37 targets a byte inside the query, so its data takes the query's shift as well. With a
    // default address of 2, data in the query gets 2 + 512 = 514 and data in the response stays at
    // 2.
    const Case cases[] = {{8, kQuery, "Data", 512},
                          {8, kAnswer, "Data", 0},
                          {37, kByte, "Data", 512},
                          {11, kQuery, "Byte", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        useNewConfiguration(kNodeBody);
        const std::string folderXPath =
            std::string("//*[@Type='") + c.kind + "']/*[@Name='[Address]']/Default";
        const pugi::xml_node def = driver->options->select_node(folderXPath.c_str()).node();
        std::string key = driver->keyAt(c.target);
        driver->action(c.index, key);
        const std::string added =
            std::string("//*[@Type='") + c.kind + "'][not(@NodeKey)]/Property[@Name='[Address]']";
        const pugi::xml_node address = driver->config->select_node(added.c_str()).node();
        // No default in the options means that this kind has no address, and then the new element
        // must not have one either.
        if (!def) {
            EXPECT_FALSE(address) << "a kind without an address got one";
            continue;
        }
        ASSERT_TRUE(address) << xmlText(*driver->config);
        EXPECT_EQ(address.attribute("Value").as_int(), def.text().as_int() + c.shift);
    }
}

TEST_F(Inserts, CommandNumbersInsertWithoutTheListAndUnknownOnesInsertNothing) {
    useProtocol(1, 1);
    auto windows = std::make_shared<RecordingWindows>();
    object->SetWindows(windows);
    const int32_t known = 10000 + state().Commands->CommandID(1);
    int32_t unknown = 10999;
    // Walks down from 999 to a number the list doesn't know, for which IndexFromCommandNumber
    // gives 0. If 999 is free, the action stays 10999; if 999 and 998 are taken and 997 is free,
    // it becomes 10997.
    while (state().Commands->IndexFromCommandNumber(unknown - 10000) != 0) {
        --unknown;
    }
    useNewConfiguration(kNodeBody);
    const std::string before = contentOf(*driver->config);
    for (const char* target : {kNode, kBroadcaster}) {
        std::string key = driver->keyAt(target);
        if (key.empty()) {
            continue;
        }
        EXPECT_NO_THROW(driver->action(unknown, key));
    }
    EXPECT_EQ(contentOf(*driver->config), before);
    EXPECT_TRUE(windows->selections.empty());

    // Uses the same configuration, which the unknown numbers left as it was. The reply has no
    // LabelEdit, unlike that of row 15, though both add a folder of two transactions.
    std::string key = driver->keyAt(kNode);
    driver->action(known, key);
    EXPECT_EQ(key, "ExpandedRebuildLastChild");
    // Message scheme 2: a Transactions folder with the response first, then the query.
    EXPECT_TRUE(driver->config->select_node("//*[@Type='Node']/*[last()][@Type='Transactions']"
                                            "[*[1]/Property[@Name='[InstanceType]'][@Value='2']]"
                                            "[*[2]/Property[@Name='[InstanceType]'][@Value='1']]"))
        << xmlText(*driver->config);
    EXPECT_TRUE(windows->selections.empty());

    // On any other element the list only opens for editing.
    key = driver->keyAt(kQuery);
    driver->action(known, key);
    ASSERT_EQ(windows->selections.size(), 1u);
    EXPECT_TRUE(windows->selections[0].editOnDblClick);
}

// One rule for every message scheme: only 3 puts transactions straight under the node; any other
// (0 from a protocol file that names none, or an unknown one) pairs the query with its response,
// as the engine does when it reads them back.
TEST_F(Inserts, EverySchemeButThreePairsQueryAndResponse) {
    const fs::path opt = folder / "RS232" / "Modbus.opt";
    std::ifstream in(opt, std::ios::binary);
    // Kept whole in memory, and read as binary so that the line ends stay as they are. Each case
    // is cut from this text, which keeps the offset and length found below valid for both.
    const std::string shipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The section runs up to the next one.
    const size_t at = shipped.find("[MessageScheme]");
    ASSERT_NE(at, std::string::npos);
    // Counts the line break before the next header too: with this header at 100 and that break at
    // 160 the length is 61, and what is kept goes on at the next "[".
    const size_t length = shipped.find("\n[", at) + 1 - at;
    struct Case {
        const char* what;
        std::string replacement;
        int32_t scheme;
    };
    const Case cases[] = {
        {"no [MessageScheme]", "", 0},
        {"scheme 4", "[MessageScheme]\r\nType=4\r\nDefaultValue=4\r\nOffset=-1\r\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string changed = shipped;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // useProtocol reads it.
        std::ofstream(opt, std::ios::binary) << changed.replace(at, length, c.replacement);
        useProtocol(1, 1);
        ASSERT_EQ(state().MessageScheme, c.scheme);
        const int32_t command = 10000 + state().Commands->CommandID(1);
        for (const int32_t index : {15, command}) {
            SCOPED_TRACE(index);
            // No node body here: kNodeBody has transactions straight under the node, and the last
            // check below must find none.
            useNewConfiguration();
            const auto r = driver->nodeAction(index, driver->keyAt(kNode));
            // Compares only the start, because row 15 adds LabelEdit to these words and the
            // command number does not.
            EXPECT_EQ(r.nodeKey.rfind("ExpandedRebuildLastChild", 0), 0u) << r.nodeKey;
            // Query first (1), then response (2): the reverse of the order under scheme 2.
            EXPECT_TRUE(driver->config->select_node(
                "//*[@Type='Node']/*[@Type='Transactions']"
                "[*[1][@Type='Transaction']/Property[@Name='[InstanceType]'][@Value='1']]"
                "[*[2][@Type='Transaction']/Property[@Name='[InstanceType]'][@Value='2']]"))
                << xmlText(*driver->config);
            EXPECT_FALSE(driver->config->select_node("//*[@Type='Node']/*[@Type='Transaction']"))
                << "no transaction straight under the node";
        }
    }
}

TEST_F(Inserts, CommandListRowsAskForTheRightKindOfCommand) {
    useProtocol(1, 3); // message scheme 3: transactions directly under the node
    auto windows = std::make_shared<RecordingWindows>();
    object->SetWindows(windows);
    windows->commandAnswer = 1;
    useNewConfiguration(kNodeBody);
    driver->config->select_node(kSubNetwork)
        .node()
        .append_child("Broadcaster")
        .append_attribute("Type") = "Broadcaster";
    driver->rekey();
    struct Case {
        int32_t index;
        const char* target;
        bool editOnly;
        int32_t typeOfCommand;
        bool inserts;
    };
    // The cases share one growing configuration. The kind asked for is 0 on a node or query, -1 on
    // a broadcaster and 2 for row 36. Row 17 on a query opens the list for editing and adds
    // nothing, and row 24 on a byte doesn't open it.
    const Case cases[] = {{17, kNode, false, 0, true},  {17, kBroadcaster, false, -1, true},
                          {17, kQuery, true, 0, false}, {24, kQuery, false, 0, true},
                          {24, kByte, false, 0, false}, {36, kByte, false, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " on " + c.target);
        windows->selections.clear();
        const size_t transactions = driver->config->select_nodes("//*[@Type='Transaction']").size();
        std::string key = driver->keyAt(c.target);
        driver->action(c.index, key);
        driver->rekey();
        const size_t after = driver->config->select_nodes("//*[@Type='Transaction']").size();
        EXPECT_EQ(after > transactions, c.inserts);
        if (c.index == 24 && !c.inserts) {
            EXPECT_TRUE(windows->selections.empty());
            continue;
        }
        ASSERT_EQ(windows->selections.size(), 1u);
        EXPECT_EQ(windows->selections[0].editOnDblClick, c.editOnly);
        EXPECT_EQ(windows->selections[0].typeOfCommand, c.typeOfCommand);
        EXPECT_EQ(windows->selections[0].messageScheme, 3);
    }
    // Without a chosen command nothing is inserted.
    windows->commandAnswer = 0;
    const std::string before = contentOf(*driver->config);
    std::string key = driver->keyAt(kNode);
    driver->action(17, key);
    EXPECT_EQ(contentOf(*driver->config), before);
}

TEST_F(Inserts, WithoutTheWindowsTheCommandListRaisesNamingIt) {
    useProtocol(1, 1);
    useNewConfiguration(kNodeBody);
    std::string key = driver->keyAt(kNode);
    try {
        // SetWindows was not called. A quiet return would look just like a Cancel, which also
        // inserts nothing, so the action has to raise and name the window.
        driver->action(17, key);
        FAIL() << "a missing command list passed for a Cancel";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrAbort);
        EXPECT_EQ(e.source(), "Action");
        EXPECT_NE(e.description().find("frmCommands"), std::string::npos) << e.description();
    }
}

TEST_F(Inserts, InsertThatNoLongerFitsTheImageHandsBackTheEntryState) {
    useProtocol(1, 1);
    // Built from the state and the options, so useProtocol has to come first; the result needs
    // keys before an action can name a node in it.
    kiv::LargestConfiguration largest =
        kiv::BuildLargestConfiguration(state(), driver->options->document_element());
    driver->config = largest.config;
    driver->rekey();
    const int16_t mailboxes = state().MailboxCount;
    const std::string entry = contentOf(*driver->config);
    const pugi::xml_node transaction =
        driver->config->select_node("//*[@Type='Transaction']").node();
    ASSERT_TRUE(transaction);
    // Row 11 adds a byte to a transaction; row 17 takes the first command from the recording
    // windows, so it gets past the list and is refused for its size.
    for (int32_t index : {11, 17}) {
        SCOPED_TRACE(index);
        auto windows = std::make_shared<RecordingWindows>();
        windows->commandAnswer = 1;
        object->SetWindows(windows);
        // Taken anew in each pass, because the previous refusal has already replaced the document.
        const pugi::xml_document* old = driver->config.get();
        std::string key = index == 11 ? driver->keyAt("//*[@Type='Transaction']")
                                      : driver->keyAt("//*[@Type='Node']");
        qel::ExpectPrompts prompts;
        prompts.expectMessage(T(1275));
        driver->action(index, key);
        EXPECT_NE(driver->config.get(), old) << "the host must get a new document object";
        EXPECT_EQ(contentOf(*driver->config), entry);
        EXPECT_EQ(state().MailboxCount, mailboxes);
        // The content is as before, yet the host now holds another document, so the reply still
        // has to ask for a rebuild.
        EXPECT_NE(key.find("Rebuild"), std::string::npos);
        EXPECT_TRUE(state().Changed);
    }
}

} // namespace
} // namespace kivfront
