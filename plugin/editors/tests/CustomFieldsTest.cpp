// The custom mailbox fields: code allocation, lookups, the property names, and the current
// value of a field in a configuration.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/AutomationError.h"
#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/editors/tests/MailboxTestSupport.h"
#include "plugin/model/OCFileHandler.h"

namespace kiv::test {
namespace {

// Exercises CmbxCustomFields as a list addressed by 1-based index, by caption, by negative code
// and by property name, where index 0 stands for "no such field". Codes come in groups of twenty
// under a root such as -20 or -40, and adding, replacing and removing fields all turn on which
// codes of a group are free. The later tests send the list through an OCFileHandler and compare
// what comes back, then read a field's current value from configuration and options XML. This
// helper fills in the arguments that most tests do not care about, with limits 0 to 255.
bool add(CmbxCustomFields& list, const std::string& caption, int32_t code, int32_t bytes = 1) {
    return list.Add(caption, bytes, code, "", "", 0, "", "", 0, 255, true);
}

// Walks the list in index order, so one comparison checks the codes and the places of the fields
// together.
std::vector<int32_t> codes(const CmbxCustomFields& list) {
    std::vector<int32_t> result;
    for (int32_t i = 1; i <= list.Count(); ++i)
        result.push_back(list.iType(i));
    return result;
}

// A group runs from its root to root - 19, and the requested code only selects the group: -47 lies
// in -40 to -59, so with that group empty the field gets -40.
TEST(CustomFields, AddPicksTheFirstFreeCodeOfTheGroup) {
    CmbxCustomFields list;
    for (int i = 0; i < 4; ++i)
        add(list, "d" + std::to_string(i), -20);
    add(list, "ip", -60, 4);
    add(list, "odd", -5);
    add(list, "hex", -47);  // any code of the group starts at its root
    add(list, "teen", -15); // root 0 is no group: kept as given
    EXPECT_EQ(codes(list), (std::vector<int32_t>{-20, -21, -22, -23, -60, -5, -40, -15}));

    // Removing "d0" frees -20 while -21 to -23 stay taken. The next field fills that gap and does
    // not go on to -24.
    list.Remove("d0");
    add(list, "again", -20);
    EXPECT_EQ(list.iType(list.Index("again")), -20);
    EXPECT_FALSE(list.Needed(list.Index("again")));
}

// Twenty fields use up -80 to -99. A twenty-first would need -100, which is outside the group, so
// Add returns false and leaves the list as it was.
TEST(CustomFields, AFullGroupRefusesTheTwentyFirstField) {
    CmbxCustomFields list;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(add(list, "f" + std::to_string(i), -80));
    EXPECT_EQ(list.iType(20), -99);
    EXPECT_FALSE(add(list, "one too many", -80));
    EXPECT_EQ(list.Count(), 20);
    EXPECT_EQ(list.Index("one too many"), 0);
    // Other groups still take fields.
    EXPECT_TRUE(add(list, "decimal", -20));
}

// An edited field keeps its place, and its code while it stays in its group; messages refer to
// fields by code.
TEST(CustomFields, ReplaceKeepsPlaceAndCodeWithinTheGroup) {
    CmbxCustomFields list;
    for (const char* c : {"a", "b", "c"})
        add(list, c, -20);
    add(list, "h", -40);
    // This is a copy: changes to it reach the list only through Replace.
    MbxCustomField edited = list.Field(2);
    edited.Caption = "b2";
    edited.iType = -20; // the root, as the list editor passes it
    // Marked after the copy was taken, so the mark that is still there after Replace comes from
    // the list's entry and not from the copy.
    list.SetNeeded(2, true);
    ASSERT_TRUE(list.Replace(2, edited));
    EXPECT_EQ(list.Caption(2), "b2");
    EXPECT_EQ(codes(list), (std::vector<int32_t>{-20, -21, -22, -40}));
    EXPECT_TRUE(list.Needed(2));

    // Into another group: the new group's first free code, still at its place.
    edited.iType = -40;
    // -40 belongs to "h", so the moved field gets -41, and -21 becomes a gap in its old group.
    ASSERT_TRUE(list.Replace(2, edited));
    EXPECT_EQ(codes(list), (std::vector<int32_t>{-20, -41, -22, -40}));
    // And back: -21 is free again.
    edited.iType = -20;
    ASSERT_TRUE(list.Replace(2, edited));
    EXPECT_EQ(codes(list), (std::vector<int32_t>{-20, -21, -22, -40}));

    // A full group refuses and nothing changes; so do a bad width and a bad index.
    for (int i = 0; i < 19; ++i)
        add(list, "x" + std::to_string(i), -40);
    // "h" and the nineteen new fields fill -40 to -59. The snapshot shows that none of the refused
    // calls below changes the list.
    const CmbxCustomFields before = list;
    edited.iType = -40;
    EXPECT_FALSE(list.Replace(2, edited));
    // The root goes back to the field's own group, so that the width of 3 is the only reason left
    // to refuse.
    edited.iType = -20;
    edited.NumOfBytes = 3;
    EXPECT_FALSE(list.Replace(2, edited));
    // With a valid width again, only the index can be at fault in the next two calls: 0 is below
    // the first field, Count() + 1 just past the last.
    edited.NumOfBytes = 1;
    EXPECT_FALSE(list.Replace(0, edited));
    EXPECT_FALSE(list.Replace(list.Count() + 1, edited));
    EXPECT_EQ(list, before);

    // Only the first call removes a field. Indexes 0 and 99 name none and are ignored, so the
    // count falls by one and "c" moves up from 3 to 2.
    list.RemoveAt(2);
    list.RemoveAt(0);
    list.RemoveAt(99);
    EXPECT_EQ(list.Count(), before.Count() - 1);
    EXPECT_EQ(list.Caption(2), "c");
}

// Captions need not be unique. Index finds the first match, and Remove takes out only that one, so
// the second "Speed" with code -40 survives.
TEST(CustomFields, LookupsAndTheEmptyIndexZero) {
    CmbxCustomFields list;
    add(list, "Speed", -20);
    add(list, "Speed", -40);
    add(list, "Mode", -80);
    EXPECT_EQ(list.Index("speed"), 0); // case matters
    EXPECT_EQ(list.Index("Speed"), 1);
    EXPECT_EQ(list.IndexFromType(-40), 2);
    EXPECT_EQ(list.IndexFromType(-41), 0);
    list.Remove("Speed");
    EXPECT_EQ(codes(list), (std::vector<int32_t>{-40, -80}));
    list.Remove("nothing");
    EXPECT_EQ(list.Count(), 2);

    // Two fields are left, so 3 is just past the end. Reading at an index without a field gives
    // empty or zero values and does not throw.
    for (int32_t index : {0, 3, -1}) {
        EXPECT_EQ(list.Caption(index), "");
        EXPECT_EQ(list.iTypeRoot(index), 0);
        EXPECT_EQ(list.NumOfBytes(index), 0);
        EXPECT_EQ(list.Value(index), 0);
        EXPECT_FALSE(list.Visible(index));
    }
    list.SetNeeded(2, true);
    list.SetNeeded(0, true); // no field there: nothing happens
    EXPECT_TRUE(list.Needed(2));
    EXPECT_FALSE(list.Needed(0));
}

// The root is the group's code nearest zero: -39 still belongs to -20, while -40 opens the next
// group. Codes above -20, such as -5, have root 0.
TEST(CustomFields, GroupRoots) {
    const std::pair<int32_t, int32_t> cases[] = {{-20, -20}, {-39, -20}, {-40, -40}, {-59, -40},
                                                 {-60, -60}, {-99, -80}, {-5, 0}};
    // A new list for each case keeps a code taken by an earlier case from affecting the result.
    for (const auto& [code, root] : cases) {
        CmbxCustomFields list;
        add(list, "f", code);
        // Add keeps the code's group; the root is the same for every code of it.
        EXPECT_EQ(list.iTypeRoot(1), root) << code;
        EXPECT_EQ(MbxTypeRoot(code), root) << code;
    }
}

// A property name carries the field's code, not its index: the third field was added under -40,
// which "b" holds, so its name contains -41.
TEST(CustomFields, PropertyNames) {
    CmbxCustomFields list;
    add(list, "a", -20);
    add(list, "b", -40);
    add(list, "c", -40);
    EXPECT_EQ(list.XMLIdentifier(1), "[MailboxCustomMessages%%-20%%]");
    EXPECT_EQ(list.XMLIdentifier(3), "[MailboxCustomMessages%%-41%%]");
    // The first pair of %% marks decides, so the third text finds -40 at index 2 and ignores -20.
    // A missing closing mark, a text that is no number and a code without a field all give 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"[MailboxCustomMessages%%-41%%]", 3},
        {"[MailboxCustomMessages%%-20%%]", 1},
        {"x%%-40%%y%%-20%%", 2},
        {"[MailboxCustomMessages]", 0},
        {"%%-41", 0},
        {"%%abc%%", 0},
        {"%%-99999%%", 0},
        {"", 0},
    };
    for (const auto& [text, index] : cases)
        EXPECT_EQ(list.IndexFromXMLIdentifier(text), index) << text;
}

TEST(CustomFields, SaveAndLoadKeepEveryField) {
    TempDir dir;
    const auto path = (dir.path() / "fields.bin").string();
    CmbxCustomFields list;
    // The second literal is split because a hex escape takes in every hex digit after it: "\x011"
    // would be one escape and not byte 1 followed by the digit 1.
    list.Add("Choice", 1, -80, "Off\x01On",
             "0\x01"
             "1",
             1, "Switch", "Cat", 0, 1, false);
    // Both numbers exceed a signed 32-bit value but fit an unsigned one, so they must come back
    // without turning negative.
    list.Add("Big", 4, -20, "", "", 4294967295.0, "", "", 2147483648.0, 4294967295.0, true);
    // The needed mark is not stored: the loaded field has it cleared, and it is cleared here too
    // before the lists are compared.
    list.SetNeeded(1, true);
    {
        OCFileHandler file;
        file.OpenIt(path);
        list.Save(file);
        file.CloseIt();
    }
    CmbxCustomFields back;
    OCFileHandler file;
    file.OpenIt(path);
    back.Load(file);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Field(1).ListItems, "Off\x01On");
    EXPECT_EQ(back.Field(1).ListData, "0\x01"
                                      "1");
    EXPECT_FALSE(back.Needed(1));
    list.SetNeeded(1, false);
    EXPECT_EQ(back, list);
}

