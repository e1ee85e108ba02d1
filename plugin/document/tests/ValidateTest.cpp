// Validate over a small Modbus configuration: the answer and the Hidden markers by selected
// element, online state, log mode, clipboard, preloaded mailboxes and start options.
#include "DocumentTestSupport.h"
#include "EngineDocuments.h"

#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/Validate.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/FrameObjIDs.h"

namespace kivdoc {
namespace {

// Link exports that open and close any port at once, so the online state can be switched.
kiv::GwycomTable quietLink() {
    kiv::GwycomTable t;
    // The port name is ignored and the result is the same for every call, so no real port is
    // touched.
    t.OpenComPort = [](const char*) -> uint8_t { return 1; };
    t.CloseComPort = []() -> bool { return true; };
    // Reports zero bytes and returns 0, so whoever asks gets a response that carries no data.
    t.CommandResponse = [](uint8_t* length, const uint8_t** data) -> int16_t {
        // Static, because the caller receives this address and may read through it after the
        // lambda has returned; a local byte would be gone by then.
        static const uint8_t none = 0;
        *length = 0;
        *data = &none;
        return 0;
    };
    return t;
}

// The text source given to the link: it makes a text out of the number itself, so the link needs
// no language file.
std::string noText(int32_t n) {
    return "<" + std::to_string(n) + ">";
}

// Marks the rules set: the element named `name` (menu caption or definition) in the options
// folder of `folder` ("GlobalMenu" for the global menu) is hidden or shown.
struct Mark {
    // Both strings must match the options document exactly. A misspelt name is reported by
    // expectMarks as not in the options, so it does not pass as "not hidden".
    std::string folder, name;
    bool hidden;
};

// The answer the error handler expects: 131 is 128 + 3, which in Modbus marks an exception to
// function 3, the function the query in modbusConfig uses.
std::string exceptionFrame() {
    return byteValue(1) + byteValue(131) + byteValue(4) + checksum(1);
}

// Indexes run on from firstIndex, and the key is built from the index: mailboxes(2) gives K-m1 and
// K-m2. All share the name "m", so only key and index tell them apart. A count of 0 gives an empty
// string.
std::string mailboxes(int count, int firstIndex = 1) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const std::string index = std::to_string(firstIndex + i);
        out += "<Mailbox Type=\"Mailbox\" Name=\"m\" MailBoxIndex=\"" + index + "\" NodeKey=\"K-m" +
               index + "\"/>";
    }
    return out;
}

// An error handler, one node with one pair (query keyed K-q, its first object K-fo, answer K-r).
std::string modbusConfig(const std::string& fieldbus, const std::string& extraNodes = "") {
    // Only the first object carries a key, K-fo; the other objects of the query cannot be selected
    // by a row.
    const std::string query = byteValue(1, " NodeKey=\"K-fo\"") + byteValue(3) + wordValue(0) +
                              wordValue(1) + checksum(1);
    // The result holds three transactions: one in the error handler, the query and the answer. The
    // limits in the table below (3, 4 and 5) are chosen against this number, so adding a
    // transaction here changes what those rows test.
    return configDoc("<ErrorHandler Type=\"ErrorHandler\" Name=\"T1158\" NodeKey=\"K-eh\">" +
                         tx(2, exceptionFrame(), " NodeKey=\"K-eht\"") + "</ErrorHandler>" +
                         node(folder(tx(1, query, " NodeKey=\"K-q\"") +
                                         tx(2, modbusReadAnswer(3), " NodeKey=\"K-r\""),
                                     " NodeKey=\"K-f\""),
                              " NodeKey=\"K-n\"") +
                         extraNodes,
                     fieldbus);
}

// Holds everything Validate works on. The tests change state, options or config directly, call
// validate with the key of the selected element, and then compare the reply and the Hidden markers
// left in the options. Nothing is reset between two calls of one test, which is what lets a second
// call show whether the first one settled.
class Validating : public ::testing::Test {
protected:
    Validating() : link(noText, quietLink()), state(language, kinds, link) {
        language.setAppID(qel::kPluginAppID);
        language.setPath(fixture("lang").string());
        // 0x409 is 1033, different from the 2057 that a later test puts into the options, so that
        // test can tell that the language was changed.
        language.setLCID(0x409);
        link.setCurrentPort("/dev/null");
        useShippedProtocol(state, "Modbus");
        // With a minimum of 1, the single node of modbusConfig is already at the lower limit; the
        // row "only node" rests on this. The table sets MaxNodes anew for each row but leaves
        // MinNodes as it is here.
        state.MaxNodes = 4;
        state.MinNodes = 1;
    }

