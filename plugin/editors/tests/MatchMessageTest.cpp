// Recognising stored messages in received ones, and taking the values under their references.
#include <gtest/gtest.h>

#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/tests/MailboxTestSupport.h"

namespace kiv::test {
namespace {

MbxMessageRecord message(uint16_t id, uint16_t information, uint16_t command,
                         std::vector<int16_t> data) {
    MbxMessageRecord r;
    r.Header[mbxword::MessageId] = id;
    r.Header[mbxword::MessageInformation] = information;
    r.Header[mbxword::Command] = command;
    r.Resize(static_cast<int>(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
        r.Entries[i] = data[i];
    return r;
}

// A set of custom fields of every width and group, and stored messages that refer to them.
class MatchMessage : public ::testing::Test {
protected:
    MatchMessage() {
        CmbxCustomFields fields;
        fields.Add("Word", 2, -20, "", "", 11, "", "", 0, 65535, true);           // -20, index 1
        fields.Add("Address", 4, -60, "", "", 22, "", "", 0, 4294967295.0, true); // -60, index 2
        fields.Add("Mode", 1, -80,
                   "a\x01"
                   "b",
                   "0\x01"
                   "1",
                   33, "", "", 0, 1, true);                            // -80, 3
        fields.Add("Ident", 1, -40, "", "", 44, "", "", 0, 255, true); // -40, index 4
        set.SetCustomMessages(fields);
        // 1: IO size in (2 bytes), an IP address (4 bytes), fixed bytes around them.
        set.AddMessageRecord(message(1, 0x4002, 0x10, {0x11, -3, 0, -60, 0, 0, 0, 0x22}));
        // 2: a 2-byte field, a 1-byte choice, a hex byte and IO size out.
        set.AddMessageRecord(message(2, 0x4002, 0x11, {-20, 0, -80, -40, -4, 0}));
    }
    CmbxHandler set;
};

TEST_F(MatchMessage, MultiByteReferencesGiveBigEndianValuesAndTheirCodes) {
    MbxMessageRecord received = message(1, 0x4002, 0x10, {0x11, 0x01, 0x02, 192, 168, 0, 1, 0x22});
    EXPECT_EQ(set.MatchMessage(received), 1);
    EXPECT_EQ(set.InIOSize, 0x0102);
    EXPECT_EQ(set.CustomValues(2), 3232235521.0); // 192.168.0.1
    // Codes at the reference starts, the received bytes kept elsewhere.
    EXPECT_EQ(received.Entries, (std::vector<int16_t>{0x11, -3, 0x02, -60, 168, 0, 1, 0x22, 0}));

    MbxMessageRecord second = message(2, 0x4002, 0x11, {0x12, 0x34, 1, 0xFF, 0x00, 0x80});
    EXPECT_EQ(set.MatchMessage(second), 2);
    EXPECT_EQ(set.CustomValues(1), 0x1234);
    EXPECT_EQ(set.CustomValues(3), 1);
    EXPECT_EQ(set.CustomValues(4), 255);
    EXPECT_EQ(set.OutIOSize, 0x80);
    // Values of the first match stay until a message carries the field again.
    EXPECT_EQ(set.InIOSize, 0x0102);
    EXPECT_EQ(set.CustomValues(2), 3232235521.0);
    EXPECT_EQ(second.Entries, (std::vector<int16_t>{-20, 0x34, -80, -40, -4, 0x80, 0}));
}

TEST_F(MatchMessage, OnlyTheFirstFourHeaderWordsAndTheFixedBytesDecide) {
    struct Case {
        const char* name;
        MbxMessageRecord received;
        int16_t index;
    };
    MbxMessageRecord otherFrame = message(1, 0x4002, 0x10, {0x11, 9, 9, 9, 9, 9, 9, 0x22});
    otherFrame.Header[mbxword::FrameCount] = 7;
    otherFrame.Header[mbxword::ExtendedWord1] = 0xFFFF;
    const Case cases[] = {
        {"bytes under references differ", message(1, 0x4002, 0x10, {0x11, 5, 6, 7, 8, 9, 10, 0x22}),
         1},
        {"other words after the data size", otherFrame, 1},
        {"fixed byte differs", message(1, 0x4002, 0x10, {0x11, 1, 2, 3, 4, 5, 6, 0x23}), 0},
        {"message ID differs", message(3, 0x4002, 0x10, {0x11, 1, 2, 3, 4, 5, 6, 0x22}), 0},
        {"information differs", message(1, 0x4001, 0x10, {0x11, 1, 2, 3, 4, 5, 6, 0x22}), 0},
        {"command differs", message(1, 0x4002, 0x12, {0x11, 1, 2, 3, 4, 5, 6, 0x22}), 0},
        {"data size differs", message(1, 0x4002, 0x10, {0x11, 1, 2, 3, 4, 5, 6, 0x22, 0}), 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(set.MatchMessage(c.received), c.index) << c.name;
    }
}

TEST_F(MatchMessage, NoMatchLeavesTheRecordAndTheValuesAlone) {
    MbxMessageRecord received = message(1, 0x4002, 0x10, {0x10, 1, 2, 3, 4, 5, 6, 0x22});
    const MbxMessageRecord before = received;
    EXPECT_EQ(set.MatchMessage(received), 0);
    EXPECT_EQ(received, before);
    EXPECT_EQ(set.InIOSize, 0);
    EXPECT_EQ(set.CustomValues(2), 0);
}

TEST_F(MatchMessage, TheLowerOfTwoMatchingMessagesWins) {
    MbxMessageRecord copy = set.GetMessageRecord(2);
    copy.Name = "later copy";
    set.AddMessageRecord(copy);
    MbxMessageRecord received = message(2, 0x4002, 0x11, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(set.MatchMessage(received), 2);
}

TEST_F(MatchMessage, AStaleCodeOnAPlaceholderIsNeitherComparedNorEvaluated) {
    // The -20 field is two bytes wide: position 1 is its placeholder, which still holds the
    // -80 that stood there before.
    set.AddMessageRecord(message(5, 1, 1, {-20, -80, 0x05}));
    MbxMessageRecord received = message(5, 1, 1, {0xAB, 0xCD, 0x05});
    EXPECT_EQ(set.MatchMessage(received), 3);
    EXPECT_EQ(set.CustomValues(1), 0xABCD);
    EXPECT_EQ(set.CustomValues(3), 0); // not taken from the placeholder
    EXPECT_EQ(received.Entries, (std::vector<int16_t>{-20, 0xCD, 0x05, 0}));
}

TEST_F(MatchMessage, ACodeWithoutAFieldCoversTwoPositions) {
    set.AddMessageRecord(message(6, 1, 1, {-25, 0, 0x07}));
    MbxMessageRecord good = message(6, 1, 1, {9, 9, 0x07});
    EXPECT_EQ(set.MatchMessage(good), 3);
    EXPECT_EQ(good.Entries[0], -25);
    MbxMessageRecord bad = message(6, 1, 1, {9, 9, 0x08});
    EXPECT_EQ(set.MatchMessage(bad), 0);
}

TEST_F(MatchMessage, AReferencePastTheEndReadsNothingBeyondTheRecord) {
    // The 4-byte address starts at the last data position: the filler and two missing
    // positions count as 0.
    set.AddMessageRecord(message(7, 1, 1, {0x01, -60}));
    MbxMessageRecord received = message(7, 1, 1, {0x01, 0xAB});
    EXPECT_EQ(set.MatchMessage(received), 3);
    EXPECT_EQ(set.CustomValues(2), 0xAB000000u);

    // A received record whose entries are shorter than its data size says.
    MbxMessageRecord cut = message(7, 1, 1, {0x01, 0xAB});
    cut.Entries.resize(1);
    EXPECT_EQ(set.MatchMessage(cut), 3);
    MbxMessageRecord empty = message(1, 0x4002, 0x10, {});
    empty.Header[mbxword::DataSize] = 8;
    empty.Entries = {0x11}; // the walk gets past the references before it runs out
    EXPECT_EQ(set.MatchMessage(empty), 0);
}

TEST(MatchMessageValues, FileDefaultsUntilAMatchCarriesAValue) {
    MailboxFolders folders;
    CmbxHandler writer = folders.writer(5);
    writer.CustomMessages().Add("A", 1, -20, "", "", 7, "", "", 0, 255, true);
    writer.CustomMessages().Add("B", 1, -20, "", "", 8, "", "", 0, 255, true);
    writer.AddMessageRecord(message(1, 1, 0x10, {-21}));
    ASSERT_TRUE(writer.Save());
    writeBytes(folders.productFile(5), readBytes(folders.writtenFile(5)));

    CmbxHandler set = folders.reader(5);
    EXPECT_EQ(set.CustomValues(1), 7);
    EXPECT_EQ(set.CustomValues(2), 8);
    EXPECT_EQ(set.CustomValues(3), 0);
    MbxMessageRecord received = message(1, 1, 0x10, {99});
    EXPECT_EQ(set.MatchMessage(received), 1);
    EXPECT_EQ(set.CustomValues(1), 7);
    EXPECT_EQ(set.CustomValues(2), 99);
}

TEST(MatchMessageValues, OldestFormSizesTheValueTableOnTheFirstMatch) {
    CmbxHandler set;
    CmbxCustomFields fields;
    fields.Add("A", 1, -20, "", "", 7, "", "", 0, 255, true);
    set.SetCustomMessages(fields);
    set.AddMessageRecord(message(1, 1, 0x10, {-20}));
    EXPECT_EQ(set.CustomValues(1), 0);
    MbxMessageRecord received = message(1, 1, 0x10, {42});
    EXPECT_EQ(set.MatchMessage(received), 1);
    EXPECT_EQ(set.CustomValues(1), 42);
}

TEST(MatchMessageValues, ReferenceWidths) {
    CmbxCustomFields fields;
    fields.Add("One", 1, -20, "", "", 0, "", "", 0, 0, true);
    fields.Add("Four", 4, -60, "", "", 0, "", "", 0, 0, true);
    // A field without a width is never added: its code stays one that no field has.
    EXPECT_FALSE(fields.Add("Zero", 0, -80, "", "", 0, "", "", 0, 0, true));
    // Fields kept with codes outside the four groups take the width of an unknown code.
    fields.Add("Outside", 4, -5, "", "", 0, "", "", 0, 0, true);
    fields.Add("Below", 4, -100, "", "", 0, "", "", 0, 0, true);
    const std::pair<int16_t, int> cases[] = {{0, 1},   {255, 1}, {-1, 2},  {-3, 2},
                                             {-4, 2},  {-20, 1}, {-60, 4}, {-80, 2},
                                             {-21, 2}, {-5, 2},  {-100, 2}};
    for (const auto& [entry, width] : cases)
        EXPECT_EQ(CmbxHandler::ReferenceWidth(entry, fields), width) << entry;
}

} // namespace
} // namespace kiv::test
