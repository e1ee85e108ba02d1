/*
 * Builds the XML documents and the state that the naming and menu tests work on. The text builders
 * nest: properties go into frame objects, these into transactions, then folders, nodes and the
 * whole configuration, and parse() turns the finished text into a tree. Options that should show a
 * protocol's menus need useShippedProtocol() first, because testOptions() takes the command names
 * and the kind table from the state. No builder escapes its arguments, so callers must pass text
 * that is already valid inside XML.
 */
#include "EngineDocuments.h"

#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "common/CXMLWriter.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/FrameObjectTemplates.h"

namespace kivdoc {

namespace {

std::string menu(const std::string& caption, int action) {
    return "<Menu Type=\"Menu\" Name=\"" + caption + "\"><ActionIndex>" + std::to_string(action) +
           "</ActionIndex><IconIndex>0</IconIndex><DisableOnOffline>False</DisableOnOffline>"
           "</Menu>";
}

// The extra elements land between Offset and Default, which is where testOptions() puts the Hidden
// and HiddenInInstance marks.
std::string definition(const std::string& name, const std::string& def,
                       const std::string& extra = "") {
    return "<Property Type=\"Property\" Name=\"" + name + "\"><DisplayName>" + name +
           "</DisplayName><Type>Numeric</Type><Offset>0</Offset>" + extra + "<Default>" + def +
           "</Default></Property>";
}

// The word is written exactly as given. testOptions() passes "Input" for [UpdateMode] and "input"
// for [Retries], so both spellings reach the code that reads the options.
std::string hiddenIn(const std::string& where) {
    return "<HiddenInInstance>" + where + "</HiddenInInstance>";
}

fs::path protocolFile(const std::string& protocol, const std::string& extension) {
    // "Modbus" with ".opt" gives RS232/Modbus.opt under the product data of the source tree, not
    // under a ProductCopy, so edits made in a copy do not show here.
    return productData() / "RS232" / (protocol + extension);
}

} // namespace

// The ASSERT macros need a function that returns void, and they leave only this function. After a
// failure the calling test goes on, with a state that may be only partly loaded.
void useShippedProtocol(kiv::PluginState& state, const std::string& protocol) {
    kiv::COptReader opt;
    ASSERT_TRUE(opt.Load(protocolFile(protocol, ".opt").string()));
    auto commands = std::make_shared<kiv::CModbusCommands>(state.Texts());
    commands->EditStandard = true; // the shipped list alone, no user file
    commands->Load(opt, protocolFile(protocol, ".cmd").string(), "RS232\\", protocol);
    state.Commands = commands;
    ASSERT_TRUE(opt.FindSection("[SubNetworkConfig]"));
    while (opt.MoveToNextSubSection()) {
        // Only this sub-section changes the scheme; if the file has none, the state keeps the
        // value it had before. std::stoi throws when the default does not start with a number.
        if (opt.SectionName == "[MessageScheme]") {
            state.MessageScheme = std::stoi(opt.Default);
        }
    }
    // The kind folders and add menus record presence, limits and menu texts in the kind table.
    qel::CXMLWriter scratch;
    // The XML written here is dropped with the writer; only what the two calls leave in the kind
    // table is wanted.
    scratch.Create("Options", "scratch");
    kiv::AddKindFolders(opt, scratch, state.Kinds(), state.Texts());
    kiv::AddFrameObjectMenus(scratch, state.Kinds(), state.Texts());
}

std::shared_ptr<pugi::xml_document> parse(const std::string& xml) {
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result r = doc->load_string(xml.c_str());
    // EXPECT is used because a function with a return value cannot use ASSERT. A parse error marks
    // the test as failed, and the document is still returned.
    EXPECT_TRUE(r) << r.description() << " at " << r.offset << " in\n" << xml;
    return doc;
}

std::shared_ptr<pugi::xml_document> testOptions(kiv::PluginState& state,
                                                const std::string& protocol, int limit) {
    // The two names end the captions of the transaction's menus 49 and 50. Without loaded commands
    // they are empty and both captions read "T1089 ", with the blank at the end.
    const std::string in = state.Commands ? state.Commands->InName : "";
    const std::string out = state.Commands ? state.Commands->OutName : "";
    // The element AddMenus inside Transaction is no menu but a marker for the place of the
    // protocol's add menus, which are known only after the model has written them. The limit
    // becomes the default of [TransactionLimit].
    const std::string xml =
        "<Options Name=\"T1079\"><IconIndex>1</IconIndex>"
        "<IgnoreLocale>1033</IgnoreLocale>"
        "<GlobalMenu>" +
        menu(T(1182), 58) + menu(T(1181), 57) + menu(T(1221), 9001) + menu(T(1222), 9002) +
        menu(T(1090), 26) +
        "</GlobalMenu>"
        "<Device Type=\"Fieldbus\"><IconIndex>2</IconIndex>" +
        definition("[IOSizes]", "1") + definition("[InIOSize]", "0") +
        definition("[OutIOSize]", "0", "<Hidden>True</Hidden>") + menu(T(1070), 20) +
        menu(T(1014), -14) + menu(T(1261), 62) +
        "</Device>"
        "<Device Type=\"GWY\"><IconIndex>3</IconIndex>" +
        definition("[TransactionLimit]", std::to_string(limit)) + menu(T(1182), 58) +
        menu(T(1181), 57) +
        "</Device>"
        "<Device Type=\"Sub-network\"><IconIndex>4</IconIndex>" +
        menu(T(1090), 26) + menu(T(1019), 2) + menu(T(1113), 30) + menu(T(1014), -14) +
        menu(T(1102), 28) + menu(T(1192), 56) +
        "</Device>"
        "<Node Type=\"Node\" Renameable=\"True\"><IconIndex>5</IconIndex>" +
        definition("[SlaveAddress]", "1") + menu(T(1047), 18) + menu(T(1020), 15) +
        menu(T(1022), 17) + menu(T(1086), 22) + menu(T(1014), -14) + menu(T(1012), -16) +
        menu(T(1013), -15) + menu(T(1011), -17) + menu(T(1085), -20) + menu(T(1101), 27) +
        menu(T(1103), 29) + menu(T(1211), 61) +
        "</Node>"
        "<Broadcaster Type=\"Broadcaster\"><IconIndex>14</IconIndex>" +
        menu(T(1021), 4) + menu(T(1022), 17) + menu(T(1011), -17) +
        "</Broadcaster>"
        "<ErrorHandler Type=\"ErrorHandler\"><IconIndex>23</IconIndex>" +
        definition("[SlaveAddress]", "1", "<Hidden>True</Hidden>") + menu(T(1139), 36) +
        "</ErrorHandler>"
        "<Transactions Type=\"Transactions\" Renameable=\"True\"><IconIndex>6</IconIndex>" +
        menu(T(1087), 23) + menu(T(1088), 24) + menu(T(1012), -16) + menu(T(1013), -15) +
        menu(T(1011), -17) + menu(T(1085), -20) + menu(T(1211), 61) +
        "</Transactions>"
        "<Transaction Type=\"Transaction\" Renameable=\"True\"><IconIndex>7</IconIndex>" +
        definition("[InstanceType]", "1", hiddenIn("Both")) +
        definition("[UpdateMode]", "1", hiddenIn("Input")) +
        definition("[TriggerByte]", "0", hiddenIn("Output")) +
        definition("[Retries]", "3", hiddenIn("input")) +
        definition("[Timeout]", "1000", "<Hidden>True</Hidden>") + menu(T(1043), 14) +
        "<AddMenus/>" + menu(T(1088), 24) + menu(T(1089) + " " + in, 49) +
        menu(T(1089) + " " + out, 50) + menu(T(1011), -17) + menu(T(1211), 61) +
        "</Transaction>"
        "<Mailbox Type=\"Mailbox\" Invisible=\"False\"><IconIndex>13</IconIndex>" +
        menu(T(1072), 19) + menu(T(1081), 21) + menu(T(1012), -16) + menu(T(1013), -15) +
        menu(T(1011), -17) + menu(T(1085), -20) + "</Mailbox></Options>";
    auto doc = parse(xml);

    // The kind folders and the transaction's add menus as the model writes them.
    if (state.Commands) {
        kiv::COptReader opt;
        // The protocol must be the one loaded into the state: the folders come from this file,
        // while the kind table comes from the state.
        opt.Load(protocolFile(protocol, ".opt").string());
        qel::CXMLWriter kinds;
        kinds.Create("Options", "kinds");
        kiv::AddKindFolders(opt, kinds, state.Kinds(), state.Texts());
        qel::CXMLWriter adds;
        adds.Create("Menus", "adds");
        kiv::AddFrameObjectMenus(adds, state.Kinds(), state.Texts());
        pugi::xml_node root = doc->document_element();
        // The attribute is compared as a whole, so the Transactions element that stands earlier
        // does not match.
        pugi::xml_node transaction = root.find_child_by_attribute("Type", "Transaction");
        for (pugi::xml_node f : kinds.Document()->document_element().children()) {
            // Inserting each copy before the same fixed element keeps the order: folders A and B
            // end up as A, B, Transaction. The copies belong to this document and outlive the
            // writer.
            root.insert_copy_before(f, transaction);
        }
        pugi::xml_node marker = transaction.child("AddMenus");
        for (pugi::xml_node m : adds.Document()->document_element().children()) {
            transaction.insert_copy_before(m, marker);
        }
        // The marker is removed last because every insertion above needs it as its anchor.
        transaction.remove_child(marker);
    }
    return doc;
}

std::string prop(const std::string& name, const std::string& value) {
    return "<Property Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

// The kind serves as both Type and Name. Extra attributes follow the closing quote directly, so
// the text must begin with a blank, as in the other builders that take attrs.
std::string fo(const std::string& kind, const std::string& props, const std::string& attrs) {
    return "<FrameObject Type=\"" + kind + "\" Name=\"" + kind + "\"" + attrs + ">" + props +
           "</FrameObject>";
}

std::string byteValue(int value, const std::string& attrs) {
    return fo("Byte", prop("[Value]", std::to_string(value)), attrs);
}

std::string wordValue(int value) {
    return fo("Word", prop("[Value]", std::to_string(value)));
}

std::string checksum(int type) {
    return fo("Checksum",
              prop("[ChecksumType]", std::to_string(type)) + prop("[ChecksumStart]", "0"));
}

// The slave address of the transaction is fixed at 1 and does not follow the enclosing node, whose
// default is 7. Both properties stand before the frame objects in the body.
std::string tx(int instanceType, const std::string& body, const std::string& attrs) {
    return "<Transaction Type=\"Transaction\" Name=\"Transaction\"" + attrs + ">" +
           prop("[InstanceType]", std::to_string(instanceType)) + prop("[SlaveAddress]", "1") +
           body + "</Transaction>";
}

std::string folder(const std::string& body, const std::string& attrs) {
    return "<Transactions Type=\"Transactions\" Name=\"Transactions\"" + attrs + ">" + body +
           "</Transactions>";
}

std::string node(const std::string& body, const std::string& attrs, int slaveAddress) {
    return "<Node Type=\"Node\" Name=\"Node\"" + attrs + ">" +
           prop("[SlaveAddress]", std::to_string(slaveAddress)) + body + "</Node>";
}

// The fixed NodeKey values let a test pick a device without depending on its name. The fieldbus
// content follows the [IOSizes] property, and the gateway device stays empty.
std::string configDoc(const std::string& subNetwork, const std::string& fieldbus) {
    return "<Config Name=\"Config\">"
           "<Device Type=\"Fieldbus\" Name=\"T1131\" NodeKey=\"K-fb\">" +
           prop("[IOSizes]", "2") + fieldbus +
           "</Device>"
           "<Device Type=\"GWY\" Name=\"GWY\" NodeKey=\"K-gwy\"/>"
           "<Device Type=\"Sub-network\" Name=\"T1132\" NodeKey=\"K-sub\">" +
           subNetwork + "</Device></Config>";
}

std::string modbusQuery(int function) {
    // Modbus order: slave address, function code, two words, checksum. modbusQuery(3) asks slave 1
    // for one register from address 0; for a single write the second word is the value.
    return byteValue(1) + byteValue(function) + wordValue(0) + wordValue(1) + checksum(1);
}

std::string modbusReadAnswer(int function) {
    // The third byte is the byte count and must equal the length of the Data object: one register
    // gives 2 in both places.
    return byteValue(1) + byteValue(function) + byteValue(2) + fo("Data", prop("[Length]", "2")) +
           checksum(1);
}

std::string modbusWriteAnswer(int function) {
    // A Modbus slave answers a single write by repeating the request, so these objects must stay
    // the same as those of modbusQuery().
    return byteValue(1) + byteValue(function) + wordValue(0) + wordValue(1) + checksum(1);
}

std::string nameAt(const pugi::xml_document& doc, const std::string& xpath) {
    return attrAt(doc, xpath, "Name");
}

std::string attrAt(const pugi::xml_document& doc, const std::string& xpath,
                   const std::string& attribute) {
    const pugi::xpath_node n = doc.select_node(xpath.c_str());
    // A path that selects nothing and a node without the attribute both give an empty string, so a
    // test that expects "" cannot tell them apart.
    return n ? n.node().attribute(attribute.c_str()).value() : "";
}

} // namespace kivdoc