    // The key is the NodeKey of the selected element. An empty key selects nothing and still
    // brings names and the global menu up to date.
    std::string validate(const std::string& key) {
        return kiv::Validate(state, options, config, key);
    }

    // The global menu sits directly below the options' root, while the other folders are looked up
    // by their type, hence the two ways. The result is an empty node when the name is not found.
    pugi::xml_node marked(const std::string& folderType, const std::string& name) const {
        const pugi::xml_node root = options->document_element();
        const pugi::xml_node f = folderType == "GlobalMenu"
                                     ? root.child("GlobalMenu")
                                     : kiv::OptionsFolder(*options, folderType);
        return qel::FindByAttribute("Name", name, f);
    }

    void expectMarks(const std::vector<Mark>& marks) const {
        for (const Mark& m : marks) {
            const pugi::xml_node e = marked(m.folder, m.name);
            // In a helper, ASSERT leaves only the helper: the remaining marks go unchecked, but
            // the calling test goes on with its next statement.
            ASSERT_TRUE(e) << m.folder << " " << m.name << " not in the options";
            EXPECT_EQ(qel::ChildBool("Hidden", e), m.hidden)
                << m.folder << " " << m.name
                << (m.hidden ? " should be hidden" : " should be shown");
        }
    }

    // The captions of these menu entries come from the kind table by way of a text number, so the
    // rows look them up here the same way and need no caption written out.
    std::string kindAddMenu(int32_t id) { return T(kinds.menu(id).transactionMenuText); }
    std::string kindInsertMenu(int32_t id) { return T(kinds.menu(id).kindMenuText); }

    // The order of the members matters: they are built from top to bottom, and state is
    // constructed with language, kinds and link, which have to stand before it.
    qel::Parlance language;
    kiv::FrameKindTable kinds;
    kiv::gwycfgDecl link;
    kiv::PluginState state;
    std::shared_ptr<pugi::xml_document> options;
    std::shared_ptr<pugi::xml_document> config;
};

