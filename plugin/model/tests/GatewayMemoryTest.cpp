/*
 * Tests how much gateway memory a configuration occupies, whether a further object would fit, and
 * how single options and properties are read. The functions under test take their data from two
 * XML documents: the option definitions, loaded afresh for each test, and the configuration, which
 * makeConfig replaces for each case. Addresses fall into three areas that start at 0, 512 and
 * 1024, and the expected sizes are traced from those bases.
 */
#include "plugin/model/GatewayMemory.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/AutomationError.h"
#include "testing/AreaOptions.h"

using namespace kiv;

namespace {

// The area definitions with a status item list (two names share code 5), a limit without a
// default and an inherited node property.
std::string memoryOptions() {
    // List and ListData are separated by character 1 and paired by position, which gives Twice A
    // and Twice B the same code 5.
    return qel::test::areaOptions(
        R"(<Property Type="Property" Name="[FBStatusItems]">
      <List>Running&#1;Stopped&#1;Twice A&#1;Twice B</List>
      <ListData>0&#1;1&#1;5&#1;5</ListData>
    </Property>
    <Property Type="Property" Name="[TransactionLimit]"/>)",
        R"(<Property Type="Property" Name="[Speed]"><Default>9</Default></Property>)");
}

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(options.load_string(memoryOptions().c_str())); }

    // A configuration with a GWY element and a transaction holding the given data objects.
    void makeConfig(int handshake, std::vector<std::pair<int, int>> data = {}, int debug = 0,
                    const std::string& transactionProps = {}) {
        // The gateway element comes first inside Configuration; the counter test relies on this
        // when it reaches it with two first_child calls. The transaction properties precede the
        // data objects.
        const std::string xml = "<Configuration>" + qel::test::gatewayElement(handshake, debug) +
                                "<Device Type=\"Transaction\">" + transactionProps +
                                qel::test::dataObjects(data) + "</Device></Configuration>";
        config.reset();
        ASSERT_TRUE(config.load_string(xml.c_str()));
    }
    UsedAreas used() { return UsedAreaSizes(options, config); }
    // Asks about a new object of n bytes at address a, measured against whatever configuration
    // makeConfig loaded last.
    bool overflow(int dir, int a, int n) {
        return AreaOverflow(dir, a, static_cast<int16_t>(n), options, config);
    }

    pugi::xml_document options;
    pugi::xml_document config;
};

TEST_F(MemoryTest, UsedAreaSizes) {
    struct Case {
        int handshake;
        std::vector<std::pair<int, int>> data;
        int in, inOut, all;
    };
    // Each pair is address and length. An area's use is its highest end, not a sum of lengths, and
    // the three results accumulate. With handshake 0, two bytes are taken in each of the first two
    // areas. For {600, 10} the second area ends at 600 - 512 + 10 = 98, so with the 2 input bytes
    // inOutUse is 100. In the fifth case 100 + 0 + (1030 - 1024 + 6) gives 112.
    const Case cases[] = {
        {0, {}, 2, 4, 4},
        {3, {}, 0, 0, 0},
        {0, {{600, 10}}, 2, 100, 100},
        {0, {{510, 4}}, 514, 516, 516},
        {3, {{1030, 6}, {100, 0}}, 100, 100, 112},
        {3, {{1024, 1021}}, 0, 0, 1021},
    };
    for (const auto& c : cases) {
        makeConfig(c.handshake, c.data);
        const auto u = used();
        EXPECT_EQ(u.inUse, c.in);
        EXPECT_EQ(u.inOutUse, c.inOut);
        EXPECT_EQ(u.allUse, c.all);
    }
}

TEST_F(MemoryTest, CountersAndTriggersUseMemory) {
    // Debug 4 enables both counters: receive at 700 (default), transmit at 20.
    makeConfig(3, {}, 4,
               "<Property Name=\"[InstanceType]\" Value=\"2\"/>"
               "<Property Name=\"[TriggerByte]\" Value=\"1\"/>"
               "<Property Name=\"[TriggerAddress]\" Value=\"1030\"/>");
    const auto u = used();
    // Counters and trigger byte take one byte each: address 20 needs 21 bytes, 700 needs 700 - 512
    // + 1 = 189, and 1030 needs 1030 - 1024 + 1 = 7.
    EXPECT_EQ(u.inUse, 21);
    EXPECT_EQ(u.inOutUse, 21 + 189);
    EXPECT_EQ(u.allUse, 21 + 189 + 7);
}

