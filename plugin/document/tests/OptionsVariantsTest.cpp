// Options documents of product files changed where the shipped ones show nothing: adding modes,
// start options and product data, node limits, the build's errors and bad input.
#include "DocumentTestSupport.h"

#include <functional>

#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/TextUtil.h"

namespace kivdoc {
namespace {

// Each test edits a copy of the shipped product files, builds an options document from it and
// compares both the document and the values left in the plug-in state. The fixture ties the two
// together: it points the state's plug-in folder at the copy, and base names the protocol file
// without extension. An edit must come before the build that should see it, and later builds in
// the same test still see earlier edits. Tests that damage files take a fresh copy for each case.
// Error tests also look at the state afterwards, because a failed build must leave it as it was.
const std::string kModbus = "RS232/Modbus.opt";

// Collects the action numbers of the folder's direct Menu children in document order. A folder
// that is not found is a null node with no children, so it gives an empty list just like a folder
// without menus. Where the difference matters, the caller has to test for the folder itself.
std::vector<int> menuActions(const pugi::xml_document& doc, const std::string& type) {
    std::vector<int> out;
    const pugi::xml_node folder = kiv::FindOptionFolder(type, doc);
    for (pugi::xml_node m : folder.children("Menu")) {
        out.push_back(m.child("ActionIndex").text().as_int());
    }
    return out;
}

// Works like menuActions, but on the names of the direct Property children. The order is kept
// because the tests compare the position of a definition as well as its presence.
std::vector<std::string> definitionNames(const pugi::xml_document& doc, const std::string& type) {
    std::vector<std::string> out;
    for (pugi::xml_node d : kiv::FindOptionFolder(type, doc).children("Property")) {
        out.push_back(d.attribute("Name").value());
    }
    return out;
}

// A space follows each number, so different lists stay different: {1, 23} gives "1 23 " and {12,
// 3} gives "12 3 ". An empty list gives an empty string.
std::string joined(const std::vector<int>& v) {
    std::string s;
    for (int i : v) {
        s += std::to_string(i) + " ";
    }
    return s;
}

// Builds from a changed copy of the product files, with the shipped RS232 Modbus protocol.
class ChangedProducts : public EngineFixture {
protected:
    // The base has no extension, since the build names both the .opt and the .cmd file from it. A
    // test that moves to another copy must set PluginFolder and base together, or the settings and
    // the protocol would come from different folders.
    ChangedProducts() {
        state.PluginFolder = products.folder();
        base = (products.folder() / "RS232" / "Modbus").string();
    }
    // The protocol index is fixed at 1, to go with the Modbus base. A test of another protocol
    // calls BuildOptionsDocument itself with its own base and index.
    std::shared_ptr<pugi::xml_document> build(int32_t interfaceIndex = 1) {
        return kiv::BuildOptionsDocument(state, base, 1, interfaceIndex);
    }
    // The error a build raises; fails the test when it raises none or another kind.
    qel::AutomationError buildError(int32_t interfaceIndex = 1) {
        try {
            build(interfaceIndex);
        } catch (const qel::AutomationError& e) {
            // Number and source are checked here once, so the callers only compare descriptions.
            EXPECT_EQ(e.number(), qel::kErrAbort);
            EXPECT_EQ(e.source(), "Opt2XML");
            return e;
        }
        // ADD_FAILURE marks the test as failed but goes on, so an error object must still be
        // returned. Its empty description then fails the caller's comparison too.
        ADD_FAILURE() << "the build raised no error";
        return qel::AutomationError(0, "", "");
    }
    // googletest creates a new fixture object for each test, so edits made here do not reach
    // another test.
    ProductCopy products;
    std::string base;
};

// --- menus by adding mode and message scheme

TEST_F(ChangedProducts, MenusFollowAddingModeAndMessageScheme) {
    // These ten actions appear in the Transaction menu for each mode and scheme tested; only what
    // follows them differs.
    const std::vector<int> kindAdds = {8, 45, 9, 11, 12, 13, 32, 33, 34, 35};
    // Puts 14 first, then the ten shared actions, then the part that depends on the case. For
    // example, transaction({24, -17, 61}) expects 14, 8, 45, 9, 11, 12, 13, 32, 33, 34, 35, 24,
    // -17, 61.
    auto transaction = [&](std::vector<int> after) {
        std::vector<int> all = {14};
        all.insert(all.end(), kindAdds.begin(), kindAdds.end());
        all.insert(all.end(), after.begin(), after.end());
        return all;
    };
    const std::vector<int> nodeTail = {22, -14, -16, -15, -17, -20, 27, 29, 61};
    // Puts 18 before the given actions and the shared tail after them, so node({17}) expects 18,
    // 17, 22, -14 and so on up to 61. The argument is taken by value because it is extended in
    // place.
    auto node = [&](std::vector<int> head) {
        head.insert(head.begin(), 18);
        head.insert(head.end(), nodeTail.begin(), nodeTail.end());
        return head;
    };
    // In the cases, mode 1 offers both ways of adding, mode 2 drops 17 and 24, and mode 3 drops 4,
    // 15, 23, 49 and 50. Scheme 3 puts 47 and 48 in place of 15, and moves -16 and -15 into the
    // Transaction menu. The members node and transaction hide the lambdas only inside the struct;
    // the initializers below still call the lambdas.
    struct Case {
        std::string mode, scheme;
        std::vector<int> node, broadcaster, transactions, transaction;
    } cases[] = {
        {"1",
         "2",
         node({15, 17}),
         {4, 17, -17},
         {23, 24, -16, -15, -17, -20, 61},
         transaction({24, 49, 50, -17, 61})},
        {"2",
         "2",
         node({15}),
         {4, -17},
         {23, -16, -15, -17, -20, 61},
         transaction({49, 50, -17, 61})},
        {"3", "2", node({17}), {17, -17}, {24, -16, -15, -17, -20, 61}, transaction({24, -17, 61})},
        {"1",
         "3",
         node({47, 48, 17}),
         {4, 17, -17},
         {},
         transaction({24, 49, 50, -16, -15, -17, 61})},
        {"3", "3", node({17}), {17, -17}, {}, transaction({24, -16, -15, -17, 61})},
        {"2",
         "1",
         node({15}),
         {4, -17},
         {23, -16, -15, -17, -20, 61},
         transaction({49, 50, -17, 61})},
    };
    // The cases share one copy, so each must set both keys; a key left out would keep the value of
    // the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE("adding mode " + c.mode + ", scheme " + c.scheme);
        products.setKey(kModbus, "[CommandAddingMode]", "DefaultValue", c.mode);
        products.setKey(kModbus, "[MessageScheme]", "DefaultValue", c.scheme);
        const auto doc = build();
        EXPECT_EQ(joined(menuActions(*doc, "Node")), joined(c.node));
        EXPECT_EQ(joined(menuActions(*doc, "Broadcaster")), joined(c.broadcaster));
        EXPECT_EQ(joined(menuActions(*doc, "Transactions")), joined(c.transactions));
        EXPECT_EQ(joined(menuActions(*doc, "Transaction")), joined(c.transaction));
        EXPECT_EQ(static_cast<bool>(kiv::FindOptionFolder("ErrorHandler", *doc)), c.scheme == "2");
        // The empty Transactions list expected for scheme 3 would also match a folder without
        // menus. This line makes sure that the folder itself is absent.
        EXPECT_EQ(static_cast<bool>(kiv::FindOptionFolder("Transactions", *doc)), c.scheme != "3");
    }
}

// --- start options and product data

TEST_F(ChangedProducts, StartOptionsAndProductData) {
    // The first three members are inputs, the last two are the expected switches. The words match
    // in any letter case and anywhere in the options, but only as whole arguments:
    // "/data/mbxedit.cfg cmdeditor" contains both words and turns on neither.
    struct Case {
        std::string startOptions;
        bool mailboxesVisible, noWizard;
        bool mbxEdit, cmdEdit;
    } cases[] = {
        {"", true, false, false, false},
        {"mbxedit", true, false, true, false},
        {"dev MBXEDIT", true, false, true, false},
        {"/data/mbxedit.cfg cmdeditor", true, false, false, false}, // whole arguments only
        {"CmdEdit", true, false, false, true},
        {"mbxedit cmdedit", false, true, true, true},
        {"", false, false, false, false},
        {"", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start options \"" + c.startOptions + "\"");
        state.StartOptions = c.startOptions;
        state.MailboxesVisible = c.mailboxesVisible;
        state.NoWizard = c.noWizard;
        const auto doc = build();
        const pugi::xml_node root = doc->document_element();
        // Both outputs are the reverse of what their state value says: NoWizard true gives
        // WizardOn "False", and MailboxesVisible true gives Invisible "False".
        EXPECT_EQ(std::string(root.child("WizardOn").text().get()), c.noWizard ? "False" : "True");
        EXPECT_EQ(
            std::string(kiv::FindOptionFolder("Mailbox", *doc).attribute("Invisible").value()),
            c.mailboxesVisible ? "False" : "True");

        // The lists are put together in document order. With mbxedit, [Savembx] must stand between
        // [IOSizes] and [InIOSize], and action 59 must lead the menu: 59, 20, -14, 62. Without it,
        // the same comparison proves that both are absent.
        std::vector<std::string> fieldbus = {"[Assigned]", "[FieldbusType]", "[FieldbusAddress]",
                                             "[IOSizes]"};
        std::vector<int> menus = {20, -14, 62};
        if (c.mbxEdit) {
            fieldbus.push_back("[Savembx]");
            menus.insert(menus.begin(), 59);
        }
        fieldbus.push_back("[InIOSize]");
        fieldbus.push_back("[OutIOSize]");
        EXPECT_EQ(definitionNames(*doc, "Fieldbus"), fieldbus);
        EXPECT_EQ(joined(menuActions(*doc, "Fieldbus")), joined(menus));
        if (c.mbxEdit) {
            const pugi::xml_node saveMbx = kiv::FindOptionDefinition("[Savembx]", *doc);
            // Comparing the whole element as text also fixes the order of its children and shows
            // that there are no others.
            EXPECT_EQ(xmlText(saveMbx), "<Property Type=\"Property\" Name=\"[Savembx]\">\n"
                                        "  <DisplayName>Save mbx file</DisplayName>\n"
                                        "  <Type>Custom</Type>\n"
                                        "  <Offset>-1</Offset>\n"
                                        "  <Default>31</Default>\n"
                                        "</Property>\n");
            const pugi::xml_node edit =
                qel::FindMenuByAction(kiv::FindOptionFolder("Fieldbus", *doc), 59);
            EXPECT_EQ(std::string(edit.attribute("Name").value()), "Edit Custom Messages");
            EXPECT_EQ(edit.child("IconIndex").text().as_int(), 0);
        }
        ASSERT_NE(state.Commands, nullptr);
        EXPECT_EQ(state.Commands->EditStandard, c.cmdEdit);
    }
}

// --- node limits and broadcasting

TEST_F(ChangedProducts, NodeLimitsAndBroadcasting) {
    // The strings go into the protocol file, cap goes into the state, and the rest is expected. A
    // limit is rounded first, with halves going to the even neighbour: 0.5 gives 0, 1.5 gives 2,
    // 2.5 gives 2 and 3.5 gives 4. The highest count is then held to the cap, so 8 with a cap of 4
    // gives 4, while 31 with a cap of 40 stays 31. Only the value 1 turns broadcasting on.
    struct Case {
        std::string low, high, def, broadcasting;
        int32_t cap;
        int32_t maxNodes, minNodes, defaultNodes;
        bool broadcaster;
    } cases[] = {
        {"1", "8", "1", "1", 4, 4, 1, 1, true},        // capped by the product data
        {"1", "2", "1", "1", 4, 2, 1, 1, true},        // below the cap
        {"1", "31", "3", "1", 40, 31, 1, 3, true},     // a higher cap
        {"0.5", "2.5", "2.5", "0", 4, 2, 0, 2, false}, // halves to the even neighbour
        {"1.5", "3.5", "3.5", "2", 4, 4, 2, 4, false}, // [Broadcasting] 2 is no broadcasting
        {"1", "8", "1", "-1", 4, 4, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LowLimit " + c.low + " HighLimit " + c.high + " DefaultValue " + c.def +
                     " cap " + std::to_string(c.cap) + " broadcasting " + c.broadcasting);
        products.setKey(kModbus, "[NumberOfNodes]", "LowLimit", c.low);
        products.setKey(kModbus, "[NumberOfNodes]", "HighLimit", c.high);
        products.setKey(kModbus, "[NumberOfNodes]", "DefaultValue", c.def);
        products.setKey(kModbus, "[Broadcasting]", "DefaultValue", c.broadcasting);
        state.NodeLimit = c.cap;
        const auto doc = build();
        EXPECT_EQ(state.MaxNodes, c.maxNodes);
        EXPECT_EQ(state.MinNodes, c.minNodes);
        EXPECT_EQ(state.DefaultNodes, c.defaultNodes);
        EXPECT_EQ(state.Broadcasting, c.broadcaster);
        EXPECT_EQ(static_cast<bool>(kiv::FindOptionFolder("Broadcaster", *doc)), c.broadcaster);
        // Broadcasting shows in two places that must agree: the Broadcaster folder and action 30
        // in the Sub-network menu.
        EXPECT_EQ(static_cast<bool>(
                      qel::FindMenuByAction(kiv::FindOptionFolder("Sub-network", *doc), 30)),
                  c.broadcaster);
    }

    // Without the sub-sections every value is 0 and the adding mode 1.
    products.replaceLine(kModbus, "[NumberOfNodes]", "[NumberOfNodesX]");
    products.replaceLine(kModbus, "[CommandAddingMode]", "[CommandAddingModeX]");
    products.replaceLine(kModbus, "[MessageScheme]", "[MessageSchemeX]");
    products.replaceLine(kModbus, "[Broadcasting]", "[BroadcastingX]");
    // The last case left a highest count of 4 and lowest and default counts of 1, so the zeros
    // below must have been written by this build.
    const auto doc = build();
    EXPECT_EQ(state.MaxNodes, 0);
    EXPECT_EQ(state.MinNodes, 0);
    EXPECT_EQ(state.DefaultNodes, 0);
    EXPECT_EQ(state.MessageScheme, 0);
    EXPECT_FALSE(state.Broadcasting);
    // Actions 15 and 17 together are the sign of adding mode 1; modes 2 and 3 each offer just one
    // of them.
    EXPECT_TRUE(qel::FindMenuByAction(kiv::FindOptionFolder("Node", *doc), 15));
    EXPECT_TRUE(qel::FindMenuByAction(kiv::FindOptionFolder("Node", *doc), 17));
}

// --- the errors raised before anything is written, in the order they are checked

TEST_F(ChangedProducts, MessagesOfFilesAndSectionsNotFound) {
    // {F} stands for the plug-in folder, {B} for the protocol file base.
    struct Case {
        // The label goes into the trace, the function damages a fresh copy, and the description
        // must match in full once its placeholder is filled in.
        std::string what;
        std::function<void(ProductCopy&)> change;
        std::string description;
    } cases[] = {
        {"settings file", [](ProductCopy& p) { p.remove("radova.ini"); },
         "{F}/radova.ini file not found"},
        {"settings file before protocol file",
         [](ProductCopy& p) {
             // With both files gone, the error must name the settings file, which shows that it is
             // checked before the protocol file.
             p.remove("radova.ini");
             p.remove(kModbus);
         },
         "{F}/radova.ini file not found"},
        {"module section",
         [](ProductCopy& p) { p.replaceLine("radova.ini", "[ModuleConfig]", "[Module]"); },
         "Module section in {F}/radova.ini not found"},
        {"only the first missing section",
         [](ProductCopy& p) {
             // Three sections are missing at once, yet only the module section may be reported.
             // This fixes that it is checked before the other two, wherever they stand in the
             // file.
             p.replaceLine("radova.ini", "[SubDirectories]", "[Sub]");
             p.replaceLine("radova.ini", "[ModuleConfig]", "[Module]");
             p.replaceLine("radova.ini", "[ProtocolFiles]", "[Protocols]");
         },
         "Module section in {F}/radova.ini not found"},
        {"protocol files section",
         [](ProductCopy& p) { p.replaceLine("radova.ini", "[ProtocolFiles]", "[Protocols]"); },
         "Protocol files section in {F}/radova.ini not found"},
        {"paths section",
         [](ProductCopy& p) { p.replaceLine("radova.ini", "[SubDirectories]", "[Sub]"); },
         "Paths section in {F}/radova.ini not found"},
        {"protocol file", [](ProductCopy& p) { p.remove(kModbus); }, "{B}.opt file not found"},
        {"sub-network section",
         [](ProductCopy& p) { p.replaceLine(kModbus, "[SubNetworkConfig]", "[SubNetwork]"); },
         "SubNetwork section in {B}.opt file not found"},
        {"scan list section",
         [](ProductCopy& p) { p.replaceLine(kModbus, "[Scanlist]", "[Scan]"); },
         "Scanlist section in {B}.opt file not found"},
        {"slave address",
         [](ProductCopy& p) { p.replaceLine(kModbus, "[SlaveAddress]", "[Address of slave]"); },
         "Slave address in {B}.opt file not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes remove files and rename sections, so they would pile up in a shared copy and
        // an earlier fault would hide the later ones.
        ProductCopy fresh;
        state.PluginFolder = fresh.folder();
        base = (fresh.folder() / "RS232" / "Modbus").string();
        std::string description = c.description;
        // Only the first occurrence of each mark is replaced, which is enough because no
        // description above holds the same mark twice.
        for (const auto& [mark, with] :
             {std::pair<std::string, std::string>{"{F}", fresh.folder().string()}, {"{B}", base}}) {
            if (const auto at = description.find(mark); at != std::string::npos) {
                description.replace(at, mark.size(), with);
            }
        }
        c.change(fresh);
        // These markers are values that the shipped files do not give. If they are still there
        // after the error, the check failed before the build stored anything.
        state.MessageScheme = 77;
        state.Paths = {"old"};
        EXPECT_EQ(buildError().description(), description);
        EXPECT_EQ(state.MessageScheme, 77);
        EXPECT_EQ(state.Paths, std::vector<std::string>{"old"});
    }
}

// --- a build that fails while writing changes no value of the plug-in

TEST_F(ChangedProducts, FailedBuildKeepsEveryValueAndSaysWhere) {
    // First a good build of another protocol; its values must survive the failed one.
    const auto ascii =
        kiv::BuildOptionsDocument(state, (products.folder() / "RS232" / "Ascii").string(), 3, 1);
    // Keeps the pointer itself, so the comparison after the failure tells whether the same command
    // object is still in place, not merely an equal one.
    const auto commands = state.Commands;
    const auto paths = state.Paths;
    // The checks below mean something only if the Ascii values differ from those of Modbus: scheme
    // 3 against 2, and no ByteInterval kind. The test stops here if the good build did not leave
    // them.
    ASSERT_EQ(state.MessageScheme, 3);
    ASSERT_FALSE(state.Kinds().KindPresent(kiv::kind::ByteInterval));
    // Both protocols read these lists from the same settings file, so a wrongly stored list would
    // look just like the kept one. The marker makes such a write visible.
    state.Paths = {"old"};
    state.ProtocolFiles = {"old"};

    // A scheme that does not fit in 16 bits (the reader reads words that are no number as 0).
    products.setKey(kModbus, "[MessageScheme]", "DefaultValue", "70000");
    const std::string description = buildError().description();
    // The heading is message text 1056, then the .opt, settings and .cmd files on one line, then
    // the section being read in the protocol file and in the settings file. What follows is the
    // description of the underlying error.
    const std::string expectedHead =
        T(1056) + "\r\n" + base + ".opt " + products.folder().string() + "/radova.ini " + base +
        ".cmd\r\nOpt Section [MessageScheme]\r\nIni Section " + "[FBStatusItems] ";
    // Only the heading is compared in full. The wording after it is left open, and the next check
    // just requires that there is some.
    EXPECT_EQ(description.substr(0, expectedHead.size()), expectedHead);
    EXPECT_GT(description.size(), expectedHead.size()) << "the error's own description is missing";

    EXPECT_EQ(state.Commands, commands);
    EXPECT_EQ(state.Paths, std::vector<std::string>{"old"});
    EXPECT_EQ(state.ProtocolFiles, std::vector<std::string>{"old"});
    // The values of the Ascii build must all still be there: scheme 3, four nodes at most, no
    // broadcasting and no ByteInterval kind.
    EXPECT_EQ(state.MessageScheme, 3);
    EXPECT_EQ(state.MaxNodes, 4);
    EXPECT_FALSE(state.Broadcasting);
    EXPECT_FALSE(state.Kinds().KindPresent(kiv::kind::ByteInterval));

    // An interface outside the list fails the same way, naming the index.
    products.setKey(kModbus, "[MessageScheme]", "DefaultValue", "2");
    // The scheme is valid again, so the interface index is the only fault left. The settings file
    // lists three interfaces and indexes count from 1, which makes 4 the first one outside.
    const std::string outside = buildError(4).description();
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // description begins with the heading.
    EXPECT_EQ(outside.rfind(T(1056) + "\r\n", 0), 0u) << outside;
    EXPECT_NE(outside.find("interface 4 of 3"), std::string::npos) << outside;
    EXPECT_EQ(state.MessageScheme, 3);
}

// --- bad input: a clear error naming the file or the value, never a crash

TEST_F(ChangedProducts, BadProtocolFilesGiveClearErrors) {
    // The faults surface at different stages. "many" is read as a count of 0, so no sub-section is
    // looked at and the slave address is reported as not found. The node count of 1e30 is met
    // later, while values are being read, and so the error names the section.
    struct Case {
        std::string what;
        std::function<void(ProductCopy&)> change;
        std::vector<std::string> named; // parts the description holds
    } cases[] = {
        {"offset below -1",
         [](ProductCopy& p) { p.setKey(kModbus, "[UpdateMode]", "Offset", "-2"); },
         {"-2", "[UpdateMode]", "Modbus.opt"}},
        {"offset past the image in a sub-network definition",
         [](ProductCopy& p) { p.setKey(kModbus, "[Baudrate]", "Offset", "16368"); },
         {"16368", "[Baudrate]", "Modbus.opt"}},
        {"offset past the image in a frame-object template",
         [](ProductCopy& p) { p.setKey(kModbus, "[Address]", "Offset", "20000"); },
         {"20000", "[Address]", "Data", "Modbus.opt"}},
        {"offset beyond 32 bits",
         [](ProductCopy& p) { p.setKey(kModbus, "[Timeout]", "Offset", "99999999999"); },
         {"Offset", "Modbus.opt"}},
        {"instance limit beyond 32 bits",
         [](ProductCopy& p) { p.setKey(kModbus, "[DataObject]", "MaxCount", "1e12"); },
         {"MaxCount", "Modbus.opt"}},
        {"node count beyond 32 bits",
         [](ProductCopy& p) { p.setKey(kModbus, "[NumberOfNodes]", "HighLimit", "1e30"); },
         {"Opt Section [NumberOfNodes]"}},
        {"sub-section count that is no number",
         [](ProductCopy& p) { p.setKey(kModbus, "[Scanlist]", "NumberOfObjects", "many"); },
         {"Slave address in ", "Modbus.opt"}},
        {"empty protocol file",
         [](ProductCopy& p) { writeText(p.folder() / kModbus, ""); },
         {"Modbus.opt", "empty"}},
        {"empty settings file",
         [](ProductCopy& p) { writeText(p.folder() / "radova.ini", ""); },
         {"radova.ini", "empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductCopy fresh;
        state.PluginFolder = fresh.folder();
        base = (fresh.folder() / "RS232" / "Modbus").string();
        c.change(fresh);
        // Only an AutomationError is caught in buildError. An exception of another type escapes,
        // and googletest reports it as a failure of the test.
        const std::string description = buildError().description();
        for (const std::string& part : c.named) {
            EXPECT_NE(description.find(part), std::string::npos)
                << "\"" << part << "\" is not in: " << description;
        }
    }
}

// Checks that size alone is no reason to fail, first with long lists that are really in the file
// and then with a count that the file does not back up.
TEST_F(ChangedProducts, HugeListsAndCountsBuild) {
    // Long interface and protocol lists, a long value list, a sub-section count far beyond the
    // file: all bounded by the file, none a reason to fail.
    std::string subDirectories = "[SubDirectories]\r\nNumberOfObjects=3000";
    std::string protocols = "[ProtocolFiles]\r\nNumberOfObjects=3000";
    for (int i = 0; i < 3000; ++i) {
        subDirectories += "\r\n" + std::to_string(i) + "=RS232\\";
        protocols += "\r\n" + std::to_string(i) + "=Modbus";
    }
    // The shipped sections are renamed, not removed, so that the long ones appended below are the
    // only sections with these names.
    products.replaceLine("radova.ini", "[SubDirectories]", "[OldSubDirectories]");
    products.replaceLine("radova.ini", "[ProtocolFiles]", "[OldProtocolFiles]");
    products.append("radova.ini", subDirectories + "\r\n" + protocols);
    std::string list = "[Huge]\r\nDisplayName=Huge\r\nLowLimit=0\r\nDefaultValue=0\r\n"
                       "HighLimit=19999";
    for (int i = 0; i < 20000; ++i) {
        list += "\r\n" + std::to_string(i) + "=Entry " + std::to_string(i);
    }
    // The [Baudrate] line is replaced by the whole [Huge] section followed by [Baudrate] again.
    // The new section thus stands in front, and the keys of [Baudrate] still follow their own
    // heading.
    products.replaceLine(kModbus, "[Baudrate]", list + "\r\nOffset=72\r\n[Baudrate]");
    // The inserted section has to be covered by the sub-section count, or the build would stop
    // before the last one.
    products.setKey(kModbus, "[SubNetworkConfig]", "NumberOfObjects", "9");
    // Indexes count from 1, so 3000 picks the last entry of both lists.
    const auto doc = kiv::BuildOptionsDocument(state, base, 3000, 3000);
    EXPECT_EQ(state.Paths.size(), 3000u);
    EXPECT_EQ(state.ProtocolFiles.size(), 3000u);
    const pugi::xml_node huge = kiv::FindOptionDefinition("[Huge]", *doc);
    // The entries of a list are joined by the character 1, so entries 0 to 19999 must split into
    // 20000 parts.
    EXPECT_EQ(kiv::splitText(huge.child("List").text().get(), '\x01').size(), 20000u);

    // A count far past the sub-sections walks to the end of the file and stops.
    products.setKey(kModbus, "[Scanlist]", "NumberOfObjects", "2147483647");
    // Either outcome is accepted, a finished document or an error from Opt2XML. What counts is
    // that the walk ends and that no other kind of exception comes out.
    try {
        kiv::BuildOptionsDocument(state, base, 1, 1);
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.source(), "Opt2XML") << e.description();
    }
}

// --- product files are found whatever the letter case of their names

TEST_F(ChangedProducts, FilesFoundRegardlessOfLetterCase) {
    // The folder is renamed first because the renames of the files inside already use its new
    // name.
    fs::rename(products.folder() / "RS232", products.folder() / "rs232");
    fs::rename(products.folder() / "rs232" / "Modbus.opt",
               products.folder() / "rs232" / "MODBUS.OPT");
    fs::rename(products.folder() / "rs232" / "Modbus.cmd",
               products.folder() / "rs232" / "modbus.Cmd");
    fs::rename(products.folder() / "radova.ini", products.folder() / "Radova.INI");
    // A build without a protocol file gives the document that ProtocolFileBase needs to look up
    // the protocol's path.
    const auto skeleton = kiv::BuildOptionsDocument(state, "", 1, 1);
    const std::string modbus = kiv::ProtocolFileBase(state, 1, 1, *skeleton);
    // The base keeps the spelling of the product lists, "RS232" and "Modbus", not that of the
    // disk. The match regardless of letter case therefore has to happen when the files are opened.
    EXPECT_EQ(modbus, base);
    const auto doc = kiv::BuildOptionsDocument(state, modbus, 1, 1);
    // Each renamed file is shown to have been read: scheme 2 comes from the .opt file, and the
    // standard commands checked below come from the .cmd file.
    EXPECT_EQ(state.MessageScheme, 2);
    ASSERT_NE(state.Commands, nullptr);
    EXPECT_GT(state.Commands->NumberOfStandardCommands, 0);
    EXPECT_FALSE(definitionNames(*doc, "Transaction").empty());
}

} // namespace
} // namespace kivdoc
