// The mailbox region of the configuration image through the real link library (its image is
// opened from and saved to real files), a mailbox definition file written by the real mailbox
// file writer, and the options document built from the shipped product files.
#include "DocumentTestSupport.h"
#include "EngineDocuments.h"
#include "ImageSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ErrorRows.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/editors/CmbxHandler.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

namespace kivdoc {
namespace {

using kiv::MbxMessageRecord;

constexpr int32_t kImageSize = kiv::kImageBytes;
constexpr int32_t kDefinedType = 0x21; // has a mailbox definition file
constexpr int32_t kBareType = 0x22;    // has none
constexpr int kPreloaded = 6;          // messages of the defined type

// The image words through the link library's exports, remembering the lowest and highest byte
// touched so a test can tell that nothing outside the mailbox region was read or written.
class LinkImage : public kiv::ImageWords {
public:
    explicit LinkImage(const kiv::GwycomTable& api) : api_(api) {}
    uint16_t GetImageWord(int32_t offset) override {
        touch(offset);
        return static_cast<uint16_t>(api_.iGetConfigValue(offset));
    }
    void SetImageWord(int32_t offset, uint16_t value) override {
        touch(offset);
        ++writes;
        api_.SetConfigValue(offset, static_cast<int16_t>(value));
    }
    int32_t lowest = kImageSize;
    int32_t highest = -1; // one past the last byte touched
    int writes = 0;

private:
    void touch(int32_t offset) {
        lowest = std::min(lowest, offset);
        highest = std::max(highest, offset + 2);
    }
    const kiv::GwycomTable& api_;
};

MbxMessageRecord message(std::vector<uint16_t> header, std::vector<int16_t> entries) {
    MbxMessageRecord r;
    for (size_t w = 0; w < header.size(); ++w)
        r.Header[w] = header[w];
    r.Resize(static_cast<int>(entries.size()));
    std::copy(entries.begin(), entries.end(), r.Entries.begin());
    return r;
}

MbxMessageRecord enableable(MbxMessageRecord r, const std::string& name) {
    r.AllowUserEnable = true;
    r.Name = name;
    r.Description = name + " message";
    r.Category = "Mailboxes";
    return r;
}

// The preloaded messages of the defined type, by record number.
std::vector<MbxMessageRecord> definedMessages() {
    // Message ID, information, command, Data size (set from the entries), frame count, number,
    // offsets, extended words.
    MbxMessageRecord start = message({0x10, 1, 1, 0, 1, 1, 0, 0, 0x1234}, {5, -1, -1, 7});
    MbxMessageRecord init = message({0x11, 1, 2, 0, 1, 1}, {0x10, 0x20, -20, -20, -20, -20});
    MbxMessageRecord sizes =
        enableable(message({0x12, 0x4001, 4, 0, 1, 1}, {-3, -3, -4, -4}), "Sizes");
    MbxMessageRecord net =
        enableable(message({0x13, 0x4001, 5, 0, 1, 1}, {-60, -60, -60, -60, -80}), "Net");
    MbxMessageRecord extra = enableable(message({0x15, 0x4001, 6, 0, 1, 1}, {1, 2}), "Extra");
    MbxMessageRecord end = message({0x14, 1, 3, 0, 1, 1}, {});
    for (MbxMessageRecord* r : {&start, &init, &end})
        r->Category = "Mailboxes";
    return {start, init, sizes, net, extra, end};
}

// Writes the definition file of the defined type into the product folder with the real writer.
void writeDefinitions(const fs::path& productFolder) {
    kiv::CmbxHandler writer({}, productFolder);
    writer.Load(kDefinedType, true);
    for (const MbxMessageRecord& r : definedMessages())
        writer.AddMessageRecord(r);
    kiv::CmbxCustomFields fields;
    ASSERT_TRUE(
        fields.Add("Baud", 4, -20, "", "", 9600, "Baud rate", "Custom", 0, 4294967295.0, true));
    ASSERT_TRUE(fields.Add("Peer", 4, -60, "", "", 0xC0A80001, "Peer address", "Custom", 0,
                           4294967295.0, true));
    ASSERT_TRUE(fields.Add("Mode", 1, -80,
                           "A\x01"
                           "B",
                           "0\x01"
                           "1",
                           0, "Mode", "Custom", 0, 1, false));
    writer.SetCustomMessages(fields);
    writer.SetWriteFolder(productFolder);
    ASSERT_TRUE(writer.Save());
}

// An expected record computed by hand: header words and data bytes as the gateway reads them.
struct HandRecord {
    std::vector<uint16_t> header; // the words given, the rest 0
    Bytes data;                   // the data bytes given, the rest 0
};

// The image bytes from 0x3000 on for a count and records, zeros after them.
Bytes handRegion(uint16_t count, const std::vector<HandRecord>& records) {
    Bytes out(kImageSize - 0x3000, 0);
    out[0] = static_cast<uint8_t>(count >> 8);
    out[1] = static_cast<uint8_t>(count);
    size_t at = 2;
    for (const HandRecord& r : records) {
        for (size_t w = 0; w < r.header.size(); ++w) {
            out[at + 2 * w] = static_cast<uint8_t>(r.header[w] >> 8);
            out[at + 2 * w + 1] = static_cast<uint8_t>(r.header[w]);
        }
        std::copy(r.data.begin(), r.data.end(), out.begin() + static_cast<long>(at + 32));
        at += 288;
    }
    return out;
}

std::string hexDiff(const Bytes& got, const Bytes& want) {
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i])
            return "first difference at image byte " + std::to_string(0x3000 + i) + ": got " +
                   std::to_string(got[i]) + ", expected " + std::to_string(want[i]);
    return got.size() == want.size() ? "" : "sizes differ";
}

std::string props(const std::vector<std::pair<std::string, std::string>>& list) {
    std::string out;
    for (const auto& [name, value] : list)
        out += prop(name, value);
    return out;
}

