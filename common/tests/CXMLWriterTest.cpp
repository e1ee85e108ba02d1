/*
 * Builds small documents with CXMLWriter and compares the resulting XML, child order and error
 * numbers. The writer keeps a cursor: Create puts it on the root, AddFolder, InsertFolder and
 * AddElement move it into the new element, and MoveBack returns it to the parent. AddItem,
 * AddIcon, AddMenu and the property calls write at the cursor and leave it there, so a folder
 * needs a matching MoveBack before its sibling is added.
 */
#include "common/CXMLWriter.h"
#include "platform/AutomationError.h"
#include "testing/TestEnvironment.h"
#include "testing/TestErrors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace qel;
using qel::test::errorNumberOf;

namespace {

// Raw format writes no indentation or line breaks, so the result can be compared with one literal.
// Printing a node, unlike saving a document, adds no XML declaration.
std::string xmlOf(pugi::xml_node n) {
    std::ostringstream s;
    n.print(s, "", pugi::format_raw);
    return s.str();
}

// Joins the names in document order, so a single comparison checks both which children exist and
// where they stand: A followed by B gives "A,B".
std::string childNames(pugi::xml_node n) {
    std::string out;
    for (pugi::xml_node c : n.children())
        out += std::string(out.empty() ? "" : ",") + c.name();
    return out;
}

} // namespace

TEST(CXMLWriter, FoldersItemsAndCursor) {
    CXMLWriter w;
    w.Create("Options", "Main");
    // The texts after the tag are attribute name and value pairs. The last pair here has an empty
    // name and leaves no attribute.
    w.AddFolder("Data", "Type", "Data", "Renameable", "True", "", "");
    w.AddItem("Offset", "12");
    w.AddIcon(3);
    w.MoveBack();
    // An empty name drops its pair even when a value is given, and the pair after it is still
    // written.
    w.AddFolder("Empty", "", "ignored", "Only", "x");
    w.MoveBack();
    EXPECT_EQ(xmlOf(*w.Document()),
              "<Options Name=\"Main\"><Data Type=\"Data\" Renameable=\"True\"><Offset>12</Offset>"
              "<IconIndex>3</IconIndex></Data><Empty Only=\"x\"/></Options>");
    // Two folders were entered and two MoveBack calls made, so the cursor is on the root again.
    EXPECT_EQ(w.Current(), w.Document()->document_element());
}

TEST(CXMLWriter, InsertFolderPositions) {
    CXMLWriter w;
    w.Create("R", "r");
    w.AddItem("A", "");
    w.AddItem("B", "");
    struct Case {
        // Counts the children that stay in front of the new folder: 2 in "First,A,B" puts Mid
        // after A. An index equal to the count, above it or negative appends at the end.
        int32_t index;
        const char* tag;
        const char* order;
    } cases[] = {{0, "First", "First,A,B"},
                 {2, "Mid", "First,A,Mid,B"},
                 {4, "AtCount", "First,A,Mid,B,AtCount"},
                 {99, "Above", "First,A,Mid,B,AtCount,Above"},
                 {-1, "Negative", "First,A,Mid,B,AtCount,Above,Negative"}};
    // The rows share one writer and build on each other, so their order matters: index 4 is the
    // count because two folders were inserted before it.
    for (const auto& c : cases) {
        w.InsertFolder(c.index, c.tag, "Type", c.tag);
        EXPECT_STREQ(w.Current().name(), c.tag);
        // Without this the next folder would go inside the one just inserted, not beside it.
        w.MoveBack();
        EXPECT_EQ(childNames(w.Current()), c.order) << c.index;
    }
}

