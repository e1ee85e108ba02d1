// Access to the configuration document: elements by Type, values with the definition's default,
// stored definitions, and clear errors for texts that are no numbers.
#include "DocumentTestSupport.h"
#include "EngineDocuments.h"

#include <functional>

#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"

namespace kivdoc {
namespace {

// Each definition stands for one case: an ordinary offset, no offset at all, the offset -1, a name
// that is not stored despite its offset 16, and an offset that is no number.
const char* kOptions = R"(<Options>
  <Transaction Type="Transaction">
    <Property Type="Property" Name="[Stored]"><Offset>4</Offset><Default>12</Default></Property>
    <Property Type="Property" Name="[NoOffset]"><Default>3.5</Default></Property>
    <Property Type="Property" Name="[OptionsOnly]"><Offset>-1</Offset><Default>9</Default></Property>
    <Property Type="Property" Name="[NumberOfFrameObjects]"><Offset>16</Offset></Property>
    <Property Type="Property" Name="[BadOffset]"><Offset>x</Offset></Property>
  </Transaction>
</Options>)";

// Tags and Types disagree in places: the element tagged Node inside the transaction has Type Word,
// and one FrameObject has a Type that is no kind name. [NoOffset] and [OptionsOnly] are absent
// here, so reading them has to fall back on the definitions.
const char* kConfig = R"(<Config Name="Config" NodeKey="Node-1">
  <Node Type="Node" Name="n" NodeKey="Node-2">
    <Transaction Type="Transaction" Name="t" NodeKey="Node-3" UserName="2">
      <Property Name="[Stored]" Value="7"/>
      <Property Name="[Empty]" Value=""/>
      <Property Name="[Word]" Value="seven"/>
      <Property Name="[Negative]" Value="-5"/>
      <FrameObject Type="Byte" Name="b" NodeKey="Node-4"><Property Name="[Value]" Value="1"/></FrameObject>
      <Node Type="Word" Name="tagged Node" UserName="yes"/>
      <FrameObject Type="Gadget" Name="unknown kind"/>
    </Transaction>
  </Node>
</Config>)";

// GoogleTest builds a new fixture for each test, so both texts are parsed afresh and values
// written by one test never reach another.
class ConfigurationDocument : public ::testing::Test {
protected:
    ConfigurationDocument() : options(parse(kOptions)), config(parse(kConfig)) {}
    pugi::xml_node transaction() const { return kiv::FindByNodeKey(*config, "Node-3"); }
    std::shared_ptr<pugi::xml_document> options, config;
};

// Two elements carry the tag Node but only one has that Type, hence the count of 1. The other is
// found as Word and counts as a frame object, while the Gadget is left out in spite of its
// FrameObject tag.
TEST_F(ConfigurationDocument, ElementsAreFoundByTypeNeverByTag) {
    EXPECT_EQ(kiv::DescendantsOfType(*config, "Node").size(), 1u);
    EXPECT_EQ(kiv::DescendantsOfType(*config, "Word").size(), 1u);
    // Frame objects are the children whose Type is a kind name.
    const auto objects = kiv::FrameObjects(transaction());
    // Has to be an ASSERT: the lines below index into the list and must not run if it is shorter.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_STREQ(objects[0].attribute("Name").value(), "b");
    EXPECT_STREQ(objects[1].attribute("Name").value(), "tagged Node");
    // The search includes the root element itself, not just what lies below it.
    EXPECT_EQ(kiv::FindByNodeKey(*config, "Node-1"), config->document_element());
    EXPECT_EQ(kiv::FindByNodeKey(*config, "Node-4"), objects[0]);
    EXPECT_FALSE(kiv::FindByNodeKey(*config, ""));
    EXPECT_FALSE(kiv::FindByNodeKey(*config, "Node-9"));
}