std::string mailbox(const std::string& name, int index) {
    return "<Mailbox Type=\"Mailbox\" Name=\"" + name + "\" MailBoxIndex=\"" +
           std::to_string(index) + "\"/>";
}

// A configuration: Fieldbus properties and Mailbox elements, a gateway without handshake bytes
// and memory users that make the input area 300 bytes and the output area 20.
std::string mailboxConfig(const std::string& fieldbus) {
    return "<Config Name=\"Config\">"
           "<Device Type=\"Fieldbus\" Name=\"T1131\">" +
           fieldbus +
           "</Device>"
           "<Device Type=\"GWY\" Name=\"GWY\">" +
           prop("[FieldbusHandshake]", "3") +
           "</Device>"
           "<Device Type=\"Sub-network\" Name=\"T1132\">" +
           fo("Data", prop("[Address]", "0") + prop("[Length]", "300")) +
           fo("Data", prop("[Address]", "512") + prop("[Length]", "20")) + "</Device></Config>";
}

struct MailboxEntry {
    std::string name;
    int index;
    bool operator==(const MailboxEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MailboxEntry& e) {
    return out << e.name << "#" << e.index;
}

std::vector<MailboxEntry> mailboxesOf(pugi::xml_node fieldbus) {
    std::vector<MailboxEntry> out;
    for (pugi::xml_node m : kiv::ChildrenOfType(fieldbus, "Mailbox"))
        out.push_back({m.attribute("Name").value(), kiv::MailboxIndexOf(m)});
    return out;
}

class MailboxRegion : public ImageFixture {
protected:
    MailboxRegion() {
        fs::copy(productData(), product.path(), fs::copy_options::recursive);
        writeDefinitions(product.path());
        state.PluginFolder = product.path();
        options = kiv::BuildOptionsDocument(state, "", 1, 1);
    }

    const kiv::GwycomTable& api() { return link.api(); }
    Bytes savedRegion() {
        const Bytes all = saved();
        return Bytes(all.begin() + 0x3000, all.end());
    }

    // The state as a new configuration of the defined type has it, plus user records.
    void usePreloaded(std::vector<MbxMessageRecord> user = {}) {
        kiv::CmbxHandler h = kiv::LoadMailboxHandler(state, kDefinedType);
        ASSERT_EQ(h.Count(), kPreloaded);
        for (int i = 1; i <= h.Count(); ++i)
            state.MailboxRecord(i) = h.GetMessageRecord(i);
        for (size_t u = 0; u < user.size(); ++u)
            state.MailboxRecord(kPreloaded + 1 + static_cast<int>(u)) = user[u];
        state.PreloadedCount = kPreloaded;
        state.MailboxCount = static_cast<int16_t>(kPreloaded + user.size());
        state.FieldbusType = kDefinedType;
        state.CustomFields = std::make_shared<kiv::CmbxCustomFields>(h.CustomMessages());
    }

    // Decodes the image into a fresh Fieldbus element with fresh options.
    struct Decoded {
        kiv::DecodedMailboxes mailboxes;
        std::shared_ptr<pugi::xml_document> config;
        std::shared_ptr<pugi::xml_document> options;
        kiv::ErrorRowRecorder rows;
        pugi::xml_node fieldbus() const { return kiv::DeviceElement(*config, "Fieldbus"); }
    };
    // `written`: the configuration the image holds, whose sub-network gives the areas (without
    // one, that of no messages).
    void decode(Decoded& d, int32_t type, LinkImage& image,
                std::shared_ptr<pugi::xml_document> written = {}) {
        if (!written)
            written = parse(mailboxConfig(""));
        d.options = kiv::BuildOptionsDocument(state, "", 1, 1);
        d.config = std::make_shared<pugi::xml_document>();
        pugi::xml_node fieldbus = d.config->append_child("Config").append_child("Device");
        fieldbus.append_attribute("Type").set_value("Fieldbus");
        fieldbus.append_attribute("Name").set_value("T1131");
        d.mailboxes =
            kiv::DecodeMailboxes(state, image, fieldbus, *written, type, *d.options, d.rows);
    }

    // The configuration's mailboxes written into the image with the fixture's options, then read
    // back through `reader` as a reading of that fieldbus type does.
    void readBack(Decoded& d, LinkImage& reader, const std::shared_ptr<pugi::xml_document>& config,
                  int32_t type = kDefinedType) {
        LinkImage writer(api());
        kiv::EncodeMailboxes(state, writer, *config, *options);
        decode(d, type, reader, config);
    }