TEST(CXMLWriter, AddPropertyShapes) {
    struct Case {
        const char* type;
        bool hidden;
        const char* def;
        // Limits and both list texts are passed in each row, but not each row writes them: a
        // visible Text gets none of the four, a hidden one gets them all. Default is left out when
        // its text is empty, as in the Hex row, and Hidden appears just for hidden properties.
        const char* children;
    } cases[] = {
        {"Numeric", false, "5", "DisplayName,Type,Offset,Category,Default,Min,Max"},
        {"Hex", false, "", "DisplayName,Type,Offset,Category,Min,Max"},
        {"List", false, "1", "DisplayName,Type,Offset,Category,Default,Min,Max,List,ListData"},
        {"Text", false, "a", "DisplayName,Type,Offset,Category,Default"},
        {"Text", true, "a",
         "DisplayName,Type,Offset,Category,Hidden,Default,Min,Max,List,ListData"},
        {"Boolean", true, "", "DisplayName,Type,Offset,Category,Hidden"},
    };
    for (const auto& c : cases) {
        CXMLWriter w;
        w.Create("O", "o");
        // The literals are split after the escape because a hex escape takes in as many hex digits
        // as follow: "\x01b" would be the one character 0x1B instead of 0x01 and "b".
        w.AddProperty("[P]", "", c.type, 12, 0, 65535,
                      "a\x01"
                      "b",
                      "1\x01"
                      "2",
                      c.hidden, c.def, "Cat", "", "");
        // AddProperty leaves the cursor on the root, so the new property is its first child.
        pugi::xml_node p = w.Current().first_child();
        EXPECT_EQ(childNames(p), c.children) << c.type << c.hidden;
        EXPECT_STREQ(p.attribute("Type").value(), "Property");
        EXPECT_STREQ(p.attribute("Name").value(), "[P]");
        EXPECT_STREQ(p.child_value("Offset"), "12");
        EXPECT_STREQ(p.child("DisplayName").child_value(), "") << "written even when empty";
        // Rows without limits have no Max child, and child_value would give an empty text for
        // them.
        if (p.child("Max")) {
            EXPECT_STREQ(p.child_value("Max"), "65535");
        }
        if (p.child("List")) {
            EXPECT_STREQ(p.child_value("List"), "a\x01"
                                                "b");
        }
        EXPECT_EQ(w.Current(), w.Document()->document_element());
    }
    // All optional texts given: their fixed order.
    CXMLWriter w;
    w.Create("O", "o");
    // Hidden again, but with empty list texts: the limits are written and the two list elements
    // are not.
    w.AddProperty("[Q]", "Q", "Numeric", -1, -2.5, 1e6, "", "", true, "3", "C", "D", "H");
    EXPECT_EQ(childNames(w.Current().first_child()),
              "DisplayName,Type,Offset,HiddenInInstance,Category,Description,Hidden,Default,Min,"
              "Max");
    EXPECT_STREQ(w.Current().first_child().child_value("Min"), "-2.5");
    // A label writes nothing and leaves the cursor.
    w.AddFolder("F");
    w.AddProperty("[L]", "L", "Label", 0, 0, 0, "", "", false, "", "", "", "");
    // Equal iterators mean that the new folder has no children, so not even an empty property was
    // left behind.
    EXPECT_TRUE(w.Current().children().begin() == w.Current().children().end());
    EXPECT_STREQ(w.Current().name(), "F");
}

TEST(CXMLWriter, MenusAndPropertyValues) {
    CXMLWriter w;
    w.Create("O", "o");
    w.AddMenu("Open", 61, 0, false, false);
    // Compared with the entry above, the two flags turn the tag and its Type from Menu to
    // PortsMenu and DisableOnOffline from False to True. An icon index of 0 is still written.
    w.AddMenu("/dev/ttyS0", 100, 2, true, true);
    w.SetProperty("[Length]", 4);
    w.SetProperty("[Ratio]", 0.25);
    // The value holds the characters that need care in an attribute. The apostrophe may stay as it
    // is because the attribute is enclosed in double quotes.
    w.SetPropertyString("[Name]", "a<b&\"c'");
    EXPECT_EQ(xmlOf(*w.Document()),
              "<O Name=\"o\"><Menu Type=\"Menu\" Name=\"Open\"><ActionIndex>61</ActionIndex>"
              "<IconIndex>0</IconIndex><DisableOnOffline>False</DisableOnOffline></Menu>"
              "<PortsMenu Type=\"PortsMenu\" Name=\"/dev/ttyS0\"><ActionIndex>100</ActionIndex>"
              "<IconIndex>2</IconIndex><DisableOnOffline>True</DisableOnOffline></PortsMenu>"
              "<Property Name=\"[Length]\" Value=\"4\"/><Property Name=\"[Ratio]\" "
              "Value=\"0.25\"/><Property Name=\"[Name]\" Value=\"a&lt;b&amp;&quot;c'\"/></O>");
}

