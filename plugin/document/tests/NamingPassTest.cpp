// The naming pass over small configurations with the shipped command lists: Modbus (pairs in
// Transactions folders, broadcaster, error handler), Generic (no commands, no identifier
// position) and Ascii (transactions directly under the node, In/Out names).
#include "DocumentTestSupport.h"
#include "EngineDocuments.h"

#include "platform/AutomationError.h"
#include "plugin/document/NamingPass.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"

namespace kivdoc {
namespace {

using kiv::NamingPass;

// Call use() before pass(), because pass() dereferences the options that use() creates. The text
// overload of pass() parses a new document, while the one without arguments runs again over the
// current one, which is how the tests check that a repeated pass stays quiet. After a run, config
// holds the renamed document for the lookups below.
class Naming : public EngineFixture {
protected:
    void use(const std::string& protocol) {
        useShippedProtocol(state, protocol);
        options = testOptions(state, protocol);
    }
    bool pass(const std::string& xml) {
        // Parsing replaces the previous document, so a node handle taken from it must not be used
        // afterwards.
        config = parse(xml);
        return pass();
    }
    bool pass() {
        // The counters in the state outlive a run, so they are reset before the pass starts. Tests
        // that read NodeCount, TransactionCount or FolderCount therefore call pass() first and see
        // the counts of that run.
        state.ResetNamingCounters();
        return NamingPass(state).ApplyNamingPass(*config, *options);
    }
    pugi::xml_node at(const std::string& xpath) const {
        // A path that matches nothing yields a null node, which pugixml reads as empty text and
        // ignores on writing. A mistyped XPath therefore shows up as an empty string in an
        // expectation and not as a crash.
        return config->select_node(xpath.c_str()).node();
    }
    std::string name(const std::string& xpath) const { return nameAt(*config, xpath); }
    // Names of the frame objects of the transaction the XPath selects, joined by "|".
    std::string objectNames(const std::string& xpath) const {
        std::string out;
        for (pugi::xml_node c : at(xpath).children("FrameObject")) {
            // The separator depends on the text gathered so far, so an empty name at the front
            // leaves no bar behind. objectAttr() uses a flag instead, because empty values are
            // normal there.
            out += (out.empty() ? "" : "|") + std::string(c.attribute("Name").value());
        }
        return out;
    }
    std::string objectAttr(const std::string& xpath, const char* attribute) const {
        std::string out;
        // The flag keeps the place of empty values: five objects without the attribute give
        // "||||", and a single "1" on the first of four gives "1|||".
        bool first = true;
        for (pugi::xml_node c : at(xpath).children("FrameObject")) {
            out += (first ? "" : "|") + std::string(c.attribute(attribute).value());
            first = false;
        }
        return out;
    }
    // The "Static" flags of each frame object's first property.
    std::string staticFlags(const std::string& xpath) const {
        std::string out;
        bool first = true;
        for (pugi::xml_node c : at(xpath).children("FrameObject")) {
            // A frame object without a property adds an empty entry, since pugixml returns empty
            // text for the missing child, so the positions still line up with objectNames().
            out +=
                (first ? "" : "|") + std::string(c.child("Property").attribute("Static").value());
            first = false;
        }
        return out;
    }