    TempDir product;
    std::shared_ptr<pugi::xml_document> options;
};

// User message 7: a header word with the top bit set, and an entry above 255.
MbxMessageRecord highUserMessage() {
    MbxMessageRecord r = message({0x8001, 0x4001, 4, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF},
                                 {0xAB, 0x1CD, 0xEF});
    return r;
}

MbxMessageRecord newUserMessage() {
    MbxMessageRecord r;
    kiv::InitMailboxRecord(r);
    return r;
}

// Preloaded 1 to 6 with message 5 disabled right after the text-1268 message, then user
// messages 7 and 8 before the closing text-1269 message (6).
std::string definedFieldbus(const std::string& ioSizes) {
    return props({{"[FieldbusType]", "33"},
                  {"[IOSizes]", ioSizes},
                  {"[InIOSize]", "16"},
                  {"[OutIOSize]", "8"},
                  {"[MailboxCustomMessages%%-20%%]", "16909060"},
                  {"[MailboxCustomMessages%%-60%%]", "10.0.0.2"},
                  {"PreloadedMailbox3", "0"},
                  {"PreloadedMailbox5", "1"}}) +
           mailbox("T1267", 1) + mailbox("T1268", 2) + mailbox("Extra", 5) + mailbox("Sizes", 3) +
           mailbox("Net", 4) + mailbox("T1134", 7) + mailbox("T1134", 8) + mailbox("T1269", 6);
}

// --- Encoding: the region against records computed by hand

TEST_F(MailboxRegion, EncodesPackedRecordsAsComputedByHand) {
    struct Case {
        const char* ioSizes;
        Bytes sizesData; // message 3: -3 -3 -4 -4
    };
    // User-defined sizes 16 and 8; automatic: the input area's 300 and the output area's 20.
    for (const Case& c :
         {Case{"2", {0x00, 0x10, 0x00, 0x08}}, Case{"1", {0x01, 0x2C, 0x00, 0x14}}}) {
        SCOPED_TRACE(std::string("[IOSizes] ") + c.ioSizes);
        usePreloaded({newUserMessage(), highUserMessage()});
        load(Bytes(kImageSize, 0));
        const auto config = parse(mailboxConfig(definedFieldbus(c.ioSizes)));
        LinkImage image(api());
        kiv::EncodeMailboxes(state, image, *config, *options);

        const Bytes want = handRegion(
            7,
            {{{0x10, 1, 1, 4, 1, 1, 0, 0, 0x1234}, {5, 0x01, 0x2C, 7}},
             {{0x11, 1, 2, 6, 1, 1}, {0x10, 0x20, 1, 2, 3, 4}},
             // message 5 is disabled: left out, the next record follows without a gap
             {{0x12, 0x4001, 4, 4, 1, 1}, c.sizesData},
             {{0x13, 0x4001, 5, 5, 1, 1}, {0x0A, 0, 0, 2, 0}},
             {{1, 0x4001, 4, 0, 1, 1}, {}},
             {{0x8001, 0x4001, 4, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF}, {0xAB, 0xCD, 0xEF}},
             {{0x14, 1, 3, 0, 1, 1}, {}}});
        const Bytes image0 = saved();
        const Bytes got(image0.begin() + 0x3000, image0.end());
        EXPECT_EQ(got, want) << hexDiff(got, want);
        EXPECT_TRUE(std::all_of(image0.begin(), image0.begin() + 0x3000, [](uint8_t b) {
            return b == 0;
        })) << "bytes before the mailbox region were written";
        EXPECT_GE(image.lowest, 0x3000);
    }
}

TEST_F(MailboxRegion, FourteenFullMessagesFillTheRegionToItsEnd) {
    for (int i = 1; i <= 14; ++i) {
        std::vector<int16_t> data(256);
        for (int k = 0; k < 256; ++k)
            data[static_cast<size_t>(k)] = static_cast<int16_t>((i * 37 + k * 11) & 0xFF);
        state.MailboxRecord(i) =
            message({static_cast<uint16_t>(0x100 + i), 0x4001, 4, 0, 1, 1}, data);
    }
    state.MailboxCount = 14;
    std::string mailboxes;
    for (int i = 1; i <= 14; ++i)
        mailboxes += mailbox("T1134", i);
    const auto config = parse(mailboxConfig(mailboxes));
    // Bytes after the last record are not the encoder's: they keep what the image held.
    Bytes marked(kImageSize, 0);
    std::fill(marked.begin() + 0x3FC2, marked.end(), 0x5A);
    load(marked);

    LinkImage image(api());
    kiv::EncodeMailboxes(state, image, *config, *options);
    EXPECT_EQ(image.highest, 0x3FC2);
    const Bytes written = saved();
    EXPECT_EQ(written[0x3000], 0);
    EXPECT_EQ(written[0x3001], 14);
    EXPECT_EQ(written[0x3002 + 13 * 288 + 32 + 255], (14 * 37 + 255 * 11) & 0xFF);
    EXPECT_TRUE(
        std::all_of(written.begin() + 0x3FC2, written.end(), [](uint8_t b) { return b == 0x5A; }));

    LinkImage reader(api());
    Decoded d;
    decode(d, kBareType, reader, config);
    EXPECT_TRUE(d.rows.Rows().empty());
    EXPECT_EQ(d.mailboxes.Count, 14);
    EXPECT_EQ(d.mailboxes.PreloadedCount, 0);
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(d.mailboxes.Records[static_cast<size_t>(i)], state.MailboxRecord(i))
            << "record " << i;
    EXPECT_EQ(mailboxesOf(d.fieldbus()), mailboxesOf(kiv::DeviceElement(*config, "Fieldbus")));
}

// --- Encoding refused: nothing written

TEST_F(MailboxRegion, RefusedEncodingWritesNoWord) {
    struct Case {
        const char* what;
        std::function<void(kiv::PluginState&)> change;
        std::string extraFieldbus;
        int32_t error;
    };
    const std::vector<Case> cases = {
        {"MailBoxIndex outside the records", nullptr, mailbox("T1134", 15), 9},
        {"area length at the last data byte",
         [](kiv::PluginState& s) {
             std::vector<int16_t> d(256, 1);
             d[255] = -1;
             s.MailboxRecord(7) = message({1, 0x4001, 4}, d);
         },
         mailbox("T1134", 7), 9},
        {"4-byte custom field from data byte 254",
         [](kiv::PluginState& s) {
             std::vector<int16_t> d(256, 1);
             std::fill(d.begin() + 254, d.end(), -20);
             s.MailboxRecord(7) = message({1, 0x4001, 4}, d);
         },
         mailbox("T1134", 7), 9},
        {"Data size beyond the data area",
         [](kiv::PluginState& s) {
             s.MailboxRecord(7) = newUserMessage();
             s.MailboxRecord(7).Header[kiv::mbxword::DataSize] = 300;
         },
         mailbox("T1134", 7), 9},
        {"fifteen records to store",
         [](kiv::PluginState& s) { s.MailboxRecord(7) = newUserMessage(); },
         [] {
             std::string m;
             for (int i = 0; i < 12; ++i)
                 m += mailbox("T1134", 7);
             return m;
         }(),
         9},
        // A property text reads with "0" put in front, so no value under a reference is ever
        // negative: "-5" is no number.
        {"custom field value that is no number", nullptr,
         "<Property Name=\"[MailboxCustomMessages%%-20%%]\" Value=\"-5\"/>", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usePreloaded();
        if (c.change)
            c.change(state);
        Bytes marked(kImageSize, 0);
        std::fill(marked.begin() + 0x3000, marked.end(), 0x5A);
        load(marked);
        const auto config = parse(mailboxConfig(c.extraFieldbus + mailbox("T1267", 1) +
                                                mailbox("T1268", 2) + mailbox("T1269", 6)));
        LinkImage image(api());
        try {
            kiv::EncodeMailboxes(state, image, *config, *options);
            ADD_FAILURE() << "no error";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), c.error) << e.description();
        }
        EXPECT_EQ(image.writes, 0);
        EXPECT_EQ(saved(), marked);
    }
}

