// The mailbox file: the bytes written, every older form read and written again as the current
// form, and files that are no mailbox files refused.
#include <gtest/gtest.h>

#include "platform/AutomationError.h"
#include "plugin/editors/CmbxHandler.h"
#include "plugin/editors/MbxFileFormat.h"
#include "plugin/editors/tests/MailboxTestSupport.h"
#include "testing/PromptExpectations.h"

namespace kiv::test {
namespace {

// Checks CmbxHandler against exact bytes. A writer starts an empty set in edit mode and saves it
// under the written folder, while a reader loads from the product folder, so a round trip has to
// copy the bytes from one to the other. The current form starts with the marker -2 and the message
// count, followed by the messages and the table of custom fields; older forms lack some of these
// parts and are filled up when read. Corrupt input throws AutomationError and leaves an empty set,
// whereas a failed save returns false and shows one message box.
constexpr int32_t kType = 5;

// A message with header words 0 to 3 and the given data entries (the last one the filler).
MbxMessageRecord record(std::initializer_list<uint16_t> header, std::vector<int16_t> entries) {
    MbxMessageRecord r;
    int i = 0;
    for (uint16_t w : header)
        r.Header[static_cast<size_t>(i++)] = w;
    // The word count follows from the data size in header word 3, so the header must be filled
    // first. Two entries share a word: size 3 gives two words, size 0 none. The entries are not
    // checked against the size, which lets tests build records that disagree.
    r.WordCount = static_cast<int16_t>(MbxWordCount(r.DataSize()));
    r.Entries = std::move(entries);
    return r;
}

// The type is padded with zeros to four digits, so 5 becomes 0x0005.
TEST(MailboxFile, FileNameHasFourUpperCaseHexDigits) {
    EXPECT_EQ(CmbxHandler::FileName(5), "Mailbox\\0x0005.mbx");
    EXPECT_EQ(CmbxHandler::FileName(0xABCD), "Mailbox\\0xABCD.mbx");
}

// The twelve bytes are three little-endian 32-bit numbers: the marker -2, no messages and no
// custom fields.
TEST(MailboxFile, EmptySetIsTwelveBytesAndReplacesTheOldFile) {
    MailboxFolders folders;
    // The old file is longer than the new one, so any of its bytes left behind would show in the
    // comparison.
    writeBytes(folders.writtenFile(kType), Bytes(100, 0x55));
    // A private file stays private.
    fs::permissions(folders.writtenFile(kType), fs::perms::owner_read | fs::perms::owner_write);
    CmbxHandler set = folders.writer(kType);
    ASSERT_TRUE(set.Save());
    EXPECT_EQ(readBytes(folders.writtenFile(kType)),
              (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fs::status(folders.writtenFile(kType)).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// The low bytes of the two entries come first, then their high bytes. For -20 (0xFFEC) and 5
// (0x0005) that gives EC 05 FF 00. The case 255 shows why the high byte matters: without it, 255
// and -1 would look the same.
TEST(MailboxFile, DataWordPacking) {
    struct Case {
        int16_t first, second;
        Bytes file;
    };
    const Case cases[] = {
        {1, 2, {0x01, 0x02, 0x00, 0x00}},   {-20, 5, {0xEC, 0x05, 0xFF, 0x00}},
        {5, -20, {0x05, 0xEC, 0x00, 0xFF}}, {-1, -80, {0xFF, 0xB0, 0xFF, 0xFF}},
        {255, 0, {0xFF, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        const int32_t word = MbxPackDataWord(c.first, c.second);
        const auto bytes = FileBytes().l(word).bytes();
        EXPECT_EQ(bytes, c.file) << c.first << ", " << c.second;
        // Unpacking must return the same pair, signs included.
        EXPECT_EQ(MbxUnpackDataWord(word), std::make_pair(c.first, c.second));
    }
}

// One message and one field with large header and limit values, byte for byte.
TEST(MailboxFile, GoldenBytesOfAMessageAndAField) {
    MailboxFolders folders;
    CmbxHandler set = folders.writer(kType);
    // Data size 3 needs two words with room for four entries, so the filler 7 is stored as well.
    // The entry -20 is the code of the custom field added below.
    MbxMessageRecord m = record({40000, 0x4001, 2, 3}, {1, -20, 0, 7});
    m.Header[mbxword::FrameCount] = 1;
    // This is the last of the sixteen header words. Like the 40000 in the first, 65535 must not
    // turn negative on the way through the file.
    m.Header[mbxword::ExtendedWord1 + 7] = 65535;
    m.AllowUserEnable = true;
    m.Name = "\xC3\x84"; // "Ä", one byte in the file
    m.Category = "Cat";
    set.AddMessageRecord(m);
    // Add takes the list items "b" before the list data "a", but the file stores them the other
    // way round. The two numbers above 2147483647 are written as unsigned 32-bit values.
    ASSERT_TRUE(set.CustomMessages().Add("F", 2, -20, "b", "a", 2147483648.0, "d", "c", 0,
                                         4294967295.0, true));
    ASSERT_TRUE(set.Save());

    // A message is its sixteen header words, the packed data, the user-enable flag as -1 or 0,
    // then name, description and category. Each text is a 32-bit byte count followed by its bytes,
    // so the converted "Ä" is a count of 1 and C4. A field ends with a flag and four zero numbers.
    const Bytes expected = FileBytes()
                               .longs({-2, 1})
                               .header({40000, 16385, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65535})
                               .raw({0x01, 0xEC, 0x00, 0xFF}) // entries 1 and -20
                               .raw({0x00, 0x07, 0x00, 0x00}) // entry 0 and the filler 7
                               .l(-1)
                               .raw({1, 0, 0, 0, 0xC4})
                               .s("")
                               .s("Cat")
                               .l(1) // custom fields
                               .s("F")
                               .l(-20)
                               .s("a") // ListData before ListItems
                               .s("b")
                               .l(2)
                               .raw({0x00, 0x00, 0x00, 0x80}) // 2147483648
                               .s("d")
                               .s("c")
                               .l(0)
                               .raw({0xFF, 0xFF, 0xFF, 0xFF}) // 4294967295
                               .l(-1)
                               .longs({0, 0, 0, 0})
                               .bytes();
    EXPECT_EQ(readBytes(folders.writtenFile(kType)), expected);

    // And it reads back as it was written.
    writeBytes(folders.productFile(kType), expected);
    // The reader looks in the product folder, which is why the expected bytes were put there
    // first.
    const CmbxHandler back = folders.reader(kType);
    ASSERT_EQ(back.Count(), 1);
    MbxMessageRecord read = back.GetMessageRecord(1);
    EXPECT_EQ(read, m);
    EXPECT_EQ(read.Header[mbxword::MessageId], 40000);
    EXPECT_EQ(back.CustomMessages().Max(1), 4294967295.0);
    EXPECT_EQ(back.CustomMessages().Value(1), 2147483648.0);
    EXPECT_FALSE(back.CustomMessages().Needed(1));
    // After loading, the field's current value starts at its stored default.
    EXPECT_EQ(back.CustomValues(1), 2147483648.0);
}

// The entry list holds one more item than the data size, the filler. With size 0 no data word is
// written and the filler comes back as 0. With size 3 the last word has a free half, which carries
// the filler 13.
TEST(MailboxFile, DataSizeZeroAndOddSizes) {
    MailboxFolders folders;
    CmbxHandler set = folders.writer(kType);
    set.AddMessageRecord(record({1, 1, 1, 0}, {0}));
    set.AddMessageRecord(record({2, 1, 1, 3}, {10, 11, 12, 13}));
    ASSERT_TRUE(set.Save());
    const Bytes expected = FileBytes()
                               .longs({-2, 2})
                               .header({1, 1, 1, 0})
                               .l(0)
                               .s("")
                               .s("")
                               .s("")
                               .header({2, 1, 1, 3})
                               .raw({10, 11, 0, 0, 12, 13, 0, 0})
                               .l(0)
                               .s("")
                               .s("")
                               .s("")
                               .l(0)
                               .bytes();
    ASSERT_EQ(readBytes(folders.writtenFile(kType)), expected);

    writeBytes(folders.productFile(kType), expected);
    const CmbxHandler back = folders.reader(kType);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetMessageRecord(1).Entries, std::vector<int16_t>{0});
    EXPECT_EQ(back.GetMessageRecord(1).WordCount, 0);
    EXPECT_EQ(back.GetMessageRecord(2).Entries, (std::vector<int16_t>{10, 11, 12, 13}));
    EXPECT_EQ(back.GetMessageRecord(2).WordCount, 2);
}

TEST(MailboxFile, StaleWordCountAndShortEntriesStillGiveAReadableFile) {
    MailboxFolders folders;
    CmbxHandler set = folders.writer(kType);
    // Size 4 needs two words, but the record claims none. Save must go by the size, because a
    // reader expects two words there and would otherwise take the flag and the texts for data.
    MbxMessageRecord stale = record({1, 1, 1, 4}, {1, 2, 3, 4, 0});
    stale.WordCount = 0;
    set.AddMessageRecord(stale);
    set.AddMessageRecord(record({2, 1, 1, 2}, {9})); // entries missing: written as 0
    ASSERT_TRUE(set.Save());

    writeBytes(folders.productFile(kType), readBytes(folders.writtenFile(kType)));
    const CmbxHandler back = folders.reader(kType);
    ASSERT_EQ(back.Count(), 2);
    // The filler of an even size has no place in the file and comes back as 0. In the second
    // record the missing entry and the filler are both 0.
    EXPECT_EQ(back.GetMessageRecord(1).Entries, (std::vector<int16_t>{1, 2, 3, 4, 0}));
    EXPECT_EQ(back.GetMessageRecord(1).WordCount, 2);
    EXPECT_EQ(back.GetMessageRecord(2).Entries, (std::vector<int16_t>{9, 0, 0}));
}

// The current form of the set that the older-form fixtures below hold.
Bytes currentFormOfOlderFixtures(const std::string& name, const std::string& description,
                                 bool userEnable, const std::string& category, bool withField) {
    FileBytes f;
    // Two messages cover both packings: size 2 fills its only word, while size 3 leaves half of
    // its last word to the filler. The parameters are the parts that not every older form stores.
    f.longs({-2, 2})
        .header({7, 0x4002, 0x10, 2})
        .raw({0x01, 0x02, 0x00, 0x00})
        .l(userEnable ? -1 : 0)
        .s(name)
        .s(description)
        .s(category)
        .header({8, 0x4002, 0x11, 3})
        .raw({0x05, 0xEC, 0x00, 0xFF}) // 5, -20
        .raw({0x09, 0x00, 0x00, 0x00}) // 9, filler 0
        .l(0)
        .s("")
        .s("")
        .s(category);
    // Without a field the table is still written, as a count of 0.
    if (withField)
        f.l(1).s("F").l(-20).s("").s("").l(1).l(3).s("").s("").l(0).l(255).l(-1).longs(
            {0, 0, 0, 0});
    else
        f.l(0);
    return f.bytes();
}

// Reading fills in what an old form lacks: empty texts, no user enable and the category
// "Mailboxes". Saving then gives the current form whatever the form of the input.
TEST(MailboxFile, OlderFormsAreReadAndWrittenAsTheCurrentForm) {
    // The flag 7 and the four closing 9s are not what gets written back: any non-zero flag becomes
    // -1 and the closing numbers become 0.
    const auto field = [](FileBytes& f) {
        f.l(1).s("F").l(-20).s("").s("").l(1).l(3).s("").s("").l(0).l(255).l(7).longs({9, 9, 9, 9});
    };
    struct Case {
        const char* name;
        Bytes file;
        Bytes current;
    };
    // This form has the flag, name and description of each message but no category.
    FileBytes minus1;
    minus1.longs({-1, 2})
        .header({7, 0x4002, 0x10, 2})
        .raw({0x01, 0x02, 0x00, 0x00})
        .l(5) // any non-zero value allows the user to enable
        .s("Name")
        .s("Text")
        .header({8, 0x4002, 0x11, 3})
        .raw({0x05, 0xEC, 0x00, 0xFF})
        .raw({0x09, 0x00, 0x00, 0x00})
        .l(0)
        .s("")
        .s("");
    field(minus1);
    // Here each message ends with its data words, and the next header or the field table follows
    // directly.
    FileBytes zero;
    zero.longs({0, 2})
        .header({7, 0x4002, 0x10, 2})
        .raw({0x01, 0x02, 0x00, 0x00})
        .header({8, 0x4002, 0x11, 3})
        .raw({0x05, 0xEC, 0x00, 0xFF})
        .raw({0x09, 0x00, 0x00, 0x00});
    field(zero);
    // The oldest form: the marker is the count, a non-negative word holds its entries swapped,
    // the last word of an odd size holds one entry, and there is no custom-field table.
    FileBytes oldest;
    // The sign of the whole word picks the packing. 02 01 00 00 is 0x00000102, not negative, so
    // the first entry is taken from byte 1 and the second from byte 0. 05 EC 00 FF is 0xFF00EC05,
    // negative, so it unpacks as 5 and -20.
    oldest.l(2)
        .header({7, 0x4002, 0x10, 2})
        .raw({0x02, 0x01, 0x00, 0x00}) // 1, 2 swapped
        .header({8, 0x4002, 0x11, 3})
        .raw({0x05, 0xEC, 0x00, 0xFF})  // negative: current packing
        .raw({0x09, 0x00, 0x00, 0x00}); // one entry, bytes 0 and 2
    // The oldest form has no field table, so its expected result ends with a field count of 0.
    const Case cases[] = {
        {"marker -1", minus1.bytes(),
         currentFormOfOlderFixtures("Name", "Text", true, "Mailboxes", true)},
        {"marker 0", zero.bytes(), currentFormOfOlderFixtures("", "", false, "Mailboxes", true)},
        {"oldest", oldest.bytes(), currentFormOfOlderFixtures("", "", false, "Mailboxes", false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders made anew for each case keep a file from an earlier case from being compared by
        // mistake.
        MailboxFolders folders;
        writeBytes(folders.productFile(kType), c.file);
        EXPECT_EQ(folders.rewrite(kType), c.current);
    }
}

// The word 00 FE 00 FF is negative, so its single entry is taken from bytes 1 and 3: 0xFFFE, which
// is -2. In a non-negative last word the entry sits in bytes 0 and 2. The missing field table is
// no error here and gives an empty list.
TEST(MailboxFile, OldestFormLastEntryOfANegativeWordComesFromTheOddBytes) {
    MailboxFolders folders;
    writeBytes(folders.productFile(kType),
               FileBytes().l(1).header({1, 1, 1, 1}).raw({0x00, 0xFE, 0x00, 0xFF}).bytes());
    const CmbxHandler set = folders.reader(kType);
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.GetMessageRecord(1).Entries, (std::vector<int16_t>{-2, 0}));
    EXPECT_EQ(set.CustomMessages().Count(), 0);
}

TEST(MailboxFile, ReadThenWriteIsIdentity) {
    MailboxFolders folders;
    // A category already in the file must be kept; "Mailboxes" is only for forms that have none.
    const Bytes original = currentFormOfOlderFixtures("N", "D", true, "Own category", true);
    writeBytes(folders.productFile(kType), original);
    EXPECT_EQ(folders.rewrite(kType), original);
}

// The flag is worked out from the message entries while loading and is not a value in the file. A
// reference to the input or output size sets it; one to the input area length does not.
TEST(MailboxFile, IOSizeEditFollowsTheStoredReferences) {
    for (int16_t code : {mbxref::IOSizeIn, mbxref::IOSizeOut, mbxref::InAreaLength}) {
        MailboxFolders folders;
        CmbxHandler w = folders.writer(kType);
        w.AddMessageRecord(record({1, 1, 1, 3}, {0x10, code, 0, 0}));
        ASSERT_TRUE(w.Save());
        writeBytes(folders.productFile(kType), readBytes(folders.writtenFile(kType)));
        EXPECT_EQ(folders.reader(kType).IOSizeEdit, code != mbxref::InAreaLength) << code;
    }
}

// The product file holds two messages and a field, yet a set loaded for editing is empty: edit
// mode does not read the existing file.
TEST(MailboxFile, EditModeStartsEmptyAndOnlyEditModeWrites) {
    MailboxFolders folders;
    writeBytes(folders.productFile(kType), currentFormOfOlderFixtures("", "", false, "C", true));
    CmbxHandler edit = folders.writer(kType);
    EXPECT_EQ(edit.Count(), 0);
    EXPECT_EQ(edit.CustomMessages().Count(), 0);

    CmbxHandler read = folders.reader(kType);
    // With a folder to write to, the refusal below can only come from the set having been loaded
    // for reading.
    read.SetWriteFolder(folders.written());
    qel::ExpectPrompts prompts;
    prompts.expectMessage("The file could not be saved.");
    EXPECT_FALSE(read.Save());
    EXPECT_FALSE(std::filesystem::exists(folders.writtenFile(kType)));
}

TEST(MailboxFile, AtMostFourteenMessages) {
    MailboxFolders folders;
    CmbxHandler set = folders.writer(kType);
    // Fills the set to its limit, so the next message is the first one too many.
    for (int i = 0; i < kMbxMaxMessages; ++i)
        set.AddMessageRecord(record({static_cast<uint16_t>(i), 1, 1, 0}, {0}));
    try {
        set.AddMessageRecord(record({99, 1, 1, 0}, {0}));
        FAIL() << "a 15th message was taken";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::rterr::SubscriptOutOfRange);
    }
    // The refused message left the count alone. Messages are numbered from 1, so 15 and 0 both lie
    // outside the full set.
    EXPECT_EQ(set.Count(), kMbxMaxMessages);
    EXPECT_THROW(set.GetMessageRecord(15), qel::AutomationError);
    EXPECT_THROW(set.GetMessageRecord(0), qel::AutomationError);
}

// The second save fails when part of its output has already been produced. The earlier file must
// survive this byte for byte, so the new content may take its place only once it is complete.
TEST(MailboxFile, FailedSaveKeepsTheOldFileAndShowsTheMessage) {
    MailboxFolders folders;
    CmbxHandler first = folders.writer(kType);
    first.AddMessageRecord(record({1, 1, 1, 1}, {5, 0}));
    ASSERT_TRUE(first.Save());
    const Bytes good = readBytes(folders.writtenFile(kType));

    // This set gets a text function, so the box shows "text 1058" in place of the built-in English
    // sentence. The same text also serves as the title.
    CmbxHandler second({[](int32_t n) { return "text " + std::to_string(n); }}, folders.product());
    second.SetWriteFolder(folders.written());
    second.Load(kType, true);
    second.AddMessageRecord(record({2, 1, 1, 0}, {0}));
    // A default beyond 32 bits cannot be stored: the writing fails after the messages.
    second.CustomMessages().Add("Too big", 4, -20, "", "", 4294967296.0, "", "", 0, 0, true);
    {
        // The expected prompt is answered with OK, so the test does not wait for a user. The
        // checks on title and style use the record of what was shown.
        qel::ExpectPrompts prompts;
        prompts.expect(qel::Prompt::Kind::Message, "text 1058",
                       qel::PromptAnswer{qel::mb::OK, std::nullopt, true});
        EXPECT_FALSE(second.Save());
        ASSERT_EQ(prompts.seen().size(), 1u);
        EXPECT_EQ(prompts.seen()[0].title, "text 1058");
        EXPECT_EQ(prompts.seen()[0].style, qel::mb::Exclamation);
    }
    EXPECT_EQ(readBytes(folders.writtenFile(kType)), good);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.written() / "Mailbox"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(MailboxFile, UnwritableFolderShowsTheMessage) {
    MailboxFolders folders;
    // A regular file where the folder should be: no one, not even root, can create it.
    writeBytes(folders.root.path() / "blocked", Bytes{1});
    // An empty text function makes the message fall back to the built-in English sentence.
    CmbxHandler set({}, folders.product());
    set.SetWriteFolder(folders.root.path() / "blocked");
    set.Load(kType, true);
    qel::ExpectPrompts prompts;
    prompts.expectMessage("could not be saved");
    EXPECT_FALSE(set.Save());
    // One box names the file and the system's reason.
    ASSERT_EQ(prompts.seen().size(), 1u);
    // The type is turned into its file name below the Mailbox folder, and the system's reason is
    // added after the path.
    EXPECT_EQ(prompts.seen()[0].text,
              "The file could not be saved.\nCannot save " +
                  (folders.root.path() / "blocked" / "Mailbox" / "0x0005.mbx").string() +
                  ": Not a directory");
}

// The three sets share one product folder and give no write folder, so where they read and write
// follows from the default search alone.
TEST(MailboxFile, ReadsTheUserCopyFirstAndWritesToTheUserDataFolder) {
    MailboxFolders folders;
    // Points the user data folder into the temporary tree for the length of the test; otherwise
    // Save would write into the real home folder of whoever runs it.
    const ScopedEnv dataHome("XDG_DATA_HOME", (folders.root.path() / "home").string());
    // The shipped file, in another letter case as copied from elsewhere.
    writeBytes(folders.product() / "MAILBOX" / "0X0005.MBX",
               FileBytes().longs({-2, 1}).header({1, 1, 1, 0}).l(0).s("").s("").s("").l(0).bytes());
    // No user copy exists yet, so the shipped file is found, although its folder and file names
    // are in upper case.
    CmbxHandler shipped({}, folders.product());
    shipped.Load(kType, false);
    EXPECT_EQ(shipped.Count(), 1);

    CmbxHandler edit({}, folders.product());
    // Starts an empty set without changing the shipped file. Saving it creates the user copy of
    // twelve bytes.
    edit.Load(kType, true);
    ASSERT_TRUE(edit.Save());
    const auto userFile = folders.root.path() / "home" / "qelconfig" / "Mailbox" / "0x0005.mbx";
    EXPECT_EQ(readBytes(userFile).size(), 12u);

    // Both files exist now. The shipped one has one message and the user copy none, so a count of
    // 0 shows which was read, and the loaded path confirms it.
    CmbxHandler again({}, folders.product());
    again.Load(kType, false);
    EXPECT_EQ(again.Count(), 0);
    EXPECT_EQ(again.LoadedPath(), userFile);
}

// The low four digits of 0x10005 are 0005, so cutting the type down to them would load the file of
// type 5. The first check shows that this file can be read, which means the empty results after it
// come from the type.
TEST(MailboxFile, TypesBeyondFourHexDigitsHaveNoFile) {
    MailboxFolders folders;
    writeBytes(folders.productFile(5),
               FileBytes().longs({-2, 1}).header({1, 1, 1, 0}).l(0).s("").s("").s("").l(0).bytes());
    EXPECT_EQ(folders.reader(5).Count(), 1);
    EXPECT_EQ(folders.reader(0x10005).Count(), 0);
    EXPECT_EQ(folders.reader(-1).Count(), 0);
    EXPECT_EQ(folders.reader(6).Count(), 0); // no file: an empty set, no error
}

TEST(MailboxFile, CorruptFilesAreRefused) {
    // Begins a message of data size 2, so exactly one data word has to follow. The cases below
    // continue from here and break off or go wrong at a chosen place.
    const auto validStart = [] { return FileBytes().longs({-2, 1}).header({1, 1, 1, 2}); };
    // One message referring to the one custom field -20, whose block is whole.
    const auto fieldOfWidth = [](int32_t bytes) {
        // Only the width varies. The order is that of a current file: the message with its entry
        // -20, then the table with one field whose limits are 0 and 255.
        return FileBytes()
            .longs({-2, 1})
            .header({1, 1, 1, 1})
            .l(MbxPackDataWord(-20, 0))
            .l(0)
            .s("")
            .s("")
            .s("")
            .l(1)
            .s("Field")
            .l(-20)
            .s("")
            .s("")
            .longs({bytes, 0})
            .s("")
            .s("")
            .longs({0, 255, -1, 0, 0, 0, 0})
            .bytes();
    };
    {
        // The same file with a width of 1 is a good one.
        MailboxFolders folders;
        // With this check passing, the width cases further down can fail only because of the
        // width.
        writeBytes(folders.productFile(kType), fieldOfWidth(1));
        const CmbxHandler set = folders.reader(kType);
        EXPECT_EQ(set.Count(), 1);
        EXPECT_EQ(set.CustomMessages().NumOfBytes(1), 1);
    }
    struct Case {
        const char* name;
        Bytes file;
    };
    // The cases follow the order in which a file is read, from the marker to the field table.
    // "Negative text count" puts -1 where the length of the name belongs, after one data word and
    // the flag. "Field block cut short" has nine numbers after the width where ten are needed: the
    // default, two empty texts, two limits, the flag and four closing numbers.
    const Case cases[] = {
        {"empty file", {}},
        {"cut inside the marker", {0xFE, 0xFF}},
        {"cut inside the header words", FileBytes().longs({-2, 1}).longs({1, 1, 1}).bytes()},
        {"cut inside the data words", validStart().raw({1, 2}).bytes()},
        {"cut inside a text", validStart().l(0).l(0).l(10).raw({'a', 'b'}).bytes()},
        {"no custom-field table", validStart().l(0).l(0).s("").s("").s("").bytes()},
        {"negative text count", validStart().l(0).l(0).l(-1).bytes()},
        {"negative message count", FileBytes().longs({-2, -3}).bytes()},
        {"15 messages", FileBytes().longs({-2, 15}).bytes()},
        {"15 messages, oldest form", FileBytes().l(15).bytes()},
        {"data size 300", FileBytes().longs({-2, 1}).header({1, 1, 1, 300}).bytes()},
        {"header word above 65535", FileBytes().longs({-2, 1}).header({70000}).bytes()},
        {"negative header word", FileBytes().longs({-2, 1}).header({1, -1}).bytes()},
        {"field count past the end", FileBytes().longs({-2, 0}).l(1000000).s("F").l(-20).bytes()},
        {"negative field count", FileBytes().longs({-2, 0}).l(-1).bytes()},
        {"field block cut short", FileBytes()
                                      .longs({-2, 0})
                                      .l(1)
                                      .s("Field")
                                      .l(-20)
                                      .s("")
                                      .s("")
                                      .l(1)
                                      .longs({0, 0, 0, 0, 0, 0, 0, 0, 0})
                                      .bytes()},
        {"field byte count 0", fieldOfWidth(0)},
        {"field byte count 3", fieldOfWidth(3)},
        {"negative field byte count", fieldOfWidth(-2)},
        {"field byte count 0x7FFFFFFF", fieldOfWidth(0x7FFFFFFF)},
        {"field byte count 100000", fieldOfWidth(100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailboxFolders folders;
        writeBytes(folders.productFile(kType), c.file);
        // Declared outside the try block so that its state can still be examined after Load has
        // thrown.
        CmbxHandler set({}, folders.product());
        try {
            set.Load(kType, false);
            ADD_FAILURE() << "accepted";
        } catch (const qel::AutomationError& e) {
            // Whatever the damage, callers see one error number and a text that names the file.
            EXPECT_EQ(e.number(), kErrMbxCorrupt);
            EXPECT_NE(e.description().find("corrupt"), std::string::npos) << e.description();
            EXPECT_NE(e.description().find(folders.productFile(kType).string()), std::string::npos)
                << e.description();
        }
        // Some of these files have good parts before the bad one. None of it may stay in the set,
        // and the value of a field that does not exist is 0.
        EXPECT_EQ(set.Count(), 0);
        EXPECT_EQ(set.CustomMessages().Count(), 0);
        EXPECT_FALSE(set.IOSizeEdit);
        EXPECT_EQ(set.CustomValues(1), 0);
    }
}

// Header words 1 and 2 choose the caption. Commands 1, 2 and 3 give texts 1267, 1268 and 1269 when
// the information word is 0x4001, and 0x4081, 0x0001 and 0x4101 count as the same kind. Another
// command, or 0x4002, gives the general text 1130.
TEST(MailboxFile, MessageCaptions) {
    struct Case {
        uint16_t information, command;
        int text;
    };
    const Case cases[] = {
        {0x4001, 1, 1267}, {0x4001, 2, 1268}, {0x4081, 3, 1269}, {0x0001, 3, 1269},
        {0x4001, 4, 1130}, {0x4001, 0, 1130}, {0x4002, 1, 1130}, {0x4101, 2, 1268},
    };
    // The text function returns the number itself, so the second check shows that MessageCaption
    // looks up exactly the text chosen by MessageCaptionText. No file is loaded, as the captions
    // depend on the record alone.
    const CmbxHandler set([](int32_t n) { return "#" + std::to_string(n); });
    for (const auto& c : cases) {
        const MbxMessageRecord r = record({1, c.information, c.command, 0}, {0});
        EXPECT_EQ(CmbxHandler::MessageCaptionText(r), c.text) << c.information << " " << c.command;
        EXPECT_EQ(set.MessageCaption(r), "#" + std::to_string(c.text));
    }
}

} // namespace
} // namespace kiv::test