TEST_F(MemoryTest, AreaOverflowRules) {
    struct Case {
        int handshake, dir, a, n;
        bool overflow;
    };
    // Handshake 0 reserves bytes 0, 1, 512 and 513, and handshake 3 reserves none. Ending exactly
    // at a limit is allowed: 2 + 510 reaches 512 and fits. In the last row 1021 bytes fail with
    // the handshake because 4 + 1021 exceeds 1024, and pass without it.
    const Case cases[] = {
        {0, 2, 600, 4, true},  // a response into the output area
        {0, 1, 600, 4, false}, // a query from it
        {0, 1, 512, 2, true},  // handshake bytes
        {3, 1, 512, 2, false}, //
        {0, 2, 1, 2, true},    //
        {0, 1, 2, 510, false}, //
        {0, 1, 0, 511, true},  // above 510 with the handshake
        {3, 1, 0, 511, false}, //
        {3, 1, 0, 513, true},  // above 512 without it
        {0, 1, 1024, 1021, true}, {3, 1, 1024, 1021, false}, {3, 1, 1024, 1025, true},
    };
    for (const auto& c : cases) {
        makeConfig(c.handshake);
        EXPECT_EQ(overflow(c.dir, c.a, c.n), c.overflow)
            << "handshake " << c.handshake << " dir " << c.dir << " at " << c.a << " len " << c.n;
    }
    // An object already in the document that breaks the totals makes every call report.
    makeConfig(0, {{510, 4}});
    // The object at 510 ends at 514, past the 512 bytes of its area, so even a single byte at 100
    // is reported.
    EXPECT_TRUE(overflow(1, 100, 1));
    makeConfig(3, {{1024, 1000}, {600, 30}});
    EXPECT_TRUE(overflow(1, 100, 1)); // all use 1030
}

TEST_F(MemoryTest, HandshakeCollisionTestsStartAddressesOnly) {
    makeConfig(0, {{0, 8}});
    EXPECT_TRUE(HandshakeCollision(options, config));
    makeConfig(0, {{513, 1}});
    EXPECT_TRUE(HandshakeCollision(options, config));
    // Address 2 is the first one behind the handshake bytes, and an object of length 0 occupies
    // nothing, so its start at 0 does not collide.
    makeConfig(0, {{2, 8}, {0, 0}});
    EXPECT_FALSE(HandshakeCollision(options, config));
}

TEST_F(MemoryTest, MissingGwyElementIsAnError) {
    ASSERT_TRUE(config.load_string("<Configuration/>"));
    try {
        UsedAreaSizes(options, config);
        FAIL();
    } catch (const qel::AutomationError& e) {
        // 91 is the Visual Basic error number for an object reference that is not set.
        EXPECT_EQ(e.number(), 91);
    }
}

TEST_F(MemoryTest, TriggersAndCounters) {
    pugi::xml_document t;
    // The element under test is the root of the small document, so no surrounding configuration is
    // needed.
    const auto check = [&](const char* xml, bool expected) {
        ASSERT_TRUE(t.load_string(xml));
        EXPECT_EQ(IsTriggered(t.first_child(), options), expected) << xml;
    };
    check(R"(<T Type="Transaction"><P Name="[UpdateMode]" Value="4"/></T>)", true);
    check(R"(<T Type="Transaction"><P Name="[UpdateMode]" Value="3"/></T>)", false);
    check(R"(<T Type="Transaction"><P Name="[InstanceType]" Value="2"/>
             <P Name="[TriggerByte]" Value="1"/></T>)",
          true);
    // InstanceType decides which property counts: with type 3 an UpdateMode of 4 has no effect,
    // though it triggers when the type is absent.
    check(R"(<T Type="Transaction"><P Name="[InstanceType]" Value="3"/>
             <P Name="[UpdateMode]" Value="4"/></T>)",
          false);

    struct Case {
        int debug, which;
        bool enabled;
    };
    // Debug 2 enables only counter 2, debug 3 only counter 1, and debug 4 both. A counter number
    // that does not exist, such as 7, is reported as disabled.
    for (const Case& c : {Case{3, 2, false}, Case{4, 2, true}, Case{2, 2, true}, Case{2, 1, false},
                          Case{3, 1, true}, Case{4, 1, true}, Case{4, 7, false}}) {
        makeConfig(0, {}, c.debug);
        EXPECT_EQ(CounterEnabled(config.first_child().first_child(), options, c.which), c.enabled)
            << c.debug << "/" << c.which;
    }
    // A null node is a permitted argument and means disabled.
    EXPECT_FALSE(CounterEnabled(pugi::xml_node(), options, 1));
    ASSERT_TRUE(t.load_string(R"(<D Type="GWY"><P Name="[Debug]" Value="-3"/></D>)"));
    EXPECT_FALSE(CounterEnabled(t.first_child(), options, 1)); // unreadable value counts 0
}