// --- Round trip

TEST_F(MailboxRegion, DecodingGivesBackWhatWasEncoded) {
    // Entries above 255 come back as their low byte; the fixture holds none.
    MbxMessageRecord high = highUserMessage();
    high.Entries[1] = 0xCD;
    usePreloaded({newUserMessage(), high});
    // The encoder and decoder give an empty message a filler entry.
    state.MailboxRecord(7).Resize(0);
    const auto config = parse(mailboxConfig(definedFieldbus("2")));
    LinkImage reader(api());
    Decoded d;
    readBack(d, reader, config);
    const Bytes first = savedRegion();
    EXPECT_TRUE(d.rows.Rows().empty());
    EXPECT_GE(reader.lowest, 0x3000);
    EXPECT_LE(reader.highest, 0x3FC2);

    EXPECT_EQ(d.mailboxes.Count, 8);
    EXPECT_EQ(d.mailboxes.PreloadedCount, kPreloaded);
    EXPECT_TRUE(d.mailboxes.IOSizeEdit);
    EXPECT_EQ(d.mailboxes.FieldbusType, kDefinedType);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(d.mailboxes.Records[static_cast<size_t>(i)], state.MailboxRecord(i))
            << "record " << i;
    for (int i = 9; i <= 14; ++i)
        EXPECT_TRUE(d.mailboxes.Records[static_cast<size_t>(i)].Removed) << "record " << i;
    // The disabled message comes back right after the text-1268 message, where it was.
    const pugi::xml_node fb = d.fieldbus();
    EXPECT_EQ(mailboxesOf(fb), mailboxesOf(kiv::DeviceElement(*config, "Fieldbus")));

    // Values: the I/O sizes and custom fields read out of the messages; the disabled message's
    // enable value comes from its definition's default.
    const pugi::xml_node newOptions = *d.options;
    EXPECT_EQ(qel::GetPropertyValue("[InIOSize]", fb, newOptions), 16);
    EXPECT_EQ(qel::GetPropertyValue("[OutIOSize]", fb, newOptions), 8);
    EXPECT_EQ(qel::GetPropertyValue("[MailboxCustomMessages%%-20%%]", fb, newOptions), 16909060);
    EXPECT_EQ(qel::GetPropertyText("[MailboxCustomMessages%%-60%%]", fb, newOptions), "10.0.0.2");
    EXPECT_EQ(qel::GetPropertyValue("[MailboxCustomMessages%%-80%%]", fb, newOptions), 0);
    EXPECT_EQ(qel::GetPropertyValue("PreloadedMailbox3", fb, newOptions), 0);
    EXPECT_EQ(qel::GetPropertyValue("PreloadedMailbox5", fb, newOptions), 1);

    // The plug-in takes it, and the decoded configuration encodes to the same bytes.
    kiv::TakeDecodedMailboxes(state, d.mailboxes);
    EXPECT_EQ(state.MailboxCount, 8);
    EXPECT_EQ(state.IOSizeEditing, 1);
    // The image decoder reads the device's own properties apart; "[IOSizes]" is one of them.
    const auto again = parse(mailboxConfig(""));
    const pugi::xml_node empty = kiv::DeviceElement(*again, "Fieldbus");
    kiv::SetPropertyValue(empty.parent().insert_copy_before(fb, empty), "[IOSizes]", 2);
    empty.parent().remove_child(empty);
    load(Bytes(kImageSize, 0));
    LinkImage writer2(api());
    kiv::EncodeMailboxes(state, writer2, *again, newOptions);
    EXPECT_EQ(savedRegion(), first) << hexDiff(savedRegion(), first);
}

// Messages that no definition tells apart, a copy of preloaded message 3 and one that differs from
// it only in its frame number: each comes back with a record of its own and its own header words,
// the copies above the preloaded ones with the definition's texts and references.
TEST_F(MailboxRegion, AlikeMessagesKeepARecordEach) {
    usePreloaded();
    const MbxMessageRecord sizes = state.MailboxRecord(3);
    MbxMessageRecord otherFrame = sizes;
    otherFrame.Header[kiv::mbxword::FrameNumber] = 3;
    state.MailboxRecord(7) = otherFrame;
    state.MailboxRecord(8) = sizes;
    state.MailboxCount = 8;
    const auto config = parse(mailboxConfig(
        props({{"[FieldbusType]", "33"},
               {"[IOSizes]", "2"},
               {"[InIOSize]", "16"},
               {"[OutIOSize]", "8"}}) +
        mailbox("T1267", 1) + mailbox("T1268", 2) + mailbox("Sizes", 3) + mailbox("T1134", 7) +
        mailbox("T1134", 8) + mailbox("Net", 4) + mailbox("Extra", 5) + mailbox("T1269", 6)));
    LinkImage reader(api());
    Decoded d;
    readBack(d, reader, config);
    EXPECT_TRUE(d.rows.Rows().empty());
    EXPECT_EQ(mailboxesOf(d.fieldbus()), mailboxesOf(kiv::DeviceElement(*config, "Fieldbus")));
    EXPECT_EQ(d.mailboxes.Count, 8);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(d.mailboxes.Records[static_cast<size_t>(i)], state.MailboxRecord(i))
            << "record " << i;
}