// The two values lie just outside 0 to 4294967295. Add takes them, and Save throws Overflow before
// the first byte is written.
TEST(CustomFields, NumbersOutsideThirtyTwoBitsAreNotSaved) {
    for (double bad : {-1.0, 4294967296.0}) {
        TempDir dir;
        const auto path = (dir.path() / "fields.bin").string();
        CmbxCustomFields list;
        list.Add("f", 4, -20, "", "", 0, "", "", 0, bad, true);
        OCFileHandler file;
        file.OpenIt(path);
        try {
            list.Save(file);
            ADD_FAILURE() << bad << " was saved";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::rterr::Overflow);
        }
        file.CloseIt();
        EXPECT_EQ(readBytes(path).size(), 0u) << "nothing written before the failure";
    }
}

TEST(CustomFields, OnlyWidthsOfOneTwoOrFourBytes) {
    CmbxCustomFields list;
    for (int32_t bytes : {0, 3, 8, -1, 0x7FFFFFFF})
        EXPECT_FALSE(add(list, "w" + std::to_string(bytes), -20, bytes)) << bytes;
    EXPECT_EQ(list.Count(), 0);
    for (int32_t bytes : {1, 2, 4})
        EXPECT_TRUE(add(list, "w" + std::to_string(bytes), -20, bytes)) << bytes;
    EXPECT_EQ(list.Count(), 3);

    // An empty field added by SetCount has no width: the table is not written at all.
    TempDir dir;
    const auto path = (dir.path() / "fields.bin").string();
    // Adds a fourth, empty field of width 0 behind three good ones. Save throws InvalidProperty
    // before writing even the good ones.
    list.SetCount(4);
    OCFileHandler file;
    file.OpenIt(path);
    try {
        list.Save(file);
        ADD_FAILURE() << "a field without a width was saved";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::rterr::InvalidProperty);
    }
    file.CloseIt();
    EXPECT_EQ(readBytes(path).size(), 0u);
}

