// Protocol file base, list value conversions, custom field names and folder lookups.
#include "DocumentTestSupport.h"

#include "platform/AutomationError.h"
#include "plugin/document/OptionLookups.h"

namespace kivdoc {
namespace {

pugi::xml_document optionsWithLists(const std::string& paths, const std::string& files) {
    pugi::xml_document doc;
    auto root = doc.append_child("Options");
    // An empty text leaves the element out altogether, and the last two rows of the table below
    // use this to test missing items.
    if (!paths.empty()) {
        root.append_child("Paths").text().set(paths.c_str());
    }
    if (!files.empty()) {
        root.append_child("ProtocolFiles").text().set(files.c_str());
    }
    return doc;
}

// Gives its tests a state. The tests for list values and option folders need only a document and
// use plain TEST.
class OptionLookups : public EngineFixture {};

TEST_F(OptionLookups, ProtocolFileBaseJoinsFolderPrefixAndName) {
    state.PluginFolder = "/opt/plug";
    // The lists are separated by the character 1 and their positions start at 1: interface 2 picks
    // "B" and protocol 1 picks "X", which gives "BX". Position 0 is an empty text, so the protocol
    // name remains, but a position outside the list on either side leaves just the plugin folder.
    // The literal is split before "B" because B is a hex digit and would otherwise become part of
    // the escape.
    struct Case {
        std::string paths, files;
        int32_t interfaceIndex, protocolIndex;
        std::string expected;
    } cases[] = {
        {"A\x01"
         "B",
         "X\x01Y", 2, 1, "/opt/plug/BX"},
        {"A\x01"
         "B",
         "X\x01Y", 1, 2, "/opt/plug/AY"},
        {"A\x01"
         "B",
         "X\x01Y", 0, 1, "/opt/plug/X"}, // entry 0 is empty
        {"A\x01"
         "B",
         "X\x01Y", 3, 1, "/opt/plug/"}, // past the end
        {"A\x01"
         "B",
         "X\x01Y", 1, 3, "/opt/plug/"},
        {"A\x01"
         "B",
         "X\x01Y", -1, 1, "/opt/plug/"},
        {"RS232\\\x01RS485\\", "Modbus", 2, 1, "/opt/plug/RS485/Modbus"}, // "\" becomes "/"
        {"Sub\\Deep\\", "Modbus", 1, 1, "/opt/plug/Sub/Deep/Modbus"},
        {"", "", 1, 1, "/opt/plug/"}, // missing items count as empty texts
        {"", "", 2, 1, "/opt/plug/"},
    };
    for (const Case& c : cases) {
        const auto doc = optionsWithLists(c.paths, c.files);
        EXPECT_EQ(kiv::ProtocolFileBase(state, c.interfaceIndex, c.protocolIndex, doc), c.expected)
            << c.paths << " / " << c.files << " " << c.interfaceIndex << "," << c.protocolIndex;
    }
}

TEST(ListValues, ConvertBetweenValueAndPosition) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<Options><Device Type='GWY'>"
                                "<Property Type='Property' Name='[One]'><Min>1</Min></Property>"
                                "<Property Type='Property' Name='[Five]'><Min>5</Min></Property>"
                                "<Property Type='Property' Name='[Neg]'><Min>-2147483648</Min>"
                                "</Property></Device></Options>"));
    // The position is the value minus Min plus 1, and at least 1. For "[Five]" the value 7 gives 7
    // - 5 + 1 = 3, while 4 would give 0 and is raised to 1.
    struct Case {
        std::string name;
        int32_t value, index;
    } toIndex[] = {
        {"[One]", 1, 1},  {"[One]", 3, 3},     {"[One]", 0, 1},     {"[Five]", 7, 3},
        {"[Five]", 4, 1}, {"[Missing]", 0, 1}, {"[Missing]", 4, 5}, // no definition: Min 0
    };
    for (const Case& c : toIndex) {
        EXPECT_EQ(kiv::ListValueToIndex(c.value, c.name, doc), c.index) << c.name << " " << c.value;
    }
    // The way back is Min plus position minus 1, here 5 + 3 - 1 = 7, which undoes the row for 7
    // above.
    EXPECT_EQ(kiv::ListIndexToValue(3, "[Five]", doc), 7);
    EXPECT_EQ(kiv::ListIndexToValue(1, "[One]", doc), 1);
    EXPECT_EQ(kiv::ListIndexToValue(1, "[Missing]", doc), 0);

    // 32-bit overflow is the overflow error.
    for (auto call :
         {+[](const pugi::xml_document& d) { kiv::ListIndexToValue(-1, "[Neg]", d); },
          +[](const pugi::xml_document& d) { kiv::ListValueToIndex(2147483647, "[Neg]", d); }}) {
        // Both calls leave the 32-bit range because of the smallest possible Min: position -1
        // leads to two below it, and the value 2147483647 would need the position 4294967296.
        try {
            call(doc);
            ADD_FAILURE() << "no overflow";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::rterr::Overflow);
        }
    }
}