// A copy of preloaded message 3 (the I/O sizes) whose data the user typed as plain bytes, after
// or in front of the message copied: read back, each message holds what it held, the copy in a
// record of its own, and the configuration takes its sizes from message 3 alone; the region
// encodes again byte for byte. In front of message 3, with sizes set by the user, the copy's
// bytes would be sizes too, but larger than the areas in use: no configuration holds those.
TEST_F(MailboxRegion, ACopyWithTypedBytesKeepsThemAndGivesTheConfigurationNothing) {
    struct Case {
        const char* ioSizes;
        bool copyFirst;
        double in, out; // what message 3 sends: the user's sizes, or the areas' lengths
    };
    for (const Case& c : {Case{"2", false, 16, 8}, Case{"2", true, 16, 8},
                          Case{"1", false, 300, 20}, Case{"1", true, 300, 20}}) {
        SCOPED_TRACE(std::string("[IOSizes] ") + c.ioSizes + (c.copyFirst ? ", copy first" : ""));
        usePreloaded();
        MbxMessageRecord typed = state.MailboxRecord(3);
        typed.Entries = {0x20, 0x00, 0x04, 0x00, 0};
        state.MailboxRecord(7) = typed;
        state.MailboxCount = 7;
        const std::string messages = c.copyFirst ? mailbox("T1134", 7) + mailbox("Sizes", 3)
                                                 : mailbox("Sizes", 3) + mailbox("T1134", 7);
        const std::string sizes = props({{"[FieldbusType]", "33"},
                                         {"[IOSizes]", c.ioSizes},
                                         {"[InIOSize]", "16"},
                                         {"[OutIOSize]", "8"}});
        const auto config =
            parse(mailboxConfig(sizes + mailbox("T1267", 1) + mailbox("T1268", 2) + messages +
                                mailbox("Net", 4) + mailbox("Extra", 5) + mailbox("T1269", 6)));
        load(Bytes(kImageSize, 0));
        LinkImage reader(api());
        Decoded d;
        readBack(d, reader, config);
        const Bytes first = savedRegion();
        EXPECT_TRUE(d.rows.Rows().empty());
        EXPECT_EQ(mailboxesOf(d.fieldbus()), mailboxesOf(kiv::DeviceElement(*config, "Fieldbus")));
        for (int i : {3, 7})
            EXPECT_EQ(d.mailboxes.Records[static_cast<size_t>(i)], state.MailboxRecord(i))
                << "record " << i;
        const pugi::xml_node newOptions = *d.options;
        EXPECT_EQ(qel::GetPropertyValue("[InIOSize]", d.fieldbus(), newOptions), c.in);
        EXPECT_EQ(qel::GetPropertyValue("[OutIOSize]", d.fieldbus(), newOptions), c.out);

        kiv::TakeDecodedMailboxes(state, d.mailboxes);
        const auto again = parse(mailboxConfig(""));
        const pugi::xml_node empty = kiv::DeviceElement(*again, "Fieldbus");
        kiv::SetPropertyValue(empty.parent().insert_copy_before(d.fieldbus(), empty), "[IOSizes]",
                              std::stod(c.ioSizes));
        empty.parent().remove_child(empty);
        load(Bytes(kImageSize, 0));
        LinkImage writer2(api());
        kiv::EncodeMailboxes(state, writer2, *again, newOptions);
        EXPECT_EQ(savedRegion(), first) << hexDiff(savedRegion(), first);
    }
}

// The gateway takes no message after the one that ends the initialisation: the image leaves out
// what follows it (reading would drop it), and tells which and after what.
TEST_F(MailboxRegion, NothingAfterTheEndOfTheInitialisationIsWritten) {
    usePreloaded({newUserMessage()});
    const auto config = parse(mailboxConfig(mailbox("T1267", 1) + mailbox("Finish init", 6) +
                                            mailbox("T1134", 7) + mailbox("Sizes", 3)));
    const pugi::xml_node fb = kiv::DeviceElement(*config, "Fieldbus");
    const auto messages = kiv::ChildrenOfType(fb, "Mailbox");
    EXPECT_EQ(kiv::MailboxesInImage(state, *config, *options),
              (std::vector<pugi::xml_node>{messages[0], messages[1]}));
    const kiv::MessagesPastTheEnd past = kiv::MailboxesPastTheEnd(state, *config, *options);
    EXPECT_EQ(past.end, messages[1]);
    EXPECT_EQ(past.left, (std::vector<pugi::xml_node>{messages[2], messages[3]}));

    LinkImage reader(api());
    Decoded d;
    readBack(d, reader, config);
    EXPECT_TRUE(d.rows.Rows().empty()) << "nothing is left for the reading to drop";
    EXPECT_EQ(mailboxesOf(d.fieldbus()), (std::vector<MailboxEntry>{{"T1267", 1}, {"T1269", 6}}));
}

TEST_F(MailboxRegion, DisabledMessagesComeBackOnlyWithTheInitialisationMessage) {
    usePreloaded();
    // Without message 2 (text 1268) the disabled message 5 is not put back.
    const auto config =
        parse(mailboxConfig(props({{"PreloadedMailbox5", "1"}}) + mailbox("T1267", 1) +
                            mailbox("Extra", 5) + mailbox("Sizes", 3) + mailbox("T1269", 6)));
    LinkImage reader(api());
    Decoded d;
    readBack(d, reader, config);
    EXPECT_EQ(mailboxesOf(d.fieldbus()),
              (std::vector<MailboxEntry>{{"T1267", 1}, {"Sizes", 3}, {"T1269", 6}}));
    EXPECT_EQ(d.mailboxes.Count, 3);
    EXPECT_TRUE(d.mailboxes.Records[5].Removed);
    EXPECT_TRUE(d.mailboxes.Records[2].Removed);
}