TEST_F(ConfigurationDocument, MissingPropertyReadsAsItsDefinitionsDefault) {
    struct Case {
        std::string property;
        double value;
    } cases[] = {
        {"[Stored]", 7},      // own value
        {"[NoOffset]", 3.5},  // missing: the definition's default
        {"[OptionsOnly]", 9}, // never stored, always the default
        {"[Empty]", 0},       // an empty value reads 0
        {"[Unknown]", 0},     // neither property nor definition
    };
    // Runs before the writes below, which change two of the values expected here.
    for (const Case& c : cases) {
        EXPECT_EQ(kiv::PropertyValue(transaction(), c.property, *options), c.value) << c.property;
    }
    EXPECT_EQ(kiv::PropertyText(transaction(), "[NoOffset]", *options), "3.5");
    // The transaction has no [NoOffset] of its own, so this write has to add the property; from
    // then on 4.25 hides the default 3.5. The 70000 lies above the 16-bit limit of 65535 and must
    // come back whole, as plain digits.
    kiv::SetPropertyValue(transaction(), "[NoOffset]", 4.25);
    kiv::SetPropertyValue(transaction(), "[Stored]", 70000);
    EXPECT_EQ(kiv::PropertyValue(transaction(), "[NoOffset]", *options), 4.25);
    EXPECT_EQ(kiv::PropertyText(transaction(), "[Stored]", *options), "70000");
}

// A missing offset still counts as stored; it is the offset -1 that marks a definition as options
// only. [NumberOfFrameObjects] is the exception by name, refused although its offset is 16.
TEST_F(ConfigurationDocument, OnlyDefinitionsWithAPlaceInTheImageAreStored) {
    const pugi::xml_node folder = kiv::OptionsFolder(*options, "Transaction");
    struct Case {
        std::string name;
        bool stored;
    } cases[] = {{"[Stored]", true},
                 {"[NoOffset]", true},
                 {"[OptionsOnly]", false},
                 {"[NumberOfFrameObjects]", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(kiv::IsStoredDefinition(kiv::PropertyDefinition(folder, c.name)), c.stored)
            << c.name;
    }
}

// Each case runs a call that must throw, then checks the error number and that the description
// quotes the culprit. The prefixed "0" explains the sign case: "-5" becomes "0-5", which is no
// number, whereas an empty value becomes "0" and reads as 0.
TEST_F(ConfigurationDocument, TextsThatAreNoNumbersRaiseATypeMismatchNamingThem) {
    const pugi::xml_node folder = kiv::OptionsFolder(*options, "Transaction");
    const pugi::xml_node odd = kiv::DescendantsOfType(*config, "Word").front();
    struct Case {
        std::string what;
        std::function<void()> call;
        std::string mentions;
    } cases[] = {
        {"word value", [&] { kiv::PropertyValue(transaction(), "[Word]", *options); }, "\"seven\""},
        // Values are read with "0" in front, so a sign is no number.
        {"negative value", [&] { kiv::PropertyValue(transaction(), "[Negative]", *options); },
         "\"-5\""},
        {"lookup", [&] { kiv::LookupPropertyValue(transaction(), "[Word]", *options); }, "[Word]"},
        {"user name", [&] { kiv::UserNameOf(odd); }, "\"yes\""},
        {"offset", [&] { kiv::DefinitionOffset(kiv::PropertyDefinition(folder, "[BadOffset]")); },
         "\"x\""},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only if the call returned normally; without it a case that raises nothing
            // would pass unnoticed.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::rterr::TypeMismatch) << c.what;
            EXPECT_NE(e.description().find(c.mentions), std::string::npos)
                << c.what << ": " << e.description();
        }
    }
    // The counterpart to the "yes" case: a numeric UserName is read as its number, and an element
    // without the attribute gives 0 instead of an error.
    EXPECT_EQ(kiv::UserNameOf(transaction()), 2);
    EXPECT_EQ(kiv::UserNameOf(kiv::FindByNodeKey(*config, "Node-2")), 0);
}

} // namespace
} // namespace kivdoc
