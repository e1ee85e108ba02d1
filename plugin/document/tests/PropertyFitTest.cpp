// Whether element values fit their definitions: nothing the engine builds is refused, and each
// kind of value it could not read, show or write is found, with what the user knows it by.
#include "ConfigIOSupport.h"
#include "EngineDocuments.h"

#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/PropertyFit.h"

namespace kivdoc {

namespace {

using Fault = kiv::PropertyMisfit::Fault;

// What the engine builds passes whole: the largest configuration of every shipped pair.
TEST_F(ConfigIOFixture, EveryConfigurationTheEngineBuildsFits) {
    // Runs every shipped pair in one test; the trace puts the pair's name into the failure
    // message, which otherwise would not tell which pair failed.
    for (const ShippedPair& pair : shippedPairs()) {
        SCOPED_TRACE(pair.name);
        // The pair is put in place first, because both calls below work with the fixture's state
        // and options.
        useShipped(pair.interfaceIndex, pair.protocolIndex);
        const auto config = kiv::BuildLargestConfiguration(state, *options).config;
        const auto misfit = kiv::FindPropertyMisfit(config->document_element(), *options);
        // The operands behind the assertion are evaluated only when it fails, so the empty
        // optional of a passing pair is not dereferenced.
        EXPECT_FALSE(misfit) << misfit->element << " " << misfit->property << " \"" << misfit->value
                             << "\"";
    }
}

// Definitions of each sort a value meets: a range, a stored text without range (a word, or two
// for the 4-byte kinds), an unstored text, and the computed frame-object count.
const char* const kOptions = R"(<Options>
  <Folder Type="Node">
    <Property Type="Property" Name="[SlaveAddress]"><DisplayName>Slave address</DisplayName>
      <Type>Numeric</Type><Min>1</Min><Max>247</Max><Offset>-1</Offset></Property>
  </Folder>
  <Folder Type="Transaction">
    <Property Type="Property" Name="[NumberOfFrameObjects]"><DisplayName>Objects</DisplayName>
      <Type>Numeric</Type><Min>0</Min><Max>5</Max><Offset>6</Offset></Property>
    <Property Type="Property" Name="[Remark]"><DisplayName>Remark</DisplayName>
      <Type>Text</Type><Offset>-1</Offset></Property>
  </Folder>
  <Folder Type="Word">
    <Property Type="Property" Name="[Value]"><Type>Text</Type><Offset>2</Offset></Property>
  </Folder>
  <Folder Type="DWord">
    <Property Type="Property" Name="[Value]"><DisplayName>Long value</DisplayName>
      <Type>Hex</Type><Offset>2</Offset></Property>
  </Folder>
</Options>)";

// One table drives the test: the content of each row is put into a Node named Pump, and the first
// misfit found there is compared field by field with the row.
TEST(PropertyFit, FindsTheFirstValueThatDoesNotFit) {
    const auto options = parse(kOptions);
    struct Case {
        const char* what;
        std::string node; // the node's content
        // Empty means that the whole content fits; the expectations after it are then not
        // compared.
        std::optional<Fault> fault;
        const char *element, *displayName, *value;
        // The bounds the misfit reports. The rows expect them for OutOfRange alone, taken from the
        // definition's Min and Max (1 and 247) or from the width of the stored text (0 to 65535
        // for one word); for the other faults both are 0.
        double low, high;
    };
    // attrs is pasted straight behind the Name attribute, so it has to begin with a space, as in
    // the row "name mark".
    const auto query = [](const std::string& body, const std::string& attrs = "") {
        return "<Transaction Type=\"Transaction\" Name=\"Query\"" + attrs + ">" + body +
               "</Transaction>";
    };
    // In the first row "247" is the top of its range, and "65535" and "4294967295" are the largest
    // numbers one and two words hold. "any text" passes because [Remark] is a text that is not
    // stored, "x" because the object count is computed, "y" because [Unknown] has no definition.
    // [SlaveAddress] has Offset -1 too, yet its range still counts.
    const Case cases[] = {
        {"all fit",
         prop("[SlaveAddress]", "247") +
             query(prop("[Remark]", "any text") + prop("[NumberOfFrameObjects]", "x") +
                   prop("[Unknown]", "y") + fo("Word", prop("[Value]", "65535")) +
                   fo("DWord", prop("[Value]", "4294967295"))),
         std::nullopt, "", "", "", 0, 0},
        {"empty value reads 0", query(fo("Word", prop("[Value]", ""))), std::nullopt, "", "", "", 0,
         0},
        {"no number", prop("[SlaveAddress]", "seven"), Fault::NotANumber, "Pump", "Slave address",
         "seven", 0, 0},
        {"a sign", prop("[SlaveAddress]", "-1"), Fault::NotANumber, "Pump", "Slave address", "-1",
         0, 0},
        {"above the range", prop("[SlaveAddress]", "248"), Fault::OutOfRange, "Pump",
         "Slave address", "248", 1, 247},
        {"below the range", prop("[SlaveAddress]", "0"), Fault::OutOfRange, "Pump", "Slave address",
         "0", 1, 247},
        {"empty where 0 lies outside the range", prop("[SlaveAddress]", ""), Fault::Missing, "Pump",
         "Slave address", "", 0, 0},
        {"no value attribute where 0 lies outside the range",
         "<Property Type=\"Property\" Name=\"[SlaveAddress]\"/>", Fault::Missing, "Pump",
         "Slave address", "", 0, 0},
        {"past a word, named by its definition's name", query(fo("Word", prop("[Value]", "65536"))),
         Fault::OutOfRange, "Word", "[Value]", "65536", 0, 65535},
        {"past two words", query(fo("DWord", prop("[Value]", "4294967296"))), Fault::OutOfRange,
         "DWord", "Long value", "4294967296", 0, 4294967295.0},
        {"stored text no number", query(fo("Word", prop("[Value]", "0x10"))), Fault::NotANumber,
         "Word", "[Value]", "0x10", 0, 0},
        {"name mark", query("", " UserName=\"one\""), Fault::NotANumber, "Query", "UserName", "one",
         0, 0},
        {"the first in document order",
         query(fo("Word", prop("[Value]", "x"))) + prop("[SlaveAddress]", "y"), Fault::NotANumber,
         "Pump", "Slave address", "y", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto doc = parse("<Node Type=\"Node\" Name=\"Pump\">" + c.node + "</Node>");
        const auto misfit = kiv::FindPropertyMisfit(doc->document_element(), *options);
        // An ASSERT, because the lines below dereference both optionals and rely on them being
        // filled or empty together.
        ASSERT_EQ(misfit.has_value(), c.fault.has_value())
            << (misfit ? misfit->property + " \"" + misfit->value + "\"" : "");
        if (!misfit) {
            continue;
        }
        EXPECT_EQ(misfit->fault, *c.fault);
        EXPECT_EQ(misfit->element, c.element);
        // A definition without DisplayName is reported by its property name: [Value] for Word, but
        // "Long value" for DWord.
        EXPECT_EQ(misfit->displayName, c.displayName);
        EXPECT_EQ(misfit->value, c.value);
        // Exact comparison works here, since a double holds whole numbers up to 4294967295 without
        // rounding.
        EXPECT_EQ(misfit->low, c.low);
        EXPECT_EQ(misfit->high, c.high);
    }
}

// A file may nest without limit; the walk does not recurse.
TEST(PropertyFit, DeepNestingIsWalkedToTheEnd) {
    const auto options = parse(kOptions);
    std::string deep;
    // A walk that called itself once per level would need 100000 nested calls here and could run
    // out of stack.
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    // The value is a misfit by intent: if the walk read it, the first check below would report
    // NotANumber.
    deep += prop("[SlaveAddress]", "x");
    for (int i = 0; i < 100000; ++i) {
        deep += "</a>";
    }
    const auto doc = parse("<Node Type=\"Node\" Name=\"Pump\">" + deep + "</Node>");
    EXPECT_FALSE(kiv::FindPropertyMisfit(doc->document_element(), *options))
        << "a property below an element of no known type is not read";
    // The typed Node is a sibling behind the deep branch, so the walk reaches it only after
    // climbing back through all the levels.
    const auto typed =
        parse("<Node Type=\"Node\" Name=\"Pump\">" + deep + "<Node Type=\"Node\" Name=\"Inner\">" +
              prop("[SlaveAddress]", "x") + "</Node></Node>");
    const auto misfit = kiv::FindPropertyMisfit(typed->document_element(), *options);
    ASSERT_TRUE(misfit);
    // The deep "x" comes earlier in the document; naming Inner therefore also shows that it was
    // passed over again.
    EXPECT_EQ(misfit->element, "Inner");
}

} // namespace
} // namespace kivdoc