TEST_F(OptionLookups, CustomFieldNamesByTypeAndInstance) {
    pugi::xml_document doc;
    // The fields cover the rules one at a time: a Boolean is no link at all, a field hidden in one
    // instance stays in the list of the other, and one hidden in both or marked Hidden appears in
    // neither. The mixed spellings of input, Output, BOTH and custom show that case does not
    // matter.
    ASSERT_TRUE(doc.load_string(
        "<Node Type='Node'><IconIndex>5</IconIndex>"
        "<Property Type='Property' Name='[SlaveAddress]'><Type>Numeric</Type></Property>"
        "<Property Type='Property' Name='[Flag]'><Type>Boolean</Type></Property>"
        "<Property Type='Property' Name='[OutOnly]'><Type>List</Type>"
        "<HiddenInInstance>input</HiddenInInstance></Property>"
        "<Property Type='Property' Name='[InOnly]'><Type>Hex</Type>"
        "<HiddenInInstance>Output</HiddenInInstance></Property>"
        "<Property Type='Property' Name='[Neither]'><Type>Text</Type>"
        "<HiddenInInstance>BOTH</HiddenInInstance></Property>"
        "<Property Type='Property' Name='[Hidden]'><Type>Text</Type><Hidden>True</Hidden>"
        "</Property>"
        "<Property Type='Property' Name='[Custom]'><Type>custom</Type></Property>"
        "<Menu Type='Menu' Name='m'><ActionIndex>1</ActionIndex></Menu></Node>"));
    // Both lists start with an empty entry, so the collected names begin at position 1 and this
    // entry has to survive the call.
    state.InLinks = {""};
    state.OutLinks = {""};
    kiv::CollectCustomFieldNames(state, doc.document_element());
    // "[OutOnly]" is missing here because it is hidden for input, and "[InOnly]" is missing from
    // the other list for the opposite reason. The names keep the order of the definitions.
    EXPECT_EQ(state.InLinks,
              (std::vector<std::string>{"", "[SlaveAddress]", "[InOnly]", "[Custom]"}));
    EXPECT_EQ(state.OutLinks,
              (std::vector<std::string>{"", "[SlaveAddress]", "[OutOnly]", "[Custom]"}));
}

TEST(OptionFolders, FoundByTypeNotByTag) {
    pugi::xml_document doc;
    // The gateway folder has the tag Device but the type GWY, so a search by tag would give itself
    // away below by finding something for "Device".
    ASSERT_TRUE(doc.load_string("<Options><Device Type='GWY'/><Node Type='Node'/>"
                                "<Transaction Type='Transaction'/></Options>"));
    EXPECT_EQ(std::string(kiv::FindOptionFolder("Node", doc).name()), "Node");
    EXPECT_EQ(std::string(kiv::FindOptionFolder("GWY", doc).name()), "Device");
    EXPECT_FALSE(kiv::FindOptionFolder("Device", doc));
    // A type that does not occur gives a null node, which the caller can test like a boolean.
    EXPECT_FALSE(kiv::FindOptionFolder("Mailbox", doc));
}

} // namespace
} // namespace kivdoc
