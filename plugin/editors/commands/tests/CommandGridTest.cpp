/*
 * Checks how Modbus frames become an editable grid and are read back, how typed numbers turn into
 * hex text, and which choices a value cell offers. The conversion tests build a transaction, show
 * it with TransactionToGrid and rebuild it with GridToTransaction, which also takes the other
 * side's grid because the owner of a value depends on what both sides show. Side 1 is the query
 * and side 2 the response. The number and choice tests run through tables of cases, with a message
 * that names the failing one.
 */
#include "plugin/editors/commands/CommandGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace kiv;

namespace {

// The frames of a command whose second frame object carries the command ID (CommandIDRef 1).
struct Frames {
    CModbusTransaction query;
    CModbusTransaction response;
};

// The arguments of Add are name, kind number, static flag, link, value, master side and editable
// flag. An entry whose master is the other side and that has neither link nor value shows
// "Depend", as the response's first and third do.
Frames sampleFrames() {
    Frames f;
    f.query.Add("Slave address", 16, false, "[SlaveAddress]", -1, 2, true); // link, other master
    f.query.Add("Function", 0x111, true, "", 7, 0, false);                  // command-ID column
    f.query.Add("Count", 17, true, "", 0, 0, true);                         // 0x0
    f.query.Add("Mask", 16, true, "", 255, 1, true);                        // 0xFF
    f.query.Add("Data", 32, false, "", -1, 0, true);                        // User
    f.query.Add("Length", 16, true, "", -1, 0, true);                       // Depend pair
    f.query.Add("Big", 18, true, "", 1e12, 0, true);                        // beyond 32 bits
    f.query.Add("Half", 18, true, "", 2.5, 0, true);                        // not whole
    f.response.Add("Slave address", 16, true, "", -1, 1, false);            // Depend
    f.response.Add("Function", 17, true, "", 3, 0, false);
    f.response.Add("Length", 16, true, "", -1, 1, true); // Depend
    return f;
}

// Shown texts and the read-back of both frames: the grid is shown, then read back as it stands.
TEST(CommandGridConversion, ShowsAndReadsBackEachKindOfValueText) {
    const Frames f = sampleFrames();
    // The last argument is the zero-based column of the command ID, so 1 marks cols[1]; the tests
    // below pass -1 for none.
    const CommandGrid q = TransactionToGrid(f.query, 1, 1);
    const CommandGrid r = TransactionToGrid(f.response, 2, 1);
    // A value beyond 32 bits keeps all its digits (1e12 is 0xE8D4A51000), while one that is not
    // whole is shown in decimal.
    const std::vector<std::string> qTexts = {"[SlaveAddress]", "ID",   "0x0",          "0xFF",
                                             "User",           "User", "0xE8D4A51000", "2.5"};
    ASSERT_EQ(q.cols.size(), qTexts.size());
    for (size_t c = 0; c < qTexts.size(); ++c)
        EXPECT_EQ(q.cols[c].Value, qTexts[c]) << "column " << c + 1;
    // 0x111 has the low byte 0x11, which is 17, the kind shown as "Word". Reading back gives 17,
    // so the upper part is not kept.
    EXPECT_EQ(q.cols[1].Kind, "Word") << "kind 0x111 shows the kind of its low byte";
    EXPECT_EQ(r.cols[0].Value, "Depend");
    EXPECT_EQ(r.cols[1].Value, "ID") << "the command-ID column shows ID on both sides";
    EXPECT_EQ(r.cols[2].Value, "Depend");
    EXPECT_FALSE(q.cols[1].Editable);
    EXPECT_TRUE(q.cols[0].Editable);

    // The user makes the query's "Length" depend on the response as well: a "Depend" pair.
    CommandGrid q2 = q;
    // Lower case on purpose: the text must be recognised whatever its case.
    q2.cols[5].Value = "depend";
    // As a double this is 2147483649; it must come back positive and not wrap to a negative
    // number.
    const double commandId = 0x80000001u; // above the signed range
    // Each side is read against the other's grid, so both grids must be in their final state
    // before either call.
    const auto tq = GridToTransaction(q2, 1, r, commandId);
    const auto tr = GridToTransaction(r, 2, q2, commandId);

    // The index is 1-based, as the transaction counts its entries, so row 6 checks q2.cols[5].
    struct Row {
        int16_t index;
        bool isStatic;
        int16_t master;
        double value;
        const char* link;
        int32_t kind;
    };
    const Row queryRows[] = {
        {1, true, 1, -1, "[SlaveAddress]", 16}, // the response's same name shows Depend
        {2, true, 0, commandId, "", 17},        // ID, kind 0x111 read back as its kind ID
        {3, true, 0, 0, "", 17},
        {4, true, 0, 255, "", 16},
        {5, false, 0, -1, "", 32},
        {6, true, 1, -1, "", 16}, // both Depend: each side owns its own
        {7, true, 0, 1e12, "", 18},
        {8, true, 0, 2.5, "", 18},
    };
    ASSERT_EQ(tq->Count(), 8);
    for (const Row& row : queryRows) {
        SCOPED_TRACE(tq->Name(row.index));
        EXPECT_EQ(tq->IsStatic(row.index), row.isStatic);
        EXPECT_EQ(tq->Master(row.index), row.master);
        EXPECT_EQ(tq->Value(row.index), row.value);
        EXPECT_EQ(tq->Link(row.index), row.link);
        EXPECT_EQ(tq->ID(row.index), row.kind);
    }
    EXPECT_EQ(tr->Master(1), 1) << "Depend in the response: the query owns the value";
    EXPECT_TRUE(tr->IsStatic(1));
    EXPECT_EQ(tr->Value(1), -1);
    // The query's own "Length" went to master 1 in the table above, so neither side waits for the
    // other.
    EXPECT_EQ(tr->Master(3), 2) << "both Depend: the response entry gets its own side";
    EXPECT_EQ(tr->Value(2), commandId);
}

TEST(CommandGridConversion, LinkBesideTheOtherSidesMasterReadsBackWithMasterZero) {
    CModbusTransaction query;
    query.Add("Address", 16, false, "[SlaveAddress]", -1, 2, true);
    const CommandGrid q = TransactionToGrid(query, 1, -1);
    // The empty grid has no column of the same name that shows "Depend", so the link gets master 0
    // and not the 2 it started with. The entry also comes back static, though it was added as not
    // static.
    const auto t = GridToTransaction(q, 1, CommandGrid{}, 0);
    EXPECT_EQ(q.cols[0].Value, "[SlaveAddress]");
    EXPECT_EQ(t->Master(1), 0);
    EXPECT_EQ(t->Link(1), "[SlaveAddress]");
    EXPECT_TRUE(t->IsStatic(1));
}

// All entries here have master 0, so nothing depends on the other side and an empty grid is enough
// to rebuild them exactly.
TEST(CommandGridConversion, OtherRowsRoundTripUnchanged) {
    CModbusTransaction t;
    t.Add("A", 16, true, "", 0, 0, true);
    t.Add("B", 17, true, "", 255, 0, false);
    t.Add("C", 18, false, "", -1, 0, true);
    t.Add("D", 3, true, "[Link]", -1, 0, false);
    // This is 0xFFFFFFFF and must return as 4294967295, not as -1, the value that stands for
    // "none".
    t.Add("E", 18, true, "", 4294967295.0, 0, true);
    t.Add("F", 0, true, "", 5, 0, true); // no kind: empty kind text, kind ID 0
    const auto back = GridToTransaction(TransactionToGrid(t, 2, -1), 2, CommandGrid{}, 0);
    EXPECT_EQ(back->entries(), t.entries());
}

TEST(CommandGridConversion, UnreadableValueTextsBecomeStaticMinusOne) {
    CommandGrid g;
    // A word, broken hex digits and an empty text each give -1 instead of an error. The unknown
    // kind name reads back as kind 0.
    g.cols = {{"A", "Byte", "seven", true}, {"B", "NoKind", "0xZZ", true}, {"C", "", "", false}};
    const auto t = GridToTransaction(g, 1, CommandGrid{}, 0);
    for (int16_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(t->Value(i), -1) << i;
        EXPECT_TRUE(t->IsStatic(i)) << i;
    }
    EXPECT_EQ(t->ID(2), 0);
}

TEST(CommandGridConversion, GridIndexOfSide) {
    EXPECT_EQ(GridIndexOf(1), 0);
    EXPECT_EQ(GridIndexOf(2), 1);
    // Only side 2 maps to the second grid; numbers that are no side, such as 0 and 7, fall back to
    // the first.
    EXPECT_EQ(GridIndexOf(0), 0);
    EXPECT_EQ(GridIndexOf(7), 0);
}

// Typed numbers of the ID box and the value cells.
TEST(CommandNumbers, TypedTextsAreNormalisedOrRefused) {
    // Decimal input may run from -2147483648 to 4294967295, and the cases just outside both ends
    // are refused. Negative numbers are shown as their 32-bit pattern, so -1 gives 0xFFFFFFFF. A
    // bare "x" works as a prefix, and "0x" without digits counts as 0.
    struct Case {
        const char* typed;
        const char* shown; // nullptr: refused
    } cases[] = {
        {"300", "0x12C"},
        {"10", "0xA"},
        {"x1a", "0x1A"},
        {"0x00ff", "0xFF"},
        {"0x", "0x0"},
        {"4294967295", "0xFFFFFFFF"},
        {"0xFFFFFFFF", "0xFFFFFFFF"},
        {"-1", "0xFFFFFFFF"},
        {"-2147483648", "0x80000000"},
        {"12.5", "0xC"}, // halves round to even
        {"13.5", "0xE"},
        {"seven", nullptr},
        {"", nullptr},
        {"NaN", nullptr},
        {"1e12", nullptr},
        {"4294967296", nullptr},
        {"-2147483649", nullptr},
        {"0xZZ", nullptr},
        {"0x-1", nullptr},
        {"0x123456789ABCDEF01234", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = NormalizeHexText(c.typed);
        if (c.shown == nullptr)
            EXPECT_FALSE(got.has_value()) << '"' << c.typed << "\" gave " << got.value_or("");
        else
            EXPECT_EQ(got.value_or("(refused)"), c.shown) << '"' << c.typed << '"';
    }
}

// What a value cell offers, by column, kind, type, scheme and the other side.
TEST(ValueChoices, PerKindTypeAndScheme) {
    // The empty first link must not be offered: no expected list below contains an empty text.
    const std::vector<std::string> links = {"", "[A]", "[B]"};
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        int column;
        bool errorHandler;
        const char* kind;
        int32_t scheme;
        // nullopt means the other side has no column of that name. Only true removes "Depend", so
        // that the two sides cannot both wait for each other.
        std::optional<bool> otherDepend;
        V expected;
    } cases[] = {
        {"command-ID column of a normal command", 2, false, "Word", 1, std::nullopt, {"ID"}},
        {"command-ID column of an error handler",
         2,
         true,
         "Word",
         1,
         std::nullopt,
         {"User", "ID", "[A]", "[B]", "Depend"}},
        {"Checksum", 3, false, "Checksum", 1, false, {"User", "Depend"}},
        {"Byte with links", 1, false, "Byte", 2, std::nullopt, {"User", "[A]", "[B]", "Depend"}},
        {"other side already Depend", 1, false, "Byte", 1, true, {"User", "[A]", "[B]"}},
        {"scheme 3 never offers Depend",
         1,
         false,
         "DWord",
         3,
         std::nullopt,
         {"User", "[A]", "[B]"}},
        {"scheme 3, Data", 4, false, "Data", 3, false, {"User"}},
        {"kind names are exact", 1, false, "word", 1, std::nullopt, {"User", "Depend"}},
    };
    for (const Case& c : cases) {
        ValueChoiceContext ctx;
        // column counts from 1 and commandIdRef from 0, so with 1 here column 2 is the command-ID
        // column.
        ctx.column = c.column;
        ctx.commandIdRef = 1;
        ctx.errorHandler = c.errorHandler;
        ctx.kind = c.kind;
        ctx.links = &links;
        ctx.messageScheme = c.scheme;
        ctx.otherShowsDepend = c.otherDepend;
        EXPECT_EQ(ValueChoices(ctx), c.expected) << c.what;
    }
}

TEST(ValueChoices, OtherShowsDependTakesTheLastSameNamedColumn) {
    CommandGrid other;
    // The names differ only in case, and all of them match "Len". The last one decides: its "User"
    // gives false although the first shows "Depend".
    other.cols = {{"len", "Byte", "Depend", true}, {"LEN", "Byte", "User", true}};
    EXPECT_EQ(OtherShowsDepend(other, "Len"), false);
    other.cols[1].Value = "DEPEND";
    EXPECT_EQ(OtherShowsDepend(other, "Len"), true);
    // A missing column gives nullopt, which is kept apart from a column that exists but does not
    // show "Depend".
    EXPECT_EQ(OtherShowsDepend(other, "Missing"), std::nullopt);
}

} // namespace