    // Tests may edit the options between use() and the pass, as the checksum default test does.
    std::shared_ptr<pugi::xml_document> options;
    // Set by pass(xml), or directly from parse() when a test has to change attributes before the
    // first run.
    std::shared_ptr<pugi::xml_document> config;
};

const std::string kFolder1 = "//Node[1]/Transactions[1]";
// Built from kFolder1 during static initialisation, which follows the order of declaration within
// one source file, so kFolder1 has to stay above both paths.
const std::string kQuery1 = kFolder1 + "/Transaction[1]";
const std::string kAnswer1 = kFolder1 + "/Transaction[2]";

// --- Modbus: pairs in folders

TEST_F(Naming, MatchedPairNamesFolderTransactionsAndFrameObjectsFromTheCommand) {
    use("Modbus");
    // The first argument of tx() is the instance type: 1 for the query, 2 for the answer. Both
    // frames belong to command 3, so the folder as a whole has one command to take its name from.
    const std::string doc =
        configDoc(node(folder(tx(1, modbusQuery(3)) + tx(2, modbusReadAnswer(3)))));
    EXPECT_TRUE(pass(doc));
    EXPECT_EQ(name(kFolder1), "Read Holding Registers");
    EXPECT_EQ(name(kQuery1), "Query");
    EXPECT_EQ(name(kAnswer1), "Response");
    EXPECT_EQ(objectNames(kQuery1),
              "Slave address|Function code|Starting address|Quantity of registers|CRC");
    EXPECT_EQ(objectNames(kAnswer1), "Slave address|Function code|Byte count|Register values|CRC");
    // A UserName of "2" marks an object whose name came from a command, in contrast to "1" for a
    // name of the user's own.
    EXPECT_EQ(objectAttr(kQuery1, "UserName"), "2|2|2|2|2");
    // Function code and CRC are fixed in both directions, but the slave address is editable in the
    // query and fixed in the answer, so the flags follow the definition of each direction.
    EXPECT_EQ(staticFlags(kQuery1), "0|-1|0|0|-1");
    EXPECT_EQ(staticFlags(kAnswer1), "-1|-1|0|0|-1");
    // The slave address objects take the node's address through their link.
    EXPECT_EQ(attrAt(*config, kQuery1 + "/FrameObject[1]/Property[@Name='[Value]']", "Value"), "7");
    EXPECT_EQ(attrAt(*config, kAnswer1 + "/FrameObject[1]/Property[@Name='[Value]']", "Value"),
              "7");
    EXPECT_EQ(state.NodeCount, 1);
    EXPECT_EQ(state.TransactionCount, 2);
    EXPECT_EQ(state.FolderCount, 1);

    // The text is compared as well as the return value, because a pass could rewrite something and
    // still report no change.
    const std::string first = xmlText(*config);
    EXPECT_FALSE(pass()) << "a second pass reports no change";
    EXPECT_EQ(xmlText(*config), first);
}

TEST_F(Naming, UnmatchedFoldersAreNumberedPerNodeAndTheirObjectsPerKind) {
    use("Modbus");
    // Two bytes, one word and one data object show when a number is added: the bytes become 1 and
    // 2, while the word, alone of its kind in the transaction, takes the plain kind name.
    const std::string pair = folder(
        tx(1, byteValue(1) + byteValue(2) + wordValue(0) + fo("Data", prop("[Length]", "1"))) +
        tx(2, fo("Data")));
    EXPECT_TRUE(pass(configDoc(node(pair + pair) + node(pair))));
    EXPECT_EQ(name("//Node[1]/Transactions[1]"), T(1017) + " 1");
    EXPECT_EQ(name("//Node[1]/Transactions[2]"), T(1017) + " 2");
    EXPECT_EQ(name("//Node[2]/Transactions[1]"), T(1017) + " 1");
    EXPECT_EQ(name(kQuery1), "Query");
    EXPECT_EQ(name(kAnswer1), "Response");
    EXPECT_EQ(objectNames(kQuery1), T(1184) + " 1|" + T(1184) + " 2|" + T(1185) + "|Data");
    // The slave-address byte stays linked to its node: fixed, the rest editable.
    EXPECT_EQ(staticFlags(kQuery1), "-1|0|0|0");
    // The counts run over the whole document, unlike the folder numbers, which start again at 1 in
    // the second node: three folders with two transactions each make 6 and 3.
    EXPECT_EQ(state.TransactionCount, 6);
    EXPECT_EQ(state.FolderCount, 3);
    EXPECT_FALSE(pass());
}

TEST_F(Naming, FolderWhoseTransactionsIdentifyDifferentCommandsHasNoCommand) {
    use("Modbus");
    // The query is Read Holding Registers (3), the answer Write Single Coil's (5); their bitwise
    // AND would name Read Coils (1), whose frames these are not.
    EXPECT_TRUE(pass(configDoc(node(folder(tx(1, modbusQuery(3)) + tx(2, modbusWriteAnswer(5)))))));
    EXPECT_EQ(name(kFolder1), T(1017) + " 1");
    // Without a command the objects fall back to their kinds: address and code are bytes 1 and 2,
    // start and quantity are words 1 and 2, and the single checksum has no number.
    EXPECT_EQ(objectNames(kQuery1),
              T(1184) + " 1|" + T(1184) + " 2|" + T(1185) + " 1|" + T(1185) + " 2|Checksum");
    // Four bars mean five objects with no name mark at all, so none of them was marked as named by
    // a command.
    EXPECT_EQ(objectAttr(kAnswer1, "UserName"), "||||");
    EXPECT_EQ(staticFlags(kAnswer1), "-1|0|0|0|0");
}

TEST_F(Naming, ObjectsNamedFromACommandOnlyAsFarAsTheyExist) {
    use("Modbus");
    // The document is only parsed here and not passed, so that the direct call below is the one
    // thing that names the objects.
    config = parse(configDoc(node(folder(tx(1, byteValue(1) + byteValue(1))))));
    // Read Coils' query has five objects; the transaction holds two.
    NamingPass(state).NameFrameObjectsFromCommand(1, at(kQuery1), *options);
    EXPECT_EQ(objectNames(kQuery1), "Slave address|Function code");
    EXPECT_EQ(objectAttr(kQuery1, "UserName"), "2|2");
}

TEST_F(Naming, UserNamedFolderKeepsItsNameAndShowsTheCommandBehindIt) {
    use("Modbus");
    const std::string pair = tx(1, modbusQuery(3)) + tx(2, modbusReadAnswer(3));
    // Each case runs three passes. "Pump" gets its suffix in the first, which reports a change,
    // and is stable in the second. "read holding registers" has its UserName cleared to "0" in the
    // first pass without a reported change, and the second pass then writes the command's own
    // spelling and reports it. The third pass has to be quiet in every case.
    struct Case {
        std::string name;
        bool firstChange;
        std::string afterFirst, userNameAfterFirst;
        bool secondChange;
        std::string afterSecond;
    } cases[] = {
        {"Pump", true, "Pump####(Read Holding Registers)", "1", false,
         "Pump####(Read Holding Registers)"},
        // The command's own name (any case) hands the name back to the system.
        {"read holding registers", false, "read holding registers", "0", true,
         "Read Holding Registers"},
        {"O'Neil \"q\"", true, "O'Neil \"q\"####(Read Holding Registers)", "1", false,
         "O'Neil \"q\"####(Read Holding Registers)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case, since the previous one already carries rewritten names
        // and marks.
        config = parse(configDoc(node(folder(pair, " UserName=\"1\""))));
        // Set through pugixml and not in the XML text, because the quotes in the third name would
        // end the attribute. The attribute must already exist, as set_value() on a missing one
        // does nothing.
        at(kFolder1).attribute("Name").set_value(c.name.c_str());
        EXPECT_EQ(pass(), c.firstChange);
        EXPECT_EQ(name(kFolder1), c.afterFirst);
        EXPECT_EQ(attrAt(*config, kFolder1, "UserName"), c.userNameAfterFirst);
        // The user's name covers the folder alone; the objects inside are still named from the
        // matched command.
        EXPECT_EQ(objectNames(kQuery1),
                  "Slave address|Function code|Starting address|Quantity of registers|CRC");
        EXPECT_EQ(pass(), c.secondChange);
        EXPECT_EQ(name(kFolder1), c.afterSecond);
        EXPECT_FALSE(pass());
    }
}

TEST_F(Naming, UserNamedFolderLosesTheCommandMarkWhenItNoLongerMatches) {
    use("Modbus");
    // One data object in each direction matches no Modbus command, while the marks pretend that an
    // earlier pass had found one: the command suffix on the folder and UserName "2" on the
    // answer's object.
    config = parse(configDoc(node(
        folder(tx(1, fo("Data")) + tx(2, fo("Data", "", " UserName=\"2\"")), " UserName=\"1\""))));
    // Everything from "####" on is the part added by a pass, so "Mine" is what has to remain of
    // the name.
    at(kFolder1).attribute("Name").set_value("Mine####(Read Coils)");
    EXPECT_TRUE(pass());
    EXPECT_EQ(name(kFolder1), "Mine");
    // Objects a command had named become the user's own.
    EXPECT_EQ(objectAttr(kAnswer1, "UserName"), "1");
    EXPECT_FALSE(pass());
}

TEST_F(Naming, MailboxesBeyondThePreloadedAreNumberedInDocumentOrderUnlessTheUserNamedThem) {
    use("Modbus");
    // The first two mailboxes count as preloaded and keep their names, whatever the pass does with
    // the others.
    state.PreloadedCount = 2;
    const std::string mailboxes =
        "<Mailbox Type=\"Mailbox\" Name=\"Pre A\" MailBoxIndex=\"1\"/>"
        "<Mailbox Type=\"Mailbox\" Name=\"Pre B\" MailBoxIndex=\"2\"/>"
        "<Mailbox Type=\"Mailbox\" Name=\"x\" MailBoxIndex=\"3\" UserName=\"1\"/>"
        "<Mailbox Type=\"Mailbox\" Name=\"y\" MailBoxIndex=\"5\"/>"
        "<Mailbox Type=\"Mailbox\" Name=\"z\" MailBoxIndex=\"4\"/>";
    pass(configDoc("", mailboxes));
    EXPECT_EQ(name("//Mailbox[1]"), "Pre A");
    EXPECT_EQ(name("//Mailbox[2]"), "Pre B");
    EXPECT_EQ(name("//Mailbox[3]"), "x") << "named in the message editor";
    // The number is the position behind the preloaded ones, and a mailbox named by the user still
    // uses one up: the third is number 1 although it does not show it, so the fourth gets 2. Its
    // MailBoxIndex of 5 plays no part, as counting from that would give 3.
    EXPECT_EQ(name("//Mailbox[4]"), T(1134) + " 2");
    EXPECT_EQ(name("//Mailbox[5]"), T(1134) + " 3");
}

TEST_F(Naming, NodesTakeTheStandardNameUnlessTheUserNamedThem) {
    use("Modbus");
    // Node names are rewritten here and yet the pass returns false, so setting the standard name
    // of a node is not reported as a change. A UserName of "0" counts as not named by the user,
    // the same as a missing one.
    EXPECT_FALSE(pass(configDoc(node("", " Name=\"Anything\"") + node("", " UserName=\"1\"") +
                                node("", " UserName=\"0\""))));
    EXPECT_EQ(name("//Node[1]"), T(1117));
    EXPECT_EQ(name("//Node[2]"), "Node");
    EXPECT_EQ(name("//Node[3]"), T(1117));
    EXPECT_EQ(state.NodeCount, 3);
}

// --- broadcaster and error handler

TEST_F(Naming, BroadcasterTransactionsAreNumberedOrKeepTheUsersName) {
    use("Modbus");
    // The second transaction is the user's and starts with the suffix of an earlier match, which
    // has to be cut off because its frame fits no command.
    const std::string broadcaster = "<Broadcaster Type=\"Broadcaster\" Name=\"T1133\">" +
                                    tx(1, fo("Data")) + tx(1, fo("Data"), " UserName=\"1\"") +
                                    tx(1, fo("Data")) + "</Broadcaster>";
    config = parse(configDoc(broadcaster));
    at("//Broadcaster/Transaction[2]").attribute("Name").set_value("Mine####(Read Coils)");
    EXPECT_TRUE(pass());
    EXPECT_EQ(name("//Broadcaster/Transaction[1]"), T(1016) + " 1");
    EXPECT_EQ(name("//Broadcaster/Transaction[2]"), "Mine");
    // A transaction named by the user takes no number here, unlike a mailbox, so the third one is
    // 2. It is still included in TransactionCount.
    EXPECT_EQ(name("//Broadcaster/Transaction[3]"), T(1016) + " 2");
    EXPECT_EQ(state.TransactionCount, 3);
    EXPECT_FALSE(pass());
}

TEST_F(Naming, ErrorHandlerMatchesWithoutTheIdentifierAndFollowsNoNodesAddress) {
    use("Modbus");
    // 99 is no command's identifier; the error handler compares the frame alone.
    const std::string exception = byteValue(1) + byteValue(99) + byteValue(4) + checksum(1);
    // The handler has an address property of its own with the value 1. The two nodes in the
    // document have the addresses 9 and 4, so a handler that followed either of them would show a
    // different value below.
    const std::string handler = "<ErrorHandler Type=\"ErrorHandler\" Name=\"T1158\">" +
                                prop("[SlaveAddress]", "1") + tx(2, exception) + tx(2, fo("Data")) +
                                "</ErrorHandler>";
    EXPECT_TRUE(pass(configDoc(handler + node("", "", 9) + node("", "", 4))));
    EXPECT_EQ(name("//ErrorHandler/Transaction[1]"), "Exception Response");
    EXPECT_EQ(objectNames("//ErrorHandler/Transaction[1]"),
              "Slave address|Function code|Exception code|CRC");
    // The matched transaction before it used up no number, so the second transaction in the
    // handler is number 1.
    EXPECT_EQ(name("//ErrorHandler/Transaction[2]"), T(1016) + " 1");
    EXPECT_EQ(attrAt(*config, "//ErrorHandler/Property[@Name='[SlaveAddress]']", "Value"), "1");
    EXPECT_FALSE(pass());

    // The same frame under a node compares the identifier and matches nothing.
    pass(configDoc(node(folder(tx(2, exception)))));
    EXPECT_EQ(name(kFolder1), T(1017) + " 1");

    // Without a property of the handler's own, its first transaction's is no stand-in for it.
    pass(configDoc("<ErrorHandler Type=\"ErrorHandler\" Name=\"T1158\">" +
                   tx(2, prop("[SlaveAddress]", "1") + exception) + "</ErrorHandler>" +
                   node("", "", 9)));
    EXPECT_EQ(
        attrAt(*config, "//ErrorHandler/Transaction/Property[@Name='[SlaveAddress]']", "Value"),
        "1");
}

TEST_F(Naming, ErrorHandlerTransactionsAreNamedAfterErrorHandlerCommandsOnly) {
    use("Modbus");
    // Read Input Registers edited in the command list so that its response, without the register
    // values, has the exception response's frame; it comes first in the list.
    kiv::CModbusCommands& commands = *state.Commands;
    // The list is addressed by position and not by command number, so the position is looked up
    // once and used in the calls below.
    const int32_t edited = commands.IndexFromCommandNumber(4);
    auto response = std::make_shared<kiv::CModbusTransaction>();
    for (const kiv::TransactionEntry& e : commands.Response(edited)->entries()) {
        // rfind() with position 0 is a test for the start of the text, so the entry is left out
        // whatever follows these words in its name.
        if (e.Name.rfind("Register values", 0) != 0) {
            response->Add(e.Name, e.ID, e.IsStatic, e.Link, e.Value, e.Master, e.EditMode);
        }
    }
    // The flag goes up before the replacement, because the command being replaced is one of the
    // shipped standard ones.
    commands.EditStandard = true;
    commands.ReplaceCustomCommand(edited, commands.Name(edited), 4, 0, commands.Query(edited),
                                  response, commands.InstanceUsed(edited));
    const std::string exception = byteValue(1) + byteValue(131) + byteValue(0) + checksum(1);
    pass(configDoc("<ErrorHandler Type=\"ErrorHandler\" Name=\"T1158\">" + tx(2, exception) +
                   "</ErrorHandler>" + node("")));
    // Two commands now fit the frame, and a search that took the first fit in the whole list would
    // name the transaction after the edited read command.
    EXPECT_EQ(name("//ErrorHandler/Transaction"), "Exception Response");
    EXPECT_EQ(objectNames("//ErrorHandler/Transaction"),
              "Slave address|Function code|Exception code|CRC");
}

TEST_F(Naming, ChecksumTypeMinusOneMeansTheDefinitionsDefault) {
    use("Modbus");
    // A user command whose checksum takes the kind's default type (2 in these options).
    auto query = std::make_shared<kiv::CModbusTransaction>();
    // The arguments stand in the order name, ID, static flag, link, value, master and edit mode,
    // as in the copy loop of the test before. Code is static with the value 77, which is what
    // identifies the command, and the value -1 of Sum is the case under test.
    query->Add("Address", 16, false, "", -1, 0, false);
    query->Add("Code", 16, true, "", 77, 0, false);
    query->Add("Sum", 3, true, "", -1, 0, false);
    state.Commands->AddCustomCommand("Custom", 77, 0, query, query, 1);
    // Must happen before IdentifyCommand() is called, which gets these options and takes the
    // default type from them.
    options->select_node("//Checksum/Property[@Name='[ChecksumType]']/Default")
        .node()
        .text()
        .set("2");
    // The new command is appended and positions start at 1, so its position equals the count. A
    // result of 0 stands for no command.
    const int32_t custom = state.Commands->Count();
    // With the default set to 2, the -1 in the definition is read as 2: a frame with type 2
    // matches and one with type 1 does not, although address and code are the same in both.
    for (const auto& [type, expected] : {std::pair{2, custom}, std::pair{1, 0}}) {
        config =
            parse(configDoc(node(folder(tx(1, byteValue(1) + byteValue(77) + checksum(type))))));
        EXPECT_EQ(kiv::IdentifyCommand(state.Commands.get(), at(kQuery1), *options, false),
                  expected)
            << "checksum type " << type;
    }
}

// --- Generic: no commands, no identifier position

TEST_F(Naming, WithoutCommandsEveryObjectIsTheUsersOrNumbered) {
    use("Generic");
    // The rest of the test relies on an empty list, since with a fitting command the objects would
    // be named from it.
    ASSERT_EQ(state.Commands->Count(), 0);
    // The first byte is marked "2", as if a command had named it. With no command left to own the
    // name, the mark has to turn into "1", the user's.
    EXPECT_TRUE(pass(configDoc(node(folder(tx(1, fo("Byte", "", " UserName=\"2\" Name=\"Kept\"") +
                                                     fo("Byte") + fo("Byte") + fo("Word")) +
                                           tx(2, fo("Byte")))))));
    // The kind name first stands in the Name attribute written by fo(); the user's object keeps
    // its.
    EXPECT_EQ(objectAttr(kQuery1, "UserName"), "1|||");
    // The user's byte is left out of the numbering, so the other two bytes are 1 and 2, and the
    // only word has no number.
    EXPECT_EQ(objectNames(kQuery1), "Byte|" + T(1184) + " 1|" + T(1184) + " 2|" + T(1185));
    EXPECT_EQ(objectNames(kAnswer1), T(1184));
    EXPECT_EQ(name(kFolder1), T(1017) + " 1");
}

TEST_F(Naming, CommandListWithoutIdentifierPositionComparesFramesAlone) {
    use("Generic");
    // A position of -1 means that the list defines no place for the identifier. The command number
    // 5 used below therefore appears nowhere in the frames, and matching has to work without it.
    ASSERT_EQ(state.Commands->CommandIDRef(), -1);
    auto frame = std::make_shared<kiv::CModbusTransaction>();
    frame->Add("Payload", 32, false, "", -1, 0, false);
    state.Commands->AddCustomCommand("Echo", 5, 0, frame, frame, 1);
    EXPECT_TRUE(pass(configDoc(node(folder(tx(1, fo("Data")) + tx(2, fo("Data")))))));
    EXPECT_EQ(name(kFolder1), "Echo");
    EXPECT_EQ(objectNames(kQuery1), "Payload");
    EXPECT_EQ(objectNames(kAnswer1), "Payload");
}

// --- Ascii: transactions directly under the node

TEST_F(Naming, SchemeThreeNumbersByDirectionAndMatchedTakeTheCommandsName) {
    use("Ascii");
    // Guards for the shipped file: the expected names below are built from this scheme and these
    // two direction names.
    ASSERT_EQ(state.MessageScheme, 3);
    ASSERT_EQ(state.Commands->InName, "Receive");
    ASSERT_EQ(state.Commands->OutName, "Send");
    const std::string sendLine = byteValue(1) + byteValue(83) + fo("VariableDataObject");
    // The directions come mixed, as 2, 1, 2, 1, 1, to show that each has its own counter: the type
    // 2 transactions become Receive 1 and 2, the type 1 ones Send 1 and 2. The fourth matches a
    // command and takes no number, so Send 2 is the fifth.
    std::string doc = configDoc(node(tx(2, fo("Data")) + tx(1, fo("Data")) + tx(2, fo("Data")) +
                                     tx(1, sendLine, " UserName=\"1\"") + tx(1, fo("Data"))));
    EXPECT_TRUE(pass(doc));
    EXPECT_EQ(name("//Node/Transaction[1]"), "Receive 1");
    EXPECT_EQ(name("//Node/Transaction[2]"), "Send 1");
    EXPECT_EQ(name("//Node/Transaction[3]"), "Receive 2");
    // The command's name replaces the old one entirely, with no "####" part, even though the
    // transaction was marked as named by the user.
    EXPECT_EQ(name("//Node/Transaction[4]"), "Send Line");
    EXPECT_EQ(name("//Node/Transaction[5]"), "Send 2");
    EXPECT_EQ(objectNames("//Node/Transaction[4]"), "Station|Command letter|Text");
    EXPECT_EQ(state.TransactionCount, 5);
    EXPECT_EQ(state.FolderCount, 0);
    const std::string first = xmlText(*config);
    EXPECT_FALSE(pass()) << "a matched transaction keeps its command's name quietly";
    EXPECT_EQ(xmlText(*config), first);
}

TEST_F(Naming, SchemeThreeUserNamesGetTheDirectionNameBehindThem) {
    use("Ascii");
    pass(configDoc(
        node(tx(2, fo("Data"), " UserName=\"1\"") + tx(1, fo("Data"), " UserName=\"1\""))));
    EXPECT_EQ(name("//Node/Transaction[1]"), "Transaction####(Receive)");
    EXPECT_EQ(name("//Node/Transaction[2]"), "Transaction####(Send)");
    // The direction is not added a second time when the suffix is already there.
    EXPECT_FALSE(pass());
}

// --- directions other than query and response

TEST_F(Naming, OtherInstanceTypeMatchesNoCommandAndGetsNoDirectionName) {
    use("Modbus");
    // Both queries have the right frame for command 3, but their instance types 3 and 0 are
    // neither query nor answer. In the first folder this is enough to lose the command, although
    // the answer beside it fits on its own.
    pass(configDoc(node(folder(tx(3, modbusQuery(3)) + tx(2, modbusReadAnswer(3))) +
                        folder(tx(0, modbusQuery(3), " UserName=\"1\"")))));
    EXPECT_EQ(kiv::IdentifyCommand(state.Commands.get(), at(kQuery1), *options, false), 0);
    EXPECT_EQ(name(kFolder1), T(1017) + " 1");
    EXPECT_EQ(name(kQuery1), "Transaction");
    EXPECT_EQ(name(kAnswer1), "Response");
    // Marked as named by the user, and still no direction is appended, because type 0 has none.
    EXPECT_EQ(name("//Node/Transactions[2]/Transaction"), "Transaction");
    EXPECT_FALSE(pass());
}

// --- partner values: names reach no query text

TEST_F(Naming, PartnerValuesFollowNamesWithQuotesAndApostrophes) {
    use("Modbus");
    // The apostrophe, the double quotes and the bracket would each break an XPath expression put
    // together from the name, so the partner has to be found by comparing attribute values.
    const std::string odd = "It's \"odd\"]";
    config = parse(configDoc(
        node(folder(tx(1, fo("Byte", prop("[Value]", "42") + prop("[Extra]", "5"))) +
                    tx(2, fo("Byte", prop("[Value]", "1") + prop("[Extra]", "6")) +
                              fo("Byte", prop("[Value]", "3") + prop("[Extra]", "4")))))));
    // The same name goes to the query's object and to the second object of the answer, so the
    // partner is at a different position and a match by position would hit the wrong one.
    at(kQuery1 + "/FrameObject").attribute("Name").set_value(odd.c_str());
    at(kAnswer1 + "/FrameObject[2]").attribute("Name").set_value(odd.c_str());
    kiv::CopyPartnerValues(at(kQuery1), at(kQuery1 + "/FrameObject"));
    EXPECT_EQ(attrAt(*config, kAnswer1 + "/FrameObject[2]/Property[1]", "Value"), "42");
    EXPECT_EQ(attrAt(*config, kAnswer1 + "/FrameObject[2]/Property[2]", "Value"), "5");
    // The first object of the answer has another name and keeps its own value.
    EXPECT_EQ(attrAt(*config, kAnswer1 + "/FrameObject[1]/Property[1]", "Value"), "1");
    // The first transaction's partner is the next one; outside a folder there is none.
    kiv::CopyPartnerValues(at("//Node"), at(kQuery1 + "/FrameObject"));
}

// --- bad input

TEST_F(Naming, ValueThatIsNoNumberRaisesATypeMismatchNamingIt) {
    use("Modbus");
    // Each document puts the bad text in a different place where the pass reads a number: the
    // instance type, a frame object's value, the name mark of a node and the index of a mailbox.
    // The second has the five objects of a read query, so the bad value sits where the function
    // code belongs.
    struct Case {
        std::string doc, mentions;
    } cases[] = {
        {configDoc(node(folder("<Transaction Type=\"Transaction\" Name=\"Bad\">" +
                               prop("[InstanceType]", "one") + "</Transaction>"))),
         "one"},
        {configDoc(node(folder(tx(1, byteValue(1) + fo("Byte", prop("[Value]", "x3")) +
                                         wordValue(0) + wordValue(1) + checksum(1))))),
         "x3"},
        {configDoc(node("", " UserName=\"yes\"")), "yes"},
        {configDoc("", "<Mailbox Type=\"Mailbox\" MailBoxIndex=\"first\"/>"), "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        config = parse(c.doc);
        try {
            pass();
            // Reached only when the pass returns without throwing. It records the failure and lets
            // the remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::rterr::TypeMismatch);
            // The bad text is searched for together with its quotes, so a message that merely
            // contains the same letters in another word does not pass.
            EXPECT_NE(e.description().find("\"" + c.mentions + "\""), std::string::npos)
                << e.description();
        }
    }
}

TEST_F(Naming, MissingAttributesAndUnknownTypesAreNoCrash) {
    use("Modbus");
    // The documents leave out names and values and mix tags and types, such as a Thing of type
    // Broadcaster or a Mystery of type Transaction, since elements are told apart by their Type
    // attribute.
    const std::string docs[] = {
        "<Config/>",
        "<Config><Device Type=\"Sub-network\"><Node Type=\"Node\"><Transactions "
        "Type=\"Transactions\">"
        "<Transaction Type=\"Transaction\"><FrameObject/><FrameObject Type=\"Gadget\"/>"
        "<Property/></Transaction><Transaction/><Mystery Type=\"Transaction\"/>"
        "</Transactions></Node><Node Type=\"Node\"/></Device></Config>",
        "<Config><Thing Type=\"Broadcaster\"><Transaction Type=\"Transaction\"><FrameObject "
        "Type=\"Checksum\"/></Transaction></Thing><X Type=\"ErrorHandler\"/>"
        "<Y Type=\"Mailbox\"/></Config>",
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        config = parse(doc);
        EXPECT_NO_THROW(pass());
        // The second run meets the names and marks that the first one wrote.
        EXPECT_NO_THROW(pass());
    }
    // Without a command list nothing is identified.
    state.Commands.reset();
    // This pair would match command 3 if the list were still there, so the numbered folder name
    // shows that nothing was looked up.
    config = parse(configDoc(node(folder(tx(1, modbusQuery(3)) + tx(2, modbusReadAnswer(3))))));
    EXPECT_NO_THROW(pass());
    EXPECT_EQ(name(kFolder1), T(1017) + " 1");
    // An empty document and an empty options document.
    pugi::xml_document empty;
    EXPECT_FALSE(NamingPass(state).ApplyNamingPass(empty, empty));
    // Without any definitions the pass still has to get through a real configuration; whether it
    // reports a change is left open.
    EXPECT_NO_THROW(NamingPass(state).ApplyNamingPass(*config, empty));
}

} // namespace
} // namespace kivdoc