// --- Damaged regions

TEST_F(MailboxRegion, DamagedRegionsGiveRowsAndNeverReadPastTheRegion) {
    auto userRecord = [&](Bytes& b, int j, uint16_t dataSize) {
        const int32_t a = 0x3002 + 288 * (j - 1);
        putWord(b, a, static_cast<uint16_t>(0x200 + j));
        putWord(b, a + 2, 0x4001);
        putWord(b, a + 4, 4);
        putWord(b, a + 6, dataSize);
    };
    struct Case {
        const char* what;
        int32_t type;
        std::function<void(Bytes&)> fill;
        std::vector<int32_t> rowNumbers; // text numbers of the rows, in order
        int16_t count;
    };
    const std::vector<Case> cases = {
        {"count 15",
         kBareType,
         [&](Bytes& b) {
             putWord(b, 0x3000, 15);
             for (int j = 1; j <= 14; ++j)
                 userRecord(b, j, 2);
         },
         {1350},
         14},
        {"Data size 300",
         kBareType,
         [&](Bytes& b) {
             putWord(b, 0x3000, 1);
             userRecord(b, 1, 300);
         },
         {1350},
         1},
        {"more user messages than free records",
         kDefinedType,
         [&](Bytes& b) {
             putWord(b, 0x3000, 11);
             for (int j = 1; j <= 11; ++j)
                 userRecord(b, j, 0);
         },
         {0, 0, 0},
         8},
        {"text-1269 message before the last",
         kDefinedType,
         [&](Bytes& b) {
             putWord(b, 0x3000, 2);
             const int32_t a = 0x3002;
             putWord(b, a, 0x14);
             putWord(b, a + 2, 1);
             putWord(b, a + 4, 3);
             userRecord(b, 2, 0);
         },
         {1194},
         1},
        {"all 0xFF", kBareType, [](Bytes& b) { std::fill(b.begin(), b.end(), 0xFF); },
         std::vector<int32_t>(15, 1350), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes(kImageSize, 0);
        c.fill(bytes);
        load(bytes);
        LinkImage reader(api());
        Decoded d;
        decode(d, c.type, reader);
        std::vector<int32_t> numbers;
        for (const kiv::ErrorRow& r : d.rows.Rows())
            numbers.push_back(r.TextNumber);
        EXPECT_EQ(numbers, c.rowNumbers);
        EXPECT_EQ(d.mailboxes.Count, c.count);
        EXPECT_EQ(kiv::ChildrenOfType(d.fieldbus(), "Mailbox").size(),
                  static_cast<size_t>(c.count));
        EXPECT_GE(reader.lowest, 0x3000);
        EXPECT_LE(reader.highest, 0x3FC2);
    }
}

TEST_F(MailboxRegion, DamagedValuesAreClampedAndHeaderWordsKeptUnsigned) {
    Bytes bytes(kImageSize, 0xFF);
    load(bytes);
    LinkImage reader(api());
    Decoded d;
    decode(d, kBareType, reader);
    ASSERT_FALSE(d.rows.Rows().empty());
    EXPECT_EQ(d.rows.Rows()[0].Text, "T1350");
    const MbxMessageRecord& r = d.mailboxes.Records[1];
    EXPECT_EQ(r.DataSize(), 256);
    EXPECT_EQ(r.Entries.size(), 257u);
    EXPECT_EQ(r.Header[kiv::mbxword::MessageId], 0xFFFF);
    EXPECT_EQ(r.Entries[255], 0xFF);
    EXPECT_EQ(r.Entries[256], 0);
}

TEST(ErrorRows, OutOfRangeAndReplacedValueTextsAreFilledIn) {
    struct Case {
        const char* text;
        const char* want;
    };
    for (const Case& c :
         {Case{"The value XXXX of YYYY is out of range.",
               "The value 300 of Data size is out of range."},
          Case{"XXXX/YYYY, not XXXX", "300/Data size, not 300"}, Case{"T1170", "T1170"}}) {
        const kiv::ErrorRow row = kiv::OutOfRangeRow(c.text, "300", "Data size");
        EXPECT_EQ(row.Text, c.want) << c.text;
        EXPECT_EQ(row.TextNumber, 1170);
        EXPECT_EQ(row.Icon, kiv::kErrorRowIcon);
    }
    for (const Case& c : {Case{"The value XXXX of YYYY is out of range; ZZZZ is used instead.",
                               "The value 300 of Data size is out of range; 256 is used instead."},
                          Case{"XXXX/YYYY: ZZZZ, not XXXX", "300/Data size: 256, not 300"}}) {
        const kiv::ErrorRow row = kiv::ReplacedValueRow(c.text, "300", "Data size", "256");
        EXPECT_EQ(row.Text, c.want) << c.text;
        EXPECT_EQ(row.TextNumber, 1350);
        EXPECT_EQ(row.Icon, kiv::kErrorRowIcon);
    }
}

TEST_F(MailboxRegion, RandomRegionsNeverReadPastTheRegion) {
    std::mt19937 random(20261214);
    for (int round = 0; round < 40; ++round) {
        Bytes bytes(kImageSize, 0);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        // Small counts too, so that records are matched and cut short.
        if (round % 2 == 0)
            bytes[0x3000] = 0;
        load(bytes);
        LinkImage reader(api());
        Decoded d;
        SCOPED_TRACE(round);
        ASSERT_NO_THROW(decode(d, round % 3 == 0 ? kDefinedType : kBareType, reader));
        EXPECT_LE(d.mailboxes.Count, 14);
        EXPECT_GE(reader.lowest, 0x3000);
        EXPECT_LE(reader.highest, 0x3FC2);
    }
}

// --- Fieldbus type change and property definitions

class FieldbusTypeChange : public MailboxRegion {
protected:
    // A configuration of the defined type as a new one has it.
    void startDefined(const std::string& extra = "") {
        usePreloaded();
        config = parse(mailboxConfig(props({{"[FieldbusType]", "34"}, {"[InIOSize]", "16"}}) +
                                     mailbox("T1267", 1) + mailbox("T1268", 2) +
                                     mailbox("Sizes", 3) + mailbox("Net", 4) + mailbox("Extra", 5) +
                                     extra + mailbox("T1269", 6)));
        kiv::CmbxHandler h = kiv::LoadMailboxHandler(state, kDefinedType);
        kiv::AddCustomFieldProperties(h, *options, {});
        for (int i : {3, 4, 5})
            kiv::AddPreloadedMailboxProperty(state.MailboxRecord(i), i, *options, false);
    }
    pugi::xml_node fieldbusFolder() { return kiv::FindOptionFolder("Fieldbus", *options); }
    std::vector<std::string> mailboxDefinitions() {
        std::vector<std::string> out;
        for (pugi::xml_node c : fieldbusFolder().children())
            if (std::string name = c.attribute("Name").value();
                name.find("Mailbox") != std::string::npos)
                out.push_back(name + (c.child("Hidden") ? " hidden" : ""));
        return out;
    }
    std::shared_ptr<pugi::xml_document> config;
};

TEST_F(FieldbusTypeChange, WithoutUserMessagesSwitchesWithoutAsking) {
    startDefined();
    ASSERT_EQ(mailboxDefinitions(),
              (std::vector<std::string>{
                  "[MailboxCustomMessages%%-20%%]", "[MailboxCustomMessages%%-60%%]",
                  "[MailboxCustomMessages%%-80%%] hidden", "PreloadedMailbox3", "PreloadedMailbox4",
                  "PreloadedMailbox5"}));
    qel::ExpectPrompts prompts; // none
    EXPECT_TRUE(kiv::ApplyFieldbusType(state, kBareType, *options, *config));
    const pugi::xml_node fb = kiv::DeviceElement(*config, "Fieldbus");
    EXPECT_TRUE(mailboxesOf(fb).empty());
    EXPECT_TRUE(mailboxDefinitions().empty());
    EXPECT_EQ(state.FieldbusType, kBareType);
    EXPECT_EQ(state.PreloadedCount, 0);
    EXPECT_EQ(state.MailboxCount, 0);
    // The messages' values go with them (the sizes were not set by hand: nothing was asked).
    // Kept, they would come back with the next messages of this session, but not from a file.
    EXPECT_FALSE(kiv::OwnProperty(fb, "[InIOSize]"));

    // And back: the preloaded messages with their definitions.
    EXPECT_TRUE(kiv::ApplyFieldbusType(state, kDefinedType, *options, *config));
    EXPECT_EQ(
        mailboxesOf(fb),
        (std::vector<MailboxEntry>{
            {"T1267", 1}, {"T1268", 2}, {"Sizes", 3}, {"Net", 4}, {"Extra", 5}, {"T1269", 6}}));
    EXPECT_EQ(state.MailboxCount, kPreloaded);
    EXPECT_EQ(state.IOSizeEditing, 1);
    EXPECT_EQ(state.MailboxRecord(3), definedMessages()[2]);
    EXPECT_EQ(state.CustomFields->Count(), 3);
    EXPECT_EQ(kiv::PropertyDefinition(fieldbusFolder(), "PreloadedMailbox3").child_value("Default"),
              std::string("0"));
}

TEST_F(FieldbusTypeChange, ShippedDefinitionsComeBackFromTheImage) {
    // A new configuration switched to the shipped fieldbus type, saved and read again.
    state.PluginFolder = productData();
    config = parse(mailboxConfig(props({{"[FieldbusType]", "5"}})));
    {
        qel::ExpectPrompts none;
        ASSERT_TRUE(kiv::ApplyFieldbusType(state, 5, *options, *config));
    }
    ASSERT_GT(state.PreloadedCount, 0);
    const pugi::xml_node fb = kiv::DeviceElement(*config, "Fieldbus");
    LinkImage reader(api());
    Decoded d;
    readBack(d, reader, config, 5);
    EXPECT_TRUE(d.rows.Rows().empty());
    EXPECT_EQ(d.mailboxes.Count, state.MailboxCount);
    EXPECT_EQ(d.mailboxes.PreloadedCount, state.PreloadedCount);
    EXPECT_EQ(d.mailboxes.IOSizeEdit, state.IOSizeEditing != 0);
    EXPECT_EQ(d.mailboxes.CustomFields.Count(), state.CustomFields->Count());
    for (int i = 1; i <= state.PreloadedCount; ++i)
        EXPECT_EQ(d.mailboxes.Records[static_cast<size_t>(i)], state.MailboxRecord(i))
            << "record " << i;
    EXPECT_EQ(mailboxesOf(d.fieldbus()), mailboxesOf(fb));
    // Every custom field's value is the default the options gave the encoder.
    for (int i = 1; i <= state.CustomFields->Count(); ++i) {
        const std::string name = state.CustomFields->XMLIdentifier(i);
        EXPECT_EQ(qel::GetPropertyText(name, d.fieldbus(), *d.options),
                  qel::GetPropertyText(name, fb, *options))
            << name;
    }
}

TEST_F(FieldbusTypeChange, EnableDefinitionIsReplacedNotRepeated) {
    startDefined();
    kiv::AddPreloadedMailboxProperty(state.MailboxRecord(5), 5, *options, true);
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node c : fieldbusFolder().children())
        if (std::string(c.attribute("Name").value()) == "PreloadedMailbox5")
            found.push_back(c);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], fieldbusFolder().last_child());
    EXPECT_STREQ(found[0].child_value("Default"), "1");
    EXPECT_STREQ(found[0].child_value("DisplayName"), "Extra");
    EXPECT_STREQ(found[0].child_value("List"), "Enabled\x01"
                                               "Disabled");
}