// Each row describes a situation, the element selected in it, the reply of a first and of a second
// call, and some of the markers expected afterwards. The rows share one state and one link, so the
// loop sets every input again for each of them.
TEST_F(Validating, SelectedElementsMenusAndDefinitionsByState) {
    const std::string base = modbusConfig(mailboxes(2));
    const std::string full = modbusConfig(mailboxes(14));
    // The message gets index 1, the number of the record that the loop fills; its name is a
    // parameter so that rows can pair any name with either content.
    const auto oneMessage = [](const std::string& name) {
        return modbusConfig("<Mailbox Type=\"Mailbox\" Name=\"" + name + "\" MailBoxIndex=\"1\"/>");
    };
    struct Row {
        // A row names just what differs from these defaults: online, an empty clipboard, no
        // preloaded mailboxes, room for four nodes and a limit of 50, which the three transactions
        // of modbusConfig do not come near.
        std::string what{}, config{}, key{};
        int limit = 50;
        int32_t scheme = 0;
        bool offline = false;
        std::string clip{};
        int preloaded = 0;
        std::string start{};
        int16_t ioEdit = 0;
        int maxNodes = 4;
        bool broadcasting = true;
        bool firstEndsInitialisation = false; // record 1 is the message ending it

        // The replies of the first and the second identical call. The second is empty by default,
        // since the markers are then already as the rules want them.
        std::string answer{}, again{};
        std::vector<Mark> marks{};
    };
    const std::string checksumAdd = kindAddMenu(kiv::kind::Checksum);
    const std::string dataAdd = kindAddMenu(kiv::kind::Data);
    // How the numbers work: K-m2 is mailbox 2, so it counts as preloaded when preloaded is 3 and
    // as the user's own when it is 1. With three transactions in the configuration, a limit of 3
    // is reached, 4 leaves room for one more and 5 for a pair. One node with maxNodes 1 makes a
    // full sub-network.
    const std::vector<Row> rows = {
        {.what = "gateway online",
         .config = base,
         .key = "K-gwy",
         .answer = "Changed",
         .marks = {{"GWY", T(1182), true}, {"GWY", T(1181), false}}},
        {.what = "gateway offline",
         .config = base,
         .key = "K-gwy",
         .offline = true,
         .answer = "Changed",
         .marks = {{"GWY", T(1182), false}, {"GWY", T(1181), true}}},
        {.what = "preloaded mailbox",
         .config = base,
         .key = "K-m2",
         .preloaded = 3,
         .answer = "Changed",
         .marks = {{"Mailbox", T(1072), true},
                   {"Mailbox", T(1012), true},
                   {"Mailbox", T(1013), true},
                   {"Mailbox", T(1011), true},
                   {"Mailbox", T(1081), false},
                   {"Mailbox", T(1085), true}}},
        {.what = "preloaded mailbox with mbxedit",
         .config = base,
         .key = "K-m2",
         .preloaded = 3,
         .start = "dev MBXEDIT",
         .answer = "Changed",
         .marks = {{"Mailbox", T(1072), false},
                   {"Mailbox", T(1011), false},
                   {"Mailbox", T(1085), true}}},
        {.what = "user mailbox, mailbox in the clipboard",
         .config = base,
         .key = "K-m2",
         .clip = "Mailbox",
         .preloaded = 1,
         .answer = "",
         .marks = {{"Mailbox", T(1072), false},
                   {"Mailbox", T(1081), false},
                   {"Mailbox", T(1085), false}}},
        {.what = "user mailbox, node in the clipboard",
         .config = base,
         .key = "K-m2",
         .clip = "Node",
         .answer = "Changed",
         .marks = {{"Mailbox", T(1085), true}}},
        {.what = "fourteen mailboxes",
         .config = full,
         .key = "K-m2",
         .clip = "Mailbox",
         .answer = "Changed",
         .marks = {{"Mailbox", T(1081), true}, {"Mailbox", T(1085), true}}},
        {.what = "fieldbus, fourteen mailboxes, sizes editable",
         .config = full,
         .key = "K-fb",
         .clip = "Mailbox",
         .ioEdit = 1,
         .answer = "ChangedRebuildTB",
         .marks = {{"Fieldbus", T(1070), true},
                   {"Fieldbus", T(1014), true},
                   {"Fieldbus", "[IOSizes]", false},
                   {"Fieldbus", "[InIOSize]", false},
                   {"Fieldbus", "[OutIOSize]", false}}},
        {.what = "fieldbus, sizes not editable",
         .config = base,
         .key = "K-fb",
         .clip = "Mailbox",
         .answer = "RebuildTB",
         .marks = {{"Fieldbus", T(1070), false},
                   {"Fieldbus", T(1014), false},
                   {"Fieldbus", "[IOSizes]", true},
                   {"Fieldbus", "[InIOSize]", true},
                   {"Fieldbus", "[OutIOSize]", true}}},
        // Shown by the mailbox rule and hidden again by the end-of-initialisation rule, every
        // time: the message is known by what it is, whatever it is named.
        {.what = "fieldbus with the message that ends the initialisation",
         .config = oneMessage("T1269"),
         .key = "K-fb",
         .clip = "Mailbox",
         .preloaded = 1,
         .ioEdit = 1,
         .firstEndsInitialisation = true,
         .answer = "ChangedRebuildTB",
         .again = "Changed",
         .marks = {{"Fieldbus", T(1070), true}, {"Fieldbus", T(1014), true}}},
        {.what = "fieldbus with the message that ends the initialisation, named by the user",
         .config = oneMessage("Finish init"),
         .key = "K-fb",
         .clip = "Mailbox",
         .preloaded = 1,
         .ioEdit = 1,
         .firstEndsInitialisation = true,
         .answer = "ChangedRebuildTB",
         .again = "Changed",
         .marks = {{"Fieldbus", T(1070), true}, {"Fieldbus", T(1014), true}}},
        {.what = "fieldbus with a message only named as the one ending the initialisation",
         .config = oneMessage("T1269"),
         .key = "K-fb",
         .clip = "Mailbox",
         .preloaded = 1,
         .ioEdit = 1,
         .answer = "RebuildTB",
         .marks = {{"Fieldbus", T(1070), false}, {"Fieldbus", T(1014), false}}},
        {.what = "sub-network with room",
         .config = base,
         .key = "K-sub",
         .answer = "Changed",
         .marks = {{"Sub-network", T(1019), false},
                   {"Sub-network", T(1102), false},
                   {"Sub-network", T(1014), true},
                   {"Sub-network", T(1113), false}}},
        {.what = "sub-network full, no broadcasting",
         .config = base,
         .key = "K-sub",
         .clip = "Node",
         .maxNodes = 1,
         .broadcasting = false,
         .answer = "Changed",
         .marks = {{"Sub-network", T(1019), true},
                   {"Sub-network", T(1102), true},
                   {"Sub-network", T(1014), true},
                   {"Sub-network", T(1113), true}}},
        {.what = "sub-network, node in the clipboard",
         .config = base,
         .key = "K-sub",
         .clip = "Node",
         .answer = "",
         .marks = {{"Sub-network", T(1014), false}}},
        {.what = "only node",
         .config = base,
         .key = "K-n",
         .clip = "Transactions",
         .answer = "Changed",
         .marks = {{"Node", T(1012), true},
                   {"Node", T(1011), true},
                   {"Node", T(1020), false},
                   {"Node", T(1022), false},
                   {"Node", T(1014), false},
                   {"Node", T(1103), false},
                   {"Node", T(1086), false},
                   {"Node", T(1085), true},
                   {"Node", T(1211), false}}},
        {.what = "second node, limit reached",
         .config = modbusConfig("", node("")),
         .key = "K-n",
         .limit = 3,
         .clip = "Node",
         .answer = "Changed",
         .marks = {{"Node", T(1012), false},
                   {"Node", T(1011), false},
                   {"Node", T(1020), true},
                   {"Node", T(1022), true},
                   {"Node", T(1014), true},
                   {"Node", T(1085), false}}},
        // Three transactions: room for one more, not for the pair a folder or a command adds.
        {.what = "node, room for one transaction but not a pair",
         .config = base,
         .key = "K-n",
         .limit = 4,
         .scheme = 2,
         .answer = "Changed",
         .marks = {{"Node", T(1020), true}, {"Node", T(1022), true}}},
        {.what = "node, room for a pair",
         .config = base,
         .key = "K-n",
         .limit = 5,
         .scheme = 2,
         .answer = "Changed",
         .marks = {{"Node", T(1020), false}, {"Node", T(1022), false}}},
        {.what = "transactions folder, limit reached",
         .config = base,
         .key = "K-f",
         .limit = 3,
         .clip = "Transactions",
         .answer = "Changed",
         .marks = {{"Transactions", T(1087), true},
                   {"Transactions", T(1088), true},
                   {"Transactions", T(1085), true}}},
        {.what = "transactions folder with room",
         .config = base,
         .key = "K-f",
         .clip = "Transactions",
         .answer = "",
         .marks = {{"Transactions", T(1087), false}, {"Transactions", T(1085), false}}},
        // T1088 is shown by the limit rule and hidden by the folder rule on every call.
        {.what = "query in a folder",
         .config = base,
         .key = "K-q",
         .clip = "Transaction",
         .answer = "ChangedRebuildTB",
         .again = "Changed",
         .marks = {{"Transaction", "[InstanceType]", true},
                   {"Transaction", "[UpdateMode]", false},
                   {"Transaction", "[TriggerByte]", true},
                   {"Transaction", "[Retries]", false},
                   {"Transaction", "[Timeout]", false},
                   {"Transaction", checksumAdd, true},
                   {"Transaction", dataAdd, false},
                   {"Transaction", T(1043), false},
                   {"Transaction", T(1088), true},
                   {"Transaction", T(1089) + " Response", true},
                   {"Transaction", T(1089) + " Query", true},
                   {"Transaction", T(1011), true},
                   {"Transaction", T(1211), false}}},
        {.what = "response in a folder",
         .config = base,
         .key = "K-r",
         .answer = "ChangedRebuildTB",
         .again = "Changed",
         .marks = {{"Transaction", "[UpdateMode]", true},
                   {"Transaction", "[TriggerByte]", false},
                   {"Transaction", "[Retries]", false}}},
        {.what = "error-handler transaction",
         .config = base,
         .key = "K-eht",
         .answer = "ChangedRebuildTB",
         .again = "Changed",
         .marks = {{"Transaction", T(1088), true},
                   {"Transaction", T(1011), false},
                   {"Transaction", T(1089) + " Query", false}}},
        {.what = "error handler, limit reached",
         .config = base,
         .key = "K-eh",
         .limit = 3,
         .answer = "Changed",
         .marks = {{"ErrorHandler", T(1139), true}}},
        {.what = "frame object named by its command",
         .config = base,
         .key = "K-fo",
         .answer = "Changed",
         .marks = {{"Byte", kindInsertMenu(kiv::kind::Data), false}, {"Byte", T(1211), true}}},
        {.what = "frame object beside the one variable data object",
         .config =
             configDoc(node(folder(tx(1, byteValue(1, " NodeKey=\"K-v\"") +
                                             fo("VariableDataObject", prop("[Address]", "0")))))),
         .key = "K-v",
         .answer = "Changed",
         .marks = {{"Byte", kindInsertMenu(kiv::kind::VariableDataObject), true},
                   {"Byte", kindInsertMenu(kiv::kind::Data), false},
                   {"Byte", T(1211), false}}},
        {.what = "unknown key", .config = base, .key = "K-none", .answer = ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The link keeps its state from the row before, so it is switched only where this row
        // wants the other one.
        if (link.IsOffline() != row.offline) {
            link.SetOffline(row.offline);
        }
        // Without this, a row with an empty clip would still see the clipboard of an earlier row.
        state.ClipboardElement.Clear();
        if (!row.clip.empty()) {
            // A folder as the tree holds one: its pair.
            const std::string body =
                row.clip == "Transactions"
                    ? "<Transaction Type=\"Transaction\"/><Transaction Type=\"Transaction\"/>"
                    : "";
            // The clip word serves as both tag and Type: "Node" gives an empty Node element,
            // "Transactions" a folder holding two transactions.
            const auto clip = parse("<" + row.clip + " Type=\"" + row.clip + "\">" + body + "</" +
                                    row.clip + ">");
            state.ClipboardElement.Keep(clip->document_element());
        }
        state.PreloadedCount = static_cast<int16_t>(row.preloaded);
        // Starts as a default record and is stored for every row, even when the flag is off.
        // Otherwise the row whose message is only named like the closing one would still find the
        // header words of the rows before it.
        kiv::MbxMessageRecord first;
        if (row.firstEndsInitialisation) {
            // These two header words are what makes the message the one that ends the
            // initialisation. The rows prove it from both sides: with them the entries are hidden
            // under either name, without them they are shown even under the name T1269.
            first.Header[kiv::mbxword::MessageInformation] = 0x4001;
            first.Header[kiv::mbxword::Command] = 3;
        }
        // Record 1 belongs to MailBoxIndex 1, the index that oneMessage and the first of
        // mailboxes() use.
        state.MailboxRecord(1) = first;
        state.StartOptions = row.start;
        state.IOSizeEditing = row.ioEdit;
        state.MaxNodes = row.maxNodes;
        state.Broadcasting = row.broadcasting;
        state.MessageScheme = row.scheme;
        // Made anew for each row, so no marker set for an earlier row is left, and after the state
        // is filled, because the state goes into it.
        options = testOptions(state, "Modbus", row.limit);
        config = parse(row.config);
        validate(""); // names, global menu
        // The call before has already taken up the changes to names and global menu, so this reply
        // tells what the selected element alone brings about.
        EXPECT_EQ(validate(row.key), row.answer);
        expectMarks(row.marks);
        // Nothing has changed since the first call, so most rows expect an empty reply. "Changed"
        // comes again where two rules set one marker in turn: T1088 of a query in a folder is
        // first shown, then hidden, and counts as a change each time although it ends up the same.
        EXPECT_EQ(validate(row.key), row.again) << "called again";
    }
}

// Entries of the global menu come in pairs of which one is shown: 1181 or 1182 by the online
// state, 1221 or 1222 by the log mode.
TEST_F(Validating, GlobalMenuFollowsOnlineStateAndLogMode) {
    options = testOptions(state);
    config = parse(modbusConfig(mailboxes(1)));
    // On fresh options and a fresh configuration the first call has both markers and names to set,
    // so both words come back joined.
    EXPECT_EQ(validate(""), "ChangedRename");
    expectMarks({{"GlobalMenu", T(1181), false},
                 {"GlobalMenu", T(1182), true},
                 {"GlobalMenu", T(1221), false},
                 {"GlobalMenu", T(1222), true},
                 {"GlobalMenu", T(1090), false}});
    // The same call again finds everything in place.
    EXPECT_EQ(validate(""), "");

    // Online state and log mode change together before a single call, which has to turn both pairs
    // and still answers with one "Changed".
    link.SetOffline(true);
    state.LogMode = 2;
    // No element has this key: the global menu follows the state even when the selected element
    // cannot be found.
    EXPECT_EQ(validate("K-none"), "Changed");
    expectMarks({{"GlobalMenu", T(1181), true},
                 {"GlobalMenu", T(1182), false},
                 {"GlobalMenu", T(1221), true},
                 {"GlobalMenu", T(1222), false}});
    EXPECT_EQ(validate(""), "");
}

TEST_F(Validating, KeepsTheConfigurationAndTakesTheHostsLanguage) {
    options = testOptions(state);
    config = parse(modbusConfig(""));
    // The locale is put into the options document, not into the language object; the call below
    // has to carry it over.
    options->document_element().child("IgnoreLocale").text().set("2057");
    validate("K-gwy");
    EXPECT_EQ(language.LCID(), 2057);
    ASSERT_TRUE(state.Snapshot);
    // Compares the written-out XML, so any difference in elements, attributes or order would show.
    EXPECT_EQ(xmlText(state.Snapshot.Element()), xmlText(config->document_element()));
    // The kept copy is a copy.
    kiv::FindByNodeKey(*config, "K-n").attribute("Name").set_value("Changed later");
    // The live node has just been renamed. If the snapshot shared its nodes with config, the two
    // texts would still be equal here.
    EXPECT_NE(xmlText(state.Snapshot.Element()), xmlText(config->document_element()));

    // Nothing to keep and nothing to name without documents.
    std::shared_ptr<pugi::xml_document> none;
    // The pointer to the configuration is empty here, while options is still filled and a key is
    // given.
    EXPECT_NO_THROW(kiv::Validate(state, options, none, "K-n"));
}

TEST_F(Validating, BadValuesRaiseATypeMismatchAndLeaveEarlierChanges) {
    options = testOptions(state);
    config = parse(modbusConfig(""));
    // Settles the global menu for the online state, so that entry 1181 starts out shown.
    validate("");
    pugi::xml_node sizes = kiv::OwnProperty(kiv::FindByNodeKey(*config, "K-fb"), "[IOSizes]");
    // "two" cannot be read as a number, and the call below needs this size.
    sizes.attribute("Value").set_value("two");
    state.IOSizeEditing = 1;
    // Gives the failing call something to change before it fails: going offline turns entry 1181
    // from shown to hidden, which is checked after the catch.
    link.SetOffline(true);
    try {
        validate("K-fb");
        // Reached only if validate returns normally; without it the test would pass when no error
        // is raised.
        ADD_FAILURE() << "no error";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::rterr::TypeMismatch);
        // The message has to name both the property and the value in quotes, so that the user can
        // find the entry that is wrong.
        EXPECT_NE(e.description().find("[IOSizes]"), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("\"two\""), std::string::npos) << e.description();
    }
    // The global menu had been set before the lookup failed.
    expectMarks({{"GlobalMenu", T(1181), true}});

    // Unknown types, missing attributes and an options document without folders: no error.
    config = parse("<Config><Device Type=\"Gadget\" NodeKey=\"K-x\"><Transaction NodeKey=\"K-t\"/>"
                   "<Transaction Type=\"Transaction\" NodeKey=\"K-u\"/></Device></Config>");
    // K-x has a type the options do not know, K-t is a transaction without a Type attribute, K-u
    // has the right type but no other attributes and stands outside any folder, and the empty key
    // selects nothing.
    for (const char* key : {"K-x", "K-t", "K-u", ""}) {
        EXPECT_NO_THROW(validate(key)) << key;
    }
    options = parse("<Options/>");
    // K-u is used again because transactions have rules of their own, which now find no folder to
    // mark.
    EXPECT_NO_THROW(validate("K-u"));
}

} // namespace
} // namespace kivdoc
