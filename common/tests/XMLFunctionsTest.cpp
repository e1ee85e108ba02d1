/*
 * Checks the helpers that query and change configuration and options documents. The query builders
 * make an XPath with its value kept apart, SelectNodes runs it, and the finders give the first
 * match or an empty node. The property readers join both documents: they look for a property below
 * an element, and if it is missing they take the default from the options folder of the same Type.
 * The helpers differ in how they treat a null node or a bad name, some raising an error and others
 * giving an empty result, and the tests fix which does what.
 */
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "testing/TestEnvironment.h"
#include "testing/TestErrors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qel;
using qel::test::errorNumberOf;

namespace {

// Nodes are handles into their document, so callers keep the returned document in a variable for
// as long as they use its nodes. A text that does not parse is reported, but the test goes on.
pugi::xml_document parse(const char* text) {
    pugi::xml_document d;
    EXPECT_TRUE(d.load_string(text)) << text;
    return d;
}

// A configuration with a gateway and a node whose transaction carries a property the node lacks,
// and the options document with the definitions of both types.
const char* kConfig = R"(<Config Name="c">
  <GWY Type="GWY" Name="Gateway">
    <Property Name="[FieldbusHandshake]" Value="3"/>
    <Property Name="[Empty]" Value=""/>
    <Property Name="[NoValue]"/>
    <Property Name="[Hexy]" Value="0x10"/>
    <Property Name="[Negative]" Value="-5"/>
    <Property Name="O'Brien &quot;quoted&quot;" Value="42"/>
    <Property Name="[Text]" Value="hello"/>
  </GWY>
  <Node Type="Node" Name="N1">
    <Transaction Type="Transaction" Name="T1"><Property Name="[Slave]" Value="7"/></Transaction>
    <Transaction Type="Transaction" Name="T2"><Property Name="[Slave]" Value="9"/></Transaction>
  </Node>
</Config>)";

// [Baud] has a different default in each folder, so a result shows which folder was used. In the
// menu part, a PortsMenu stands before a Menu with the same ActionIndex, and one port is already
// checked.
const char* kOptions = R"(<Options Name="o">
  <Folder Type="GWY">
    <Property Type="Property" Name="[Baud]"><Default>19200</Default></Property>
    <Property Type="Property" Name="[Label]"><Default>dflt</Default></Property>
    <Property Type="Property" Name="[NoDefault]"/>
    <Property Type="Property" Name="It's"><Default>11</Default></Property>
  </Folder>
  <Folder Type="Node">
    <Property Type="Property" Name="[Baud]"><Default>4800</Default></Property>
  </Folder>
  <Menus Type="MenuFolder">
    <PortsMenu Type="PortsMenu" Name="/dev/ttyS0"><ActionIndex>26</ActionIndex><Checked>True</Checked></PortsMenu>
    <Menu Type="Menu" Name="Go"><ActionIndex>26</ActionIndex><IconIndex>1</IconIndex></Menu>
    <Menu Type="Menu" Name="Hid"><ActionIndex>27</ActionIndex><Hidden>True</Hidden></Menu>
    <Menu Type="Menu" Name="Shown"><ActionIndex>28</ActionIndex><Hidden>False</Hidden></Menu>
    <Menu Type="Menu" Name="Bad"><ActionIndex>29</ActionIndex><Hidden>maybe</Hidden></Menu>
    <PortsMenu Type="PortsMenu" Name="/dev/ttyUSB0"><ActionIndex>101</ActionIndex></PortsMenu>
  </Menus>
</Options>)";

} // namespace