TEST_F(MemoryTest, StartAndEndCharacters) {
    ASSERT_TRUE(config.load_string(R"(<C><S Type="Sub-network">
        <P Name="[StartCharacter]" Value="1"/><P Name="[StartCharacterValue]" Value="58"/>
        <P Name="[EndCharacter]" Value="0"/><P Name="[EndCharacterValue]" Value="13"/></S></C>)"));
    EXPECT_TRUE(HasStartCharacter(options, config));
    EXPECT_EQ(StartCharacterValue(options, config), 58);
    EXPECT_FALSE(HasEndCharacter(options, config));
    // With its flag at 0 the stored 13 is ignored and the value reads as 0.
    EXPECT_EQ(EndCharacterValue(options, config), 0);
    ASSERT_TRUE(config.load_string(R"(<C><S Type="Sub-network">
        <P Name="[StartCharacter]" Value="1"/><P Name="[StartCharacterValue]" Value="300"/></S></C>)"));
    // 300 does not fit into one byte, so reading it raises an error instead of a truncated
    // character.
    EXPECT_THROW(StartCharacterValue(options, config), qel::AutomationError);
}

TEST_F(MemoryTest, OptionLookups) {
    EXPECT_EQ(TransactionLimit(options), 0); // present without Default
    EXPECT_EQ(DataObjectsPerTransaction(options), 50);
    EXPECT_TRUE(UserCommandsAllowed(options));
    EXPECT_EQ(DefaultFieldbus(options), 0);
    EXPECT_EQ(StatusItemText(options, 1), "Stopped");
    // For the doubled code 5 StatusItemText takes the first entry and ListText the last. They also
    // differ when nothing matches: the one answers XXXX, the other the caller's default, which
    // also covers a missing property.
    EXPECT_EQ(StatusItemText(options, 5), "Twice A");
    EXPECT_EQ(StatusItemText(options, 9), "XXXX");
    EXPECT_EQ(ListText("[FBStatusItems]", 5, options, "none"), "Twice B");
    EXPECT_EQ(ListText("[FBStatusItems]", 9, options, "none"), "none");
    EXPECT_EQ(ListText("[Nothing]", 0, options, "none"), "none");
    pugi::xml_document o2;
    ASSERT_TRUE(o2.load_string(R"(<O><P Name="[UserCommands]"><Default>0</Default></P>
        <P Name="[DefaultFieldbus]"><Default>3</Default></P></O>)"));
    EXPECT_FALSE(UserCommandsAllowed(o2));
    EXPECT_EQ(DefaultFieldbus(o2), 3);
    EXPECT_TRUE(IsErrorHandlerType(2));
    EXPECT_FALSE(IsErrorHandlerType(1));
    EXPECT_FALSE(IsErrorHandlerType(-1));
}

TEST_F(MemoryTest, InheritedValueTakesTheMatchNearestTheRoot) {
    ASSERT_TRUE(config.load_string(R"(<Configuration>
      <Device Type="Sub-network"><Property Name="[Speed]" Value="5"/>
        <Device Type="Node"><Property Name="[Speed]" Value="7"/><Property Name="[Own]" Value="x"/>
          <Device Type="Transaction"><FrameObject Type="Byte"/></Device>
        </Device>
      </Device></Configuration>)"));
    const auto fo = config.select_node("//FrameObject").node();
    // Both the sub-network (5) and the node (7) lie above the frame object, and the outer one
    // wins. The default of 9 in the options is not used, since the configuration has a match.
    EXPECT_EQ(InheritedValue("[Speed]", fo, options), 5);
    EXPECT_EQ(InheritedValue("[Own]", fo, options), 0); // not a number
    EXPECT_EQ(InheritedValue("[Debug]", fo, options), 0);
    // No element in the configuration sets this property, so the default from the options applies.
    EXPECT_EQ(InheritedValue("[ReceiveCounterLocation]", fo, options), 700);
    // An apostrophe would end a quoted XPath literal; such a name must simply find nothing and
    // give 0.
    EXPECT_EQ(InheritedValue("it's", fo, options), 0);
}

} // namespace
