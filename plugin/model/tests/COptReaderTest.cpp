#include "plugin/model/COptReader.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/AutomationError.h"

using kiv::COptReader;
using kivtest::fixture;

namespace {

const std::string kSep(1, '\x01');

std::string fakeText(int32_t n) {
    return "text " + std::to_string(n);
}

class OptReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(r.Load(fixture("edge.opt").string(), fakeText)); }
    // Walks the section's sub-sections and collects one field of each.
    template <typename F>
    std::vector<decltype(std::declval<F>()(std::declval<COptReader&>()))>
    walk(const std::string& section, F field) {
        std::vector<decltype(field(r))> out;
        EXPECT_TRUE(r.FindSection(section)) << section;
        while (r.MoveToNextSubSection()) {
            out.push_back(field(r));
        }
        return out;
    }
    COptReader r;
};

TEST_F(OptReaderTest, HeadKeysMatchByPrefixInAnyCase) {
    ASSERT_TRUE(r.FindSection("[HeadCase]")); // also the file's first line
    EXPECT_EQ(r.DisplayName, "Fieldbus");
    EXPECT_EQ(r.MaxInstances, 3); // "maxcountX=3"
    EXPECT_EQ(r.CommandIDRef, "2");
    EXPECT_EQ(r.SubSections, "First" + kSep + "text 1234"); // stops at the missing "2="

    ASSERT_TRUE(r.FindSection("[Blank]"));
    EXPECT_EQ(r.DisplayName, " Fieldbus"); // a head key is known by its beginning alone
    EXPECT_EQ(r.CommandIDRef, "-1");
    EXPECT_EQ(r.BroadcastReference, -1);
    EXPECT_EQ(r.InName, "In Transaction");
    EXPECT_EQ(r.OutName, "Out Transaction");

    ASSERT_TRUE(r.FindSection("[Bv35]"));
    EXPECT_EQ(r.BroadcastValue, 4);
    EXPECT_EQ(r.BroadcastReference, 3);
    EXPECT_EQ(r.InName, "Antwort");
    EXPECT_EQ(r.OutName, "Frage");
    EXPECT_EQ(r.CommandIDRef, "1.5");
    ASSERT_TRUE(r.FindSection("[Bv25]"));
    EXPECT_EQ(r.BroadcastValue, 2); // halves round to even
}

// The numbered keys come from after the last count line of the head, each number from its first
// line, in number order up to the first missing one.
TEST(OptReaderFiles, SubSectionNamesFollowTheLastCountLine) {
    kivtest::TempDir dir;
    const auto p = dir / "keys.opt";
    kivtest::writeBytes(p, "[Other]\r\n0=Elsewhere\r\n"
                           "[Many]\r\n1=Before\r\nNumberOfObjects=1\r\n0=Early\r\n"
                           "numberofobjects=3\r\n2=Two\r\n0=Zero\r\n01=NotOne\r\n 1=Blank\r\n"
                           "1=One\r\n0=Again\r\n3==Three\r\n4\r\n5=AfterAGap\r\n"
                           "[Sub]\r\n4=Beyond\r\n");
    COptReader r;
    ASSERT_TRUE(r.Load(p.string()));
    ASSERT_TRUE(r.FindSection("[Many]"));
    EXPECT_EQ(r.SubSections, "Zero" + kSep + "One" + kSep + "Two" + kSep + "=Three");
    // A head without a count line has no names, though it holds "0=".
    EXPECT_FALSE(r.FindSection("[Other]"));
    EXPECT_EQ(r.SubSections, "");
}

TEST_F(OptReaderTest, SectionHeadsMustMatchExactly) {
    EXPECT_FALSE(r.FindSection("[Trail]")); // the file's line has a trailing blank
    EXPECT_TRUE(r.FindSection("[Trail] "));
    EXPECT_FALSE(r.FindSection("[headcase]"));
    EXPECT_FALSE(r.FindSection("[Missing]"));
    // Found without NumberOfObjects: False, but the head is read.
    EXPECT_FALSE(r.FindSection("[NoCount]"));
    EXPECT_EQ(r.DisplayName, "Counted nowhere");
}

TEST_F(OptReaderTest, SubSectionKeysNeedExactCaseAndNoBlank) {
    ASSERT_TRUE(r.FindSection("[HeadCase]"));
    ASSERT_TRUE(r.MoveToNextSubSection());
    EXPECT_EQ(r.SectionName, "[Sub]");
    EXPECT_EQ(r.DisplayName, ""); // neither "displayname=" nor "DisplayName = " is the key
    EXPECT_EQ(r.Category, "Cat");
    EXPECT_EQ(r.Link, "[SlaveAddress]");
    EXPECT_EQ(r.Master, "query");
    EXPECT_TRUE(r.EditMode); // "Unlocked" in any case
    ASSERT_TRUE(r.MoveToNextSubSection());
    EXPECT_EQ(r.DisplayName, "\xC3\x84rger"); // Windows-1252 byte read as text
    EXPECT_FALSE(r.EditMode);
    EXPECT_FALSE(r.MoveToNextSubSection());
}

TEST_F(OptReaderTest, NumbersHexAndDecimal) {
    EXPECT_EQ(walk("[Numbers]", [](COptReader& o) { return o.OffSet; }),
              (std::vector<int32_t>{31, 31, 31, 0, -1, -1, -1, -1, 0}));
    EXPECT_EQ(walk("[Numbers]", [](COptReader& o) { return o.Max; }),
              (std::vector<double>{0, 0, 0, 0, 0, 65535, 16777216, 0, 0}));
    EXPECT_EQ(walk("[Numbers]", [](COptReader& o) { return o.FrameObjID; }),
              (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0x111, 0}));
    EXPECT_EQ(walk("[Numbers]", [](COptReader& o) { return o.Default; }),
              (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "2.25", "0"}));
}