TEST(XMLFunctions, QueriesBindValuesAsVariables) {
    // The value is bound to the variable $v and never becomes part of the expression. Pasted in
    // between quotes, this one would close the quote and add a condition that is true for each
    // element.
    auto q = DescendantXPath("Name", "x' or '1'='1");
    EXPECT_EQ(q.expression, ".//*[@Name = $v]");
    auto cfg = parse(kConfig);
    EXPECT_TRUE(SelectNodes(cfg, q).empty()) << "a crafted value selected elements";
    EXPECT_EQ(SelectNodes(cfg, DescendantXPath("Type", "Transaction")).size(), 2u);
    // Matches either value: the transaction T1 and the node N1.
    EXPECT_EQ(SelectNodes(cfg, DescendantXPathEither("Name", "T1", "N1")).size(), 2u);
    // The start node matters for a child query: Node is a child of the root element, while the
    // document itself has just Config as its child element.
    EXPECT_EQ(SelectNodes(cfg.document_element(), ChildXPath("Type", "Node")).size(), 1u);
    EXPECT_EQ(SelectNodes(cfg, ChildXPath("Type", "Node")).size(), 0u) << "children only";
    // A name is part of the expression and must be one; otherwise nothing is selected.
    EXPECT_TRUE(SelectNodes(cfg, DescendantXPath("Name] | //*[@Type", "GWY")).empty());
}

TEST(XMLFunctions, FindersSwallowFailures) {
    auto cfg = parse(kConfig);
    auto opt = parse(kOptions);
    EXPECT_STREQ(FindByAttribute("Name", "T2", cfg).attribute("Type").value(), "Transaction");
    // This name holds both kinds of quote, which no single XPath string literal can contain, so it
    // is found just because the value is bound.
    EXPECT_STREQ(FindByAttribute("Name", "O'Brien \"quoted\"", cfg).attribute("Value").value(),
                 "42");
    EXPECT_FALSE(FindByAttribute("Name", "Config-root", cfg.document_element()));
    EXPECT_FALSE(FindByAttribute("Name", "c", cfg.document_element())) << "the node itself";
    EXPECT_FALSE(FindByAttribute("Name", "T1", pugi::xml_node()));
    EXPECT_STREQ(FindDescendant("Transaction", cfg).attribute("Name").value(), "T1");
    // A name that is not valid gives an empty node here, while ChildText below raises an error for
    // one.
    EXPECT_FALSE(FindDescendant("bad name", cfg));
    EXPECT_FALSE(FindDescendant("Node", pugi::xml_node()));

    pugi::xml_node menus = FindByAttribute("Type", "MenuFolder", opt);
    EXPECT_STREQ(FindMenuByAction(menus, 26).attribute("Name").value(), "Go")
        << "a PortsMenu with the same index comes first and must not match";
    EXPECT_FALSE(FindMenuByAction(menus, 101)) << "PortsMenu never matches";
    EXPECT_FALSE(FindMenuByAction(menus, 99));
    EXPECT_FALSE(FindMenuByAction(pugi::xml_node(), 26));
}

TEST(XMLFunctions, ChildReaders) {
    auto opt =
        parse(R"(<r><a>12</a><b> true </b><c>x</c><d>0</d><e>2,5</e><f/><g>fal<i>se</i></g></r>)");
    pugi::xml_node r = opt.document_element();
    EXPECT_EQ(ChildText("a", r), "12");
    EXPECT_EQ(ChildText("g", r), "false") << "the text of nested elements counts";
    EXPECT_EQ(ChildText("missing", r), "");
    // The digits are numbered in document order, so the result shows that direct text, nested text
    // and CDATA are joined in the order in which they stand.
    auto mixed = parse("<r><h>1<i>2<j>3</j><k/>4</i>5<l><m/></l>6<![CDATA[7]]><n>8</n></h></r>");
    EXPECT_EQ(ChildText("h", mixed.document_element()), "12345678");
    // ChildText raises on a null node, unlike ChildNumber and ChildBool, which give 0 and false at
    // the end of this test.
    EXPECT_EQ(errorNumberOf([&] { ChildText("a", pugi::xml_node()); }), 91);
    EXPECT_EQ(errorNumberOf([&] { ChildText("a[1", r); }), rterr::InvalidCall);

    // The two readers judge the same text on their own: " true " is no number and gives 0, yet is
    // true once trimmed. A number is true unless it is 0, and text that is neither number nor
    // truth value gives 0 and false.
    struct Case {
        const char* name;
        double number;
        bool truth;
    } cases[] = {{"a", 12, true}, {"b", 0, true},        {"c", 0, false},
                 {"d", 0, false}, {"e", 2.5, true},      {"f", 0, false},
                 {"g", 0, false}, {"missing", 0, false}, {"bad name", 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ChildNumber(c.name, r), c.number) << c.name;
        EXPECT_EQ(ChildBool(c.name, r), c.truth) << c.name;
    }
    EXPECT_EQ(ChildNumber("a", pugi::xml_node()), 0);
    EXPECT_FALSE(ChildBool("a", pugi::xml_node()));
}