TEST_F(FieldbusTypeChange, WithUserMessagesAsksFirst) {
    startDefined(mailbox("T1134", 7));
    state.MailboxRecord(7) = newUserMessage();
    state.MailboxCount = kPreloaded + 1;
    const std::string before = xmlText(*config);
    const std::string optionsBefore = xmlText(*options);
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(
            "T1700", qel::mb::OKCancel | qel::mb::Exclamation | qel::mb::DefaultButton2,
            qel::mb::Cancel);
        EXPECT_FALSE(kiv::ApplyFieldbusType(state, kBareType, *options, *config));
    }
    // Only the edited type is set back, to the one in use.
    const pugi::xml_node fb = kiv::DeviceElement(*config, "Fieldbus");
    EXPECT_EQ(qel::GetPropertyValue("[FieldbusType]", fb, *options), kDefinedType);
    kiv::SetPropertyValue(fb, "[FieldbusType]", 34);
    EXPECT_EQ(xmlText(*config), before);
    EXPECT_EQ(xmlText(*options), optionsBefore);
    EXPECT_EQ(state.MailboxCount, kPreloaded + 1);

    qel::ExpectPrompts prompts;
    prompts.expectMessage("T1700", qel::mb::OK);
    EXPECT_TRUE(kiv::ApplyFieldbusType(state, kBareType, *options, *config));
    EXPECT_TRUE(mailboxesOf(fb).empty());
    EXPECT_EQ(state.MailboxCount, 0);
}

