// The names file beside a configuration: its path, what it lists, when a merge applies it, and
// when it is written.
#include "ConfigIOSupport.h"
#include "EngineDocuments.h"

#include "platform/AutomationError.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/NameExtension.h"
#include "plugin/document/OptionLookups.h"
#include "testing/FileSizeLimit.h"

namespace kivdoc {
namespace {

// Checks how names given by the user survive outside the configuration document. The fixture holds
// one plain configuration as text, and renamed() returns a copy of it with two elements named.
// Most tests build or parse a names document and merge it into a fresh parse of the plain text, so
// a name found there can only have come from the names document. The file tests take the same
// route through a save and a load in a temporary directory. Where nothing may be applied, the
// whole document is compared as text before and after.
TEST(NameExtensionPaths, OnlyTheFileNameIsCut) {
    // The two results cut differently: the names path swaps only the last extension, the proposed
    // name ends at the first dot. So line3.old.cfg gives line3.old.cfx but proposes line3. A dot
    // in a directory, as in v1.2, is no extension, and the two UTF-8 bytes of the umlaut come
    // through unchanged.
    struct Case {
        std::string path, names, proposed;
    } cases[] = {
        {"/data/line3.cfg", "/data/line3.cfx", "line3"},
        {"/data/v1.2/line3.cfg", "/data/v1.2/line3.cfx", "line3"},
        {"/data/v1.2/line3", "/data/v1.2/line3.cfx", "line3"},
        {"/data/line3.old.cfg", "/data/line3.old.cfx", "line3"},
        {"line3", "line3.cfx", "line3"},
        {"/d/it's \xC3\xBC b.cfg", "/d/it's \xC3\xBC b.cfx", "it's \xC3\xBC b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kiv::NameExtensionPath(c.path), c.names) << c.path;
        EXPECT_EQ(kiv::ProposedConfigName(c.path), c.proposed) << c.path;
    }
}

// RS232 Modbus: pairs of transactions in Transactions folders under two nodes.
class NameExtension : public ConfigIOFixture {
protected:
    // Two nodes with one folder of two transactions each make two folders and four transactions.
    // The counts and XPath positions in the tests below rest on this.
    NameExtension() {
        useShipped(1, 1);
        const std::string pair = folder(tx(1, "") + tx(2, ""));
        xml = configDoc(node(pair, "", 1) + node(pair, "", 2));
    }
    // Each call parses the text again, so a caller may change the result without touching another
    // test step. Name and UserName are set together because a name counts as the user's only with
    // the mark.
    std::shared_ptr<pugi::xml_document> renamed() {
        auto doc = parse(xml);
        // The parentheses make the index run over the whole document: the third transaction is the
        // first one under the second node. Without them the index would count within each parent,
        // and no folder has three.
        pugi::xml_node t = doc->select_node("(//Transaction)[3]").node();
        t.attribute("Name").set_value("Pump it's on");
        t.append_attribute("UserName").set_value("1");
        pugi::xml_node f = doc->select_node("(//Transactions)[1]").node();
        f.attribute("Name").set_value("Reads");
        f.append_attribute("UserName").set_value("1");
        return doc;
    }
    // Tag, UserName and Value of each listed element.
    static std::vector<std::string> listed(const pugi::xml_document& names) {
        std::vector<std::string> out;
        for (pugi::xml_node e : names.document_element().child("IndexedNames").children()) {
            std::string line = std::string(e.name()) + " " + e.attribute("UserName").value();
            // The value is added only when the attribute exists, so an entry without a name reads
            // "Transaction 0" with nothing after it.
            if (e.attribute("Value")) {
                line += " " + std::string(e.attribute("Value").value());
            }
            out.push_back(line);
        }
        return out;
    }
    std::string xml;
};

// The list is grouped by tag: both folders come first, then the four transactions, each group in
// document order. The renamed third transaction is therefore the fifth entry. TransactionCount is
// 4 because it counts transactions, not the six entries.
TEST_F(NameExtension, ListsRenameableElementsButNodesInOptionsOrder) {
    const auto names = kiv::BuildNameExtensionDocument(state, *options, *renamed());
    const pugi::xml_node root = names->document_element();
    EXPECT_STREQ(root.name(), "NameExtensionFile");
    EXPECT_STREQ(root.attribute("Name").value(), "NameExtensionFile");
    EXPECT_STREQ(root.child("Type").text().get(), "NameExtensionFile");
    EXPECT_STREQ(root.child("Interface").text().get(), "RS232\\");
    EXPECT_STREQ(root.child("Protocol").text().get(), "Modbus");
    EXPECT_STREQ(root.child("IndexedNames").attribute("TransactionCount").value(), "4");
    EXPECT_EQ(listed(*names), (std::vector<std::string>{
                                  "Transactions 1 Reads", "Transactions 0", "Transaction 0",
                                  "Transaction 0", "Transaction 1 Pump it's on", "Transaction 0"}));
}

// Entries with the mark 0 must leave their element alone, so the first transaction keeps its name
// and gets no mark.
TEST_F(NameExtension, MergePutsUserNamesBack) {
    const auto names = kiv::BuildNameExtensionDocument(state, *options, *renamed());
    auto fresh = parse(xml);
    kiv::MergeNameExtensionDocument(state, *names, *options, *fresh);
    EXPECT_EQ(nameAt(*fresh, "(//Transaction)[3]"), "Pump it's on");
    EXPECT_EQ(attrAt(*fresh, "(//Transaction)[3]", "UserName"), "1");
    EXPECT_EQ(nameAt(*fresh, "(//Transactions)[1]"), "Reads");
    EXPECT_EQ(nameAt(*fresh, "(//Transaction)[1]"), "Transaction");
    EXPECT_EQ(attrAt(*fresh, "(//Transaction)[1]", "UserName"), "");
}

// Each case spoils one thing the merge checks; every name stays as it was.
TEST_F(NameExtension, MergeIgnoresAFileThatDoesNotFit) {
    // The node is passed by value, but it is a handle in pugixml, so a change made through it
    // reaches the names document itself. The protocol case differs from the right text only in its
    // first letter, which shows that case matters.
    struct Case {
        const char* what;
        std::function<void(pugi::xml_node root)> spoil;
    } cases[] = {
        {"type", [](pugi::xml_node r) { r.child("Type").text().set("Other"); }},
        {"interface", [](pugi::xml_node r) { r.child("Interface").text().set("RS485\\"); }},
        {"protocol", [](pugi::xml_node r) { r.child("Protocol").text().set("modbus"); }},
        {"no list", [](pugi::xml_node r) { r.remove_child("IndexedNames"); }},
        {"count",
         [](pugi::xml_node r) {
             r.child("IndexedNames").attribute("TransactionCount").set_value("3");
         }},
        {"huge count",
         [](pugi::xml_node r) {
             // Far beyond a 64-bit integer, yet it starts and ends with the right digit; a
             // conversion that overflows must not end in a match.
             r.child("IndexedNames")
                 .attribute("TransactionCount")
                 .set_value("400000000000000000000000000004");
         }},
        {"count no number",
         [](pugi::xml_node r) {
             // The text starts with the right number, so a conversion that stops at the first
             // non-digit would accept it.
             r.child("IndexedNames").attribute("TransactionCount").set_value("4x");
         }},
    };
    for (const Case& c : cases) {
        // Both documents are built anew for each case, so one spoiled field never carries over
        // into the next.
        auto names = kiv::BuildNameExtensionDocument(state, *options, *renamed());
        c.spoil(names->document_element());
        auto fresh = parse(xml);
        const std::string before = xmlText(*fresh);
        kiv::MergeNameExtensionDocument(state, *names, *options, *fresh);
        EXPECT_EQ(xmlText(*fresh), before) << c.what;
    }
}

// Messages named in the message editor are paired with the messages the image holds, in its
// order: a preloaded message switched off is not in the image and takes no name, and a list of
// another number of messages belongs to another configuration.
TEST_F(NameExtension, MailboxNamesFollowTheMessagesTheImageHolds) {
    state.PreloadedCount = 2;
    kiv::AddPreloadedMailboxProperty(state.MailboxRecord(1), 1, kiv::OptionsRoot(*options), true);
    // Only a message called Pump gets the user mark. In the written list the other names are
    // unmarked and so rename nothing.
    const auto mailbox = [](int index, const std::string& name) {
        return "<Mailbox Type=\"Mailbox\" Name=\"" + name + "\" MailBoxIndex=\"" +
               std::to_string(index) + "\"" + (name == "Pump" ? " UserName=\"1\"" : "") + "/>";
    };
    const std::string pair = folder(tx(1, "") + tx(2, ""));
    const auto build = [&](const std::string& mailboxes, bool transactions = true) {
        return parse(configDoc(node(transactions ? pair : "", "", 1), mailboxes));
    };
    const auto names = kiv::BuildNameExtensionDocument(
        state, *options, *build(mailbox(1, "Pre A") + mailbox(2, "Pre B") + mailbox(3, "Pump")));
    const pugi::xml_node list = names->document_element().child("MailboxNames");
    // Three messages went in, but the one with index 1 is switched off and not counted. The list
    // holds Pre B and Pump, in that order.
    EXPECT_STREQ(list.attribute("Count").value(), "2");

    // The expected names are joined in document order, each closed by a bar. In the first case the
    // two entries pair with messages 2 and 3, so Mailbox 1 becomes Pump. In the second, message 1
    // is passed over before pairing, and Pump still lands on message 3. In the third, three
    // messages face two entries and nothing is renamed.
    struct Case {
        const char* what;
        std::string mailboxes, named;
        bool transactions = true;
        bool mailboxNames = true;
    } cases[] = {
        {"read back", mailbox(2, "Pre B") + mailbox(3, "Mailbox 1"), "Pre B|Pump|"},
        {"switched off, still listed",
         mailbox(1, "Pre A") + mailbox(2, "Pre B") + mailbox(3, "Mailbox 1"), "Pre A|Pre B|Pump|"},
        {"one message more",
         mailbox(2, "Pre B") + mailbox(3, "Mailbox 1") + mailbox(4, "Mailbox 2"),
         "Pre B|Mailbox 1|Mailbox 2|"},
        // Another configuration: the messages are named by the file of theirs alone.
        {"another transaction count", mailbox(2, "Pre B") + mailbox(3, "Mailbox 1"),
         "Pre B|Mailbox 1|", false},
        {"not the image they were written with", mailbox(2, "Pre B") + mailbox(3, "Mailbox 1"),
         "Pre B|Mailbox 1|", true, false},
    };
    for (const Case& c : cases) {
        auto read = build(c.mailboxes, c.transactions);
        // The last argument lets the caller hold back the message names even when both counts fit,
        // as the last case shows.
        kiv::MergeNameExtensionDocument(state, *names, *options, *read, c.mailboxNames);
        std::string named;
        for (const pugi::xpath_node& m : read->select_nodes("//Mailbox")) {
            named += std::string(m.node().attribute("Name").value()) + "|";
        }
        EXPECT_EQ(named, c.named) << c.what;
    }
}

// More names than elements: the first ones count; foreign elements and damaged marks are passed
// over without an error.
TEST_F(NameExtension, MergeTakesNamesInOrderAndSkipsWhatItCannotRead) {
    // An entry with an unreadable mark still uses up its place: "zz" stands for the first folder,
    // "second" goes to the second, and "third" finds no folder left. Bogus takes no place, and
    // Node is not renamed although the document has nodes.
    const auto names = parse("<NameExtensionFile Name=\"NameExtensionFile\">"
                             "<Type>NameExtensionFile</Type><Interface>RS232\\</Interface>"
                             "<Protocol>Modbus</Protocol><IndexedNames TransactionCount=\"4\">"
                             "<Bogus UserName=\"1\" Value=\"never\"/>"
                             "<Transactions UserName=\"zz\" Value=\"never\"/>"
                             "<Transactions UserName=\"1\" Value=\"second\"/>"
                             "<Transactions UserName=\"1\" Value=\"third\"/>"
                             "<Node UserName=\"1\" Value=\"never\"/>"
                             "</IndexedNames></NameExtensionFile>");
    auto doc = parse(xml);
    kiv::MergeNameExtensionDocument(state, *names, *options, *doc);
    EXPECT_EQ(nameAt(*doc, "(//Transactions)[1]"), "Transactions");
    EXPECT_EQ(nameAt(*doc, "(//Transactions)[2]"), "second");
    EXPECT_EQ(nameAt(*doc, "(//Node)[1]"), "Node");
    // Looks through every element, so a name put in the wrong place is found too.
    EXPECT_EQ(doc->select_nodes("//*[@Value='never' or @Name='never' or @Name='third']").size(),
              0u);
}

// A name in the file that shows nothing, written by hand or by a program that let one through, is
// no name: the element keeps the one the program gives it, and the names after it still count.
// The numbering mark "####" shows as a blank.
TEST_F(NameExtension, ANameThatShowsNothingNamesNothing) {
    // Tab, no-break space and zero-width space are written as character references, since a parser
    // turns a literal tab in an attribute value into a space.
    for (const char* blank : {"", "   ", "&#9;", "&#160;", " &#9;&#x200B; ", "####", "#### "}) {
        SCOPED_TRACE(blank);
        const auto names = parse(std::string("<NameExtensionFile Name=\"NameExtensionFile\">"
                                             "<Type>NameExtensionFile</Type><Interface>RS232\\"
                                             "</Interface><Protocol>Modbus</Protocol>"
                                             "<IndexedNames TransactionCount=\"4\">"
                                             "<Transactions UserName=\"1\" Value=\"") +
                                 blank +
                                 "\"/><Transactions UserName=\"1\" Value=\"Writes\"/>"
                                 "</IndexedNames></NameExtensionFile>");
        auto doc = parse(xml);
        kiv::MergeNameExtensionDocument(state, *names, *options, *doc);
        EXPECT_EQ(nameAt(*doc, "(//Transactions)[1]"), "Transactions");
        // The mark must stay away as well, or the program's own name would pass for one the user
        // gave.
        EXPECT_EQ(attrAt(*doc, "(//Transactions)[1]", "UserName"), "");
        EXPECT_EQ(nameAt(*doc, "(//Transactions)[2]"), "Writes");
    }
}

// The order of the saves matters: the first must find no names file, the third must find the one
// left by the second. The result tells whether a file was written. Only the path of line3.cfg is
// used; the configuration itself is never created here.
TEST_F(NameExtension, WrittenOnlyWithUserNamesOrAnOldFile) {
    TempDir dir;
    const std::string cfg = (dir / "line3.cfg").string();
    const fs::path cfx = dir / "line3.cfx";
    auto plain = parse(xml);

    EXPECT_FALSE(kiv::SaveNameExtensionFile(state, *options, *plain, cfg));
    EXPECT_FALSE(fs::exists(cfx));

    EXPECT_TRUE(kiv::SaveNameExtensionFile(state, *options, *renamed(), cfg));
    EXPECT_NE(readText(cfx).find("Pump it's on"), std::string::npos);

    // An old file is rewritten even without user names.
    EXPECT_TRUE(kiv::SaveNameExtensionFile(state, *options, *plain, cfg));
    // A name left behind would return with the next load, because the transaction count still
    // fits.
    EXPECT_EQ(readText(cfx).find("Pump it's on"), std::string::npos);

    auto back = parse(xml);
    EXPECT_TRUE(kiv::SaveNameExtensionFile(state, *options, *renamed(), cfg));
    kiv::LoadNameExtensionFile(state, *options, *back, cfg);
    EXPECT_EQ(nameAt(*back, "(//Transaction)[3]"), "Pump it's on");
}

TEST_F(NameExtension, AFailedWriteKeepsTheOldNames) {
    TempDir dir;
    const std::string cfg = (dir / "line3.cfg").string();
    ASSERT_TRUE(kiv::SaveNameExtensionFile(state, *options, *renamed(), cfg));
    const std::string old = readText(dir / "line3.cfx");
    {
        // Sixteen bytes are fewer than the root element's opening tag needs, so the write must
        // fail partway. The braces end the limit before the checks below.
        qel::test::FileSizeLimit limit(16);
        EXPECT_THROW(kiv::SaveNameExtensionFile(state, *options, *parse(xml), cfg),
                     qel::AutomationError);
    }
    EXPECT_EQ(readText(dir / "line3.cfx"), old);
    // The old names file must be the only entry, so a failed write may leave no partial file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(NameExtension, AFileThatIsNoXmlIsIgnored) {
    TempDir dir;
    const std::string cfg = (dir / "line3.cfg").string();
    // The third text breaks off inside a plausible start. After a parse error pugixml can still
    // hold the elements read so far, so finding the right root is not enough to go on.
    for (const char* text : {"", "not xml at all", "<NameExtensionFile><Type>", "\xFF\xFE\x00"}) {
        writeText(dir / "line3.cfx", text);
        auto doc = parse(xml);
        const std::string before = xmlText(*doc);
        kiv::LoadNameExtensionFile(state, *options, *doc, cfg);
        EXPECT_EQ(xmlText(*doc), before) << text;
    }
}

} // namespace
} // namespace kivdoc