// A document nested far deeper than any stack: read without recursion.
TEST(XMLFunctions, ChildTextOfADeeplyNestedDocument) {
    constexpr size_t kDepth = 200000;
    // Text stands before, at the bottom of and after the nesting, so "xyz" needs a walk that goes
    // all the way down and finds its way back up.
    std::string text = "<r><a>x";
    for (size_t i = 0; i < kDepth; ++i)
        text += "<b>";
    text += "y";
    for (size_t i = 0; i < kDepth; ++i)
        text += "</b>";
    text += "z</a></r>";
    pugi::xml_document doc;
    // Stops here if the parser refuses the text, since the comparison below would then say nothing
    // about ChildText.
    ASSERT_TRUE(doc.load_string(text.c_str()));
    EXPECT_EQ(ChildText("a", doc.document_element()), "xyz");
}

TEST(XMLFunctions, PropertyValueAndText) {
    auto cfg = parse(kConfig);
    auto opt = parse(kOptions);
    pugi::xml_node gwy = FindByAttribute("Type", "GWY", cfg);
    pugi::xml_node node = FindByAttribute("Type", "Node", cfg);

    // A property found below the element wins, even with an empty or absent Value, and the default
    // is not consulted then. Without one, the element's Type picks the options folder, so [Baud]
    // is 19200 for the gateway and 4800 for the node.
    struct Case {
        const char* property;
        pugi::xml_node element;
        double value;
    } cases[] = {
        {"[FieldbusHandshake]", gwy, 3},
        {"[Empty]", gwy, 0},     // present but empty: 0, not the default
        {"[NoValue]", gwy, 0},   // no Value attribute: 0
        {"[Baud]", gwy, 19200},  // missing: the default of the GWY folder
        {"[Baud]", node, 4800},  // ... of the Node folder
        {"[NoDefault]", gwy, 0}, // definition without Default
        {"[Unknown]", gwy, 0},   // no definition at all
        {"[Slave]", node, 7},    // found below the node, first in document order
        {"O'Brien \"quoted\"", gwy, 42},
        {"It's", gwy, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPropertyValue(c.property, c.element, opt), c.value) << c.property;

    // Stored values are read more strictly than by ParseNumber: hex text and a negative number
    // raise an error, just as a word does.
    EXPECT_EQ(errorNumberOf([&] { GetPropertyValue("[Hexy]", gwy, opt); }), rterr::TypeMismatch);
    EXPECT_EQ(errorNumberOf([&] { GetPropertyValue("[Negative]", gwy, opt); }),
              rterr::TypeMismatch);
    EXPECT_EQ(errorNumberOf([&] { GetPropertyValue("[Text]", gwy, opt); }), rterr::TypeMismatch);
    // A null element is an error, while null options, tested below, just mean that there is no
    // default and give 0.
    EXPECT_EQ(errorNumberOf([&] { GetPropertyValue("[Baud]", pugi::xml_node(), opt); }), 91);
    // An element of a type the options do not know: no folder, so 0.
    EXPECT_EQ(GetPropertyValue("[Baud]", cfg.document_element(), opt), 0);
    EXPECT_EQ(GetPropertyValue("[Baud]", gwy, pugi::xml_node()), 0);

    EXPECT_EQ(GetPropertyText("[Text]", gwy, opt), "hello");
    // The text reader gives the stored text without judging it, so the hex value that raised an
    // error above passes here.
    EXPECT_EQ(GetPropertyText("[Hexy]", gwy, opt), "0x10");
    EXPECT_EQ(GetPropertyText("[Label]", gwy, opt), "dflt");
    EXPECT_EQ(GetPropertyText("[NoDefault]", gwy, opt), "");
    EXPECT_EQ(GetPropertyText("[Unknown]", gwy, opt), "");
    // A missing Value attribute raises here although the number reader takes it as 0. A property
    // with no definition gives an empty text instead.
    EXPECT_EQ(errorNumberOf([&] { GetPropertyText("[NoValue]", gwy, opt); }), 94);
}

TEST(XMLFunctions, SetElementVisible) {
    auto opt = parse(kOptions);
    // Looks the menu up again at each use, so the checks see the document as the last call left
    // it.
    auto menu = [&](const char* name) { return FindByAttribute("Name", name, opt); };
    // Showing a menu without Hidden changes nothing.
    EXPECT_FALSE(SetElementVisible(true, menu("Go")));
    EXPECT_FALSE(FindDescendant("Hidden", menu("Go")));
    // Hiding an already hidden menu: unchanged, text stays.
    EXPECT_FALSE(SetElementVisible(false, menu("Hid")));
    EXPECT_EQ(ChildText("Hidden", menu("Hid")), "True");
    // Hidden "False" -> hidden: changed.
    EXPECT_TRUE(SetElementVisible(false, menu("Shown")));
    EXPECT_EQ(ChildText("Hidden", menu("Shown")), "True");
    // Hiding a menu without Hidden creates it; showing removes it again.
    EXPECT_TRUE(SetElementVisible(false, menu("Go")));
    EXPECT_EQ(ChildText("Hidden", menu("Go")), "True");
    // Showing takes the Hidden child away instead of setting it to "False", so the menu is back in
    // its first form.
    EXPECT_TRUE(SetElementVisible(true, menu("Go")));
    EXPECT_FALSE(FindDescendant("Hidden", menu("Go")));
    EXPECT_FALSE(SetElementVisible(true, pugi::xml_node()));
    // "maybe" cannot be read as a truth value, and that raises an error instead of counting as
    // visible or hidden.
    EXPECT_EQ(errorNumberOf([&] { SetElementVisible(true, menu("Bad")); }), rterr::TypeMismatch);
}

TEST(XMLFunctions, CheckPortsMenuMarksExactlyTheNamedPort) {
    auto opt = parse(kOptions);
    auto checked = [&](const char* port) {
        // An absent Checked child reads as an empty text, so "" stands for "not checked" below.
        return ChildText("Checked", FindByAttribute("Name", port, opt));
    };
    // Marks the named port and also takes the mark from /dev/ttyS0, which starts out checked, so
    // one port at most is marked afterwards.
    CheckPortsMenu("/dev/ttyUSB0", opt);
    EXPECT_EQ(checked("/dev/ttyUSB0"), "True");
    EXPECT_EQ(checked("/dev/ttyS0"), "");
    // A name without a match still clears the old mark, which leaves no port checked.
    CheckPortsMenu("/dev/TTYUSB0", opt); // case-sensitive: nothing matches
    EXPECT_EQ(checked("/dev/ttyUSB0"), "");
    EXPECT_EQ(checked("/dev/ttyS0"), "");
    EXPECT_EQ(checked("Go"), "") << "a Menu is no ports entry";
}

TEST(XMLFunctions, LoadingFilesNamesTheFileOnError) {
    namespace fs = std::filesystem;
    const test::TempDir dir;
    // An empty file is an error like a broken one, because it has no root element.
    struct Case {
        const char* file;
        const char* content; // nullptr: file missing
    } cases[] = {{"broken.xml", "<a><b></a>"},
                 {"empty.xml", ""},
                 {"binary.xml", "\x01\x02\xff<"},
                 {"missing.xml", nullptr}};
    for (const auto& c : cases) {
        const fs::path p = dir / c.file;
        // A row without content creates no file. For the others the temporary stream closes at the
        // end of the statement, so the loader finds the whole text on disk.
        if (c.content != nullptr)
            std::ofstream(p) << c.content;
        try {
            LoadXMLFile(p.string());
            // Records the failure and goes on, so the remaining rows still run; FAIL would leave
            // the test here.
            ADD_FAILURE() << c.file << " loaded";
        } catch (const AutomationError& e) {
            EXPECT_NE(e.description().find(p.string()), std::string::npos) << e.description();
        }
    }
    std::ofstream(dir / "good.xml") << "<r a='1'/>";
    // The returned document lives until the end of the full expression, long enough for its root
    // name to be compared.
    EXPECT_STREQ(LoadXMLFile((dir / "good.xml").string())->document_element().name(), "r");
}