// The current value of a field in a configuration and its options.
TEST(CustomFields, ValueInAConfiguration) {
    CmbxCustomFields list;
    add(list, "Station", -20, 1);
    add(list, "Ident", -40, 1);
    add(list, "Address", -60, 4);
    add(list, "Mask", -60, 4);
    add(list, "Rate", -80, 1);
    add(list, "Unset", -20, 2);
    pugi::xml_document config;
    ASSERT_TRUE(config.load_string(R"(
        <Configuration><Device Type="GWY"/>
          <Device Type="Fieldbus">
            <Property Name="[MailboxCustomMessages%%-20%%]" Value="17"/>
            <Property Name="[MailboxCustomMessages%%-40%%]" Value="255"/>
            <Property Name="[MailboxCustomMessages%%-60%%]" Value="192.168.0.1"/>
            <Property Name="[MailboxCustomMessages%%-61%%]" Value="255.255.x.0"/>
            <Property Name="[MailboxCustomMessages%%-80%%]" Value="3"/>
          </Device>
        </Configuration>)"));
    pugi::xml_document options;
    ASSERT_TRUE(options.load_string(R"(
        <Options><Folder Type="Fieldbus">
          <Property Name="[MailboxCustomMessages%%-21%%]"><Default>300</Default></Property>
        </Folder></Options>)"));
    const std::pair<int32_t, double> cases[] = {
        {-20, 17}, {-40, 255}, {-60, 3232235521.0}, {-61, 4294901760.0}, {-80, 3}, {-21, 300},
        {-22, 0},  {-1, 0}};
    for (const auto& [code, value] : cases)
        EXPECT_EQ(list.bytes(code, config, options), value) << code;
}

} // namespace
} // namespace kiv::test