TEST(CXMLWriter, ElementsFromElsewhereAndDocumentSwap) {
    pugi::xml_document other;
    other.load_string("<Device Type=\"Fieldbus\"><Property Name=\"a\" Value=\"1\"/></Device>");
    CXMLWriter w;
    w.Create("Config", "c");
    // A pugixml node belongs to its document and cannot be moved to another, so the result is a
    // new node. Callers go on with the returned node, not with the one they passed.
    pugi::xml_node added = w.AddElement(other.document_element());
    EXPECT_EQ(w.Current(), added);
    EXPECT_EQ(added.root(), w.Document()->root()) << "the element must live in the writer's doc";
    w.SetProperty("b", 2);
    // One property came along with the copied element and one was added at the cursor, so the copy
    // includes the children.
    EXPECT_EQ(std::distance(added.children().begin(), added.children().end()), 2);
    w.MoveBack();
    w.AddChild(added.first_child()); // same document: moved
    // The first property was taken out of the element, which leaves the one named "b".
    EXPECT_EQ(std::distance(added.children().begin(), added.children().end()), 1);

    auto first = w.Document();
    auto replacement = std::make_shared<pugi::xml_document>();
    // Document() now gives the replacement, but the cursor stays in the old document, and AddItem
    // below still writes there.
    w.SetDocument(replacement);
    EXPECT_EQ(w.Document(), replacement);
    // Drops the test's own reference, so from here on the old document lives just as long as the
    // writer holds it.
    first.reset(); // the cursor's document must survive the swap
    w.AddItem("Still", "there");
    EXPECT_STREQ(w.Current().child_value("Still"), "there");
}

TEST(CXMLWriter, MisuseRaisesInsteadOfCorrupting) {
    CXMLWriter w;
    EXPECT_EQ(errorNumberOf([&] { w.AddItem("A", "x"); }), 91) << "before Create";
    // An XML name cannot start with a digit. The failed call does not spoil the writer: Create
    // succeeds on the next line.
    EXPECT_EQ(errorNumberOf([&] { w.Create("1bad", "n"); }), rterr::InvalidCall);
    w.Create("R", "r");
    EXPECT_EQ(errorNumberOf([&] { w.AddFolder("bad tag"); }), rterr::InvalidCall);
    EXPECT_EQ(errorNumberOf([&] { w.AddFolder("F", "bad attr", "v"); }), rterr::InvalidCall);
    // This also shows that the failed calls left the cursor on the root. Had AddFolder entered F
    // before rejecting the attribute, MoveBack would stop at the root and "Second" would be added
    // without an error.
    w.MoveBack(); // from the root: the document node, no element
    EXPECT_EQ(errorNumberOf([&] { w.AddFolder("Second"); }), 91) << "would add a second root";
    EXPECT_EQ(errorNumberOf([&] { w.MoveBack(); }), 91);
    EXPECT_EQ(errorNumberOf([&] { w.SetDocument(nullptr); }), 91);
}

TEST(CXMLWriter, SaveWritesAndReportsFailure) {
    namespace fs = std::filesystem;
    CXMLWriter w;
    w.Create("R", "r");
    w.SetProperty("p", 1);
    const test::TempDir dir;
    const fs::path p = dir / "writer.xml";
    w.Save(p.string());
    // Reads the file into a fresh document, so the check depends on what reached the disk and not
    // on the writer's memory.
    pugi::xml_document back;
    ASSERT_TRUE(back.load_file(p.c_str()));
    EXPECT_STREQ(back.document_element().child("Property").attribute("Value").value(), "1");
    // Caught by hand because the description matters here as well: it must name the path that
    // could not be written.
    try {
        w.Save("/nonexistent-folder/x.xml");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_NE(e.description().find("/nonexistent-folder/x.xml"), std::string::npos);
    }
}