// The question names every setting of the user's that starting the messages anew gives up: in
// the tree's order the messages switched off, changed or added, then the fields' values as the
// grid shows them, then the I/O sizes set by hand. Going on drops each of them, so the way back
// starts from the definitions' defaults.
TEST_F(FieldbusTypeChange, NamesEverySettingItGivesUpAndDropsIt) {
    startDefined(mailbox("Copy", 7));
    state.MailboxRecord(7) = newUserMessage();
    state.MailboxCount = kPreloaded + 1;
    state.IOSizeEditing = 1;
    state.MailboxRecord(5).Header[kiv::mbxword::FrameNumber] = 2;
    pugi::xml_node fb = kiv::DeviceElement(*config, "Fieldbus");
    const std::vector<std::pair<std::string, std::string>> set = {
        {"PreloadedMailbox4", "1"},
        {"[MailboxCustomMessages%%-20%%]", "19200"},
        {"[MailboxCustomMessages%%-60%%]", "10.0.0.1"},
        {"[MailboxCustomMessages%%-80%%]", "1"},
        {"[IOSizes]", "2"}};
    for (const auto& [name, value] : set) {
        pugi::xml_node p = fb.append_child("Property");
        p.append_attribute("Name").set_value(name.c_str());
        p.append_attribute("Value").set_value(value.c_str());
    }
    qel::ExpectPrompts prompts;
    prompts.expectMessage("T1700 34:\nT1702 Net 4\nT1703 Extra 5\nT1701 Copy 6\n"
                          "T1704 Baud 19200\nT1704 Peer 10.0.0.1\nT1704 Mode B\n"
                          "T1704 IO Size In 0x0010",
                          qel::mb::OK);
    ASSERT_TRUE(kiv::ApplyFieldbusType(state, kBareType, *options, *config));
    std::vector<std::string> left;
    for (pugi::xml_node p : fb.children("Property"))
        left.push_back(p.attribute("Name").value());
    EXPECT_EQ(left, (std::vector<std::string>{"[FieldbusType]", "[IOSizes]"}))
        << "the messages' values go; the type's own settings stay";
}

TEST_F(FieldbusTypeChange, CustomFieldsShowOnlyWhileAnEnabledMessageNeedsThem) {
    startDefined();
    kiv::CmbxHandler h = kiv::LoadMailboxHandler(state, kDefinedType);
    // An old definition of another letter case is replaced as well.
    fieldbusFolder()
        .append_copy(kiv::PropertyDefinition(fieldbusFolder(), "[MailboxCustomMessages%%-20%%]"))
        .attribute("Name")
        .set_value("[mailboxcustommessages%%-99%%]");
    const pugi::xml_node fb = kiv::DeviceElement(*config, "Fieldbus");

    struct Case {
        std::vector<int> disabled; // preloaded messages whose enable value is 1
        std::vector<std::string> definitions;
    };
    // -20 is needed by message 2 and -60 by message 4; -80 (message 4) is never visible.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5, 6},
         {"PreloadedMailbox3", "PreloadedMailbox4", "PreloadedMailbox5",
          "[MailboxCustomMessages%%-20%%] hidden", "[MailboxCustomMessages%%-60%%] hidden",
          "[MailboxCustomMessages%%-80%%] hidden"}},
        {{3, 4, 5},
         {"PreloadedMailbox3", "PreloadedMailbox4", "PreloadedMailbox5",
          "[MailboxCustomMessages%%-20%%]", "[MailboxCustomMessages%%-60%%] hidden",
          "[MailboxCustomMessages%%-80%%] hidden"}},
        {{3, 5},
         {"PreloadedMailbox3", "PreloadedMailbox4", "PreloadedMailbox5",
          "[MailboxCustomMessages%%-20%%]", "[MailboxCustomMessages%%-60%%]",
          "[MailboxCustomMessages%%-80%%] hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.disabled));
        for (int i = 1; i <= kPreloaded; ++i)
            kiv::SetPropertyValue(fb, kiv::PreloadedMailboxName(i),
                                  std::count(c.disabled.begin(), c.disabled.end(), i) ? 1 : 0);
        kiv::AddCustomFieldProperties(h, *options, *config);
        EXPECT_EQ(mailboxDefinitions(), c.definitions);
    }
    // Needed, and still hidden: the field is not visible.
    EXPECT_TRUE(h.CustomMessages().Needed(3));
}

} // namespace
} // namespace kivdoc
