// The mailbox file shipped with the product: produced by the generator, readable, and usable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/generator/ShippedMailbox.h"
#include "plugin/editors/tests/MailboxTestSupport.h"
#include "testing/TestFolders.h"

namespace kiv::test {
namespace {

fs::path sourceData() {
    return qel::test::sourceDir() / "data";
}

// Fills a handler in edit mode, saves it into a temporary write folder and compares the result
// byte for byte with the file in the source tree. The source tree is only read here, so a changed
// generator shows as a failure until the shipped file is produced again.
TEST(ShippedMailbox, FileIsWhatTheGeneratorWrites) {
    MailboxFolders folders;
    CmbxHandler set = folders.writer(kShippedMailboxType);
    FillShippedMailbox(set);
    ASSERT_TRUE(set.Save());
    const fs::path shipped =
        sourceData() / "Mailbox" / MailboxFolders::mbxFileStem(kShippedMailboxType);
    EXPECT_EQ(readBytes(folders.writtenFile(kShippedMailboxType)),
              readBytes(shipped.string() + ".mbx"))
        << "run KivMailboxGen " << sourceData() << " after changing the shipped messages";
}

TEST(ShippedMailbox, TypeIsAFieldbusTypeOfTheProduct) {
    std::ifstream ini(sourceData() / "radova.ini");
    ASSERT_TRUE(ini) << "radova.ini";
    std::string line;
    bool inTypes = false;
    bool listed = false;
    // The "=" is part of the prefix, so type 5 finds "5=..." but neither "50=..." nor "15=...".
    const std::string entry = std::to_string(kShippedMailboxType) + "=";
    while (std::getline(ini, line)) {
        // With CRLF line ends getline leaves the '\r', and "[FieldbusType]\r" would not compare
        // equal to the section name below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A later section header clears the flag, so the same number listed under another section
        // does not count.
        if (!line.empty() && line.front() == '[')
            inTypes = line == "[FieldbusType]";
        else if (inTypes && line.rfind(entry, 0) == 0)
            listed = true;
    }
    EXPECT_TRUE(listed) << "fieldbus type " << kShippedMailboxType << " in [FieldbusType]";
}

TEST(ShippedMailbox, ReadThenWriteIsIdentity) {
    MailboxFolders folders;
    const Bytes shipped = readBytes(sourceData() / "Mailbox" /
                                    (MailboxFolders::mbxFileStem(kShippedMailboxType) + ".mbx"));
    // A file that cannot be opened reads as empty; stopping here tells that apart from a
    // difference after rewriting.
    ASSERT_FALSE(shipped.empty());
    writeBytes(folders.productFile(kShippedMailboxType), shipped);
    EXPECT_EQ(folders.rewrite(kShippedMailboxType), shipped);
}

TEST(ShippedMailbox, PreloadedMessagesUseEveryGroupAndAreRecognised) {
    CmbxHandler set({}, sourceData());
    set.Load(kShippedMailboxType, false);
    ASSERT_GT(set.Count(), 0);
    const CmbxCustomFields& fields = set.CustomMessages();

    std::set<int32_t> groupsUsed;
    for (int i = 1; i <= set.Count(); ++i) {
        const MbxMessageRecord stored = set.GetMessageRecord(i);
        // Starting from a copy keeps the header words and the fixed bytes equal; only the
        // positions under references are replaced below.
        MbxMessageRecord received = stored;
        std::vector<int> starts;
        // The bytes the configuration would send: field defaults big-endian, IO sizes 0x0102.
        for (int p = 0; p < stored.DataSize();) {
            const int16_t code = stored.Entries[static_cast<size_t>(p)];
            const int width = CmbxHandler::ReferenceWidth(code, fields);
            if (code < 0) {
                starts.push_back(p);
                const int32_t k = fields.IndexFromType(code);
                if (k > 0)
                    groupsUsed.insert(fields.iTypeRoot(k));
                // A code without a custom field is taken as an IO size and gets 0x0102, whose two
                // different bytes would reveal a swapped order.
                double value = k > 0 ? fields.Value(k) : 0x0102;
                // Fills from the last byte back: 0x0102 in two positions stores 0x02 at p + 1,
                // then 0x01 at p.
                for (int b = width - 1; b >= 0; --b) {
                    received.Entries[static_cast<size_t>(p + b)] =
                        static_cast<int16_t>(static_cast<uint64_t>(value) & 0xFF);
                    value = static_cast<double>(static_cast<uint64_t>(value) >> 8);
                }
            }
            // Steps over the positions a reference covers, which may hold leftovers that are not
            // codes of their own.
            p += width;
        }
        EXPECT_EQ(set.MatchMessage(received), i) << stored.Name;
        // Only the starts are compared, because the positions behind them keep the received bytes
        // after a match.
        for (int p : starts)
            EXPECT_EQ(received.Entries[static_cast<size_t>(p)],
                      stored.Entries[static_cast<size_t>(p)])
                << stored.Name << " position " << p;
    }
    EXPECT_EQ(groupsUsed, (std::set<int32_t>{-20, -40, -60, -80}));
    for (int32_t k = 1; k <= fields.Count(); ++k)
        EXPECT_EQ(set.CustomValues(k), fields.Value(k)) << fields.Caption(k);
    EXPECT_TRUE(set.IOSizeEdit);
    EXPECT_EQ(set.InIOSize, 0x0102);
}

} // namespace
} // namespace kiv::test