TEST_F(OptReaderTest, NumberTooLargeForItsFieldIsAnOverflow) {
    try {
        r.FindSection("[TooBig]");
        FAIL() << "expected an overflow";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::rterr::Overflow);
        EXPECT_NE(e.source().find("edge.opt"), std::string::npos);
    }
}

TEST_F(OptReaderTest, TextValues) {
    EXPECT_EQ(walk("[Texts]", [](COptReader& o) { return o.Description; }),
              (std::vector<std::string>{"text 1234", "##xyz", "Line1\r\nLine2 and \r\n end"}));
}

TEST_F(OptReaderTest, SubSectionCountingQuirks) {
    EXPECT_EQ(walk("[Two]", [](COptReader& o) { return o.SectionName; }),
              (std::vector<std::string>{"[A]", "[B]"}));
    // Three counted but only two before the next head: the head becomes the third.
    EXPECT_EQ(walk("[Three]", [](COptReader& o) { return o.SectionName; }),
              (std::vector<std::string>{"[X]", "[Y]", "[Next]"}));
    // A new FindSection restarts the walk.
    ASSERT_TRUE(r.FindSection("[Two]"));
    ASSERT_TRUE(r.MoveToNextSubSection());
    EXPECT_EQ(r.DisplayName, "a");
}

TEST_F(OptReaderTest, TypeCodes) {
    struct Row {
        std::string sType;
        bool hidden;
    };
    const auto rows = walk("[Types]", [](COptReader& o) { return Row{o.sType, o.Hidden}; });
    const std::vector<Row> expected = {{"Text", false},  {"Numeric", false}, {"Hex", false},
                                       {"Label", false}, {"Text", true},     {"Boolean", false},
                                       {"List", false}};
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].sType, expected[i].sType) << i;
        EXPECT_EQ(rows[i].hidden, expected[i].hidden) << i;
    }
    // A hidden text carries its list.
    ASSERT_TRUE(r.FindSection("[Types]"));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(r.MoveToNextSubSection());
    }
    EXPECT_EQ(r.List, "Zero" + kSep + "One" + kSep + "Two");
    EXPECT_EQ(r.ListData, "0" + kSep + "1" + kSep + "2");
}

TEST_F(OptReaderTest, ListWalks) {
    struct Row {
        std::string list, listData, def;
    };
    const auto rows = walk("[Lists]", [](COptReader& o) {
        return Row{o.List, o.ListData, o.Default};
    });
    ASSERT_EQ(rows.size(), 4u);
    // Stops after the line for HighLimit; the default is clamped into the limits.
    EXPECT_EQ(rows[0].list, "One" + kSep + "Two" + kSep + "Three");
    EXPECT_EQ(rows[0].listData, "1" + kSep + "2" + kSep + "3");
    EXPECT_EQ(rows[0].def, "3");
    // Without the line for HighLimit the walk takes the next key line as an entry.
    EXPECT_EQ(rows[1].list, "One" + kSep + "Two" + kSep + "2");
    EXPECT_EQ(rows[1].listData, "1" + kSep + "2" + kSep + "Offset");
    EXPECT_EQ(rows[1].def, "1");
    // The first line is never compared with HighLimit.
    EXPECT_EQ(rows[2].list, "Off" + kSep + "2");
    EXPECT_EQ(rows[2].listData, "0" + kSep + "Offset");
    EXPECT_EQ(rows[2].def, "0");
    // No line for LowLimit: no list.
    EXPECT_EQ(rows[3].list, "");
    EXPECT_EQ(rows[3].listData, "");
}

TEST(OptReaderFiles, MissingLfOnlyAndEmptyFiles) {
    COptReader r;
    EXPECT_FALSE(r.Load(fixture("no-such.opt").string()));
    // Bare LF ends no line: the whole file is one line and no head matches.
    ASSERT_TRUE(r.Load(fixture("lf.opt").string()));
    EXPECT_FALSE(r.FindSection("[S]"));
    EXPECT_FALSE(r.MoveToNextSubSection());
    try {
        r.Load(fixture("empty.opt").string());
        FAIL() << "a zero-byte file cannot be read";
    } catch (const qel::AutomationError& e) {
        EXPECT_NE(e.description().find("empty.opt"), std::string::npos);
    }
}

} // namespace

namespace {

// A description file cut anywhere still reads: sections go missing, numbers fall back, and the
// only error is a raised one.
TEST(OptReaderFiles, FilesCutAnywhereReadWithoutHarm) {
    const std::string whole = kivtest::readBytes(fixture("proto.opt"));
    kivtest::TempDir dir;
    const auto p = dir / "cut.opt";
    const char* sections[] = {"[FrameLayout]", "[DataObject]", "[ChecksumObject]",
                              "[GeneralObject2Bytes]", "[VariableDataObject]"};
    for (size_t cut = 1; cut < whole.size(); cut += 7) {
        kivtest::writeBytes(p, whole.substr(0, cut));
        COptReader r;
        ASSERT_TRUE(r.Load(p.string()));
        for (const char* s : sections) {
            r.FindSection(s);
            int guard = 0;
            while (r.MoveToNextSubSection() && ++guard < 100) {
                EXPECT_FALSE(r.SectionName.empty());
            }
            EXPECT_LT(guard, 100);
        }
    }
}

} // namespace
