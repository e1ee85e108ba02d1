// Decoding the image: round trips of every shipped interface and protocol, byte-exact open and
// save, error-list rows, node rebuilding, and damaged images that must fail cleanly.
#include "ImageSupport.h"

#include <random>
#include <sstream>

#include "EngineDocuments.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageDecoder.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"

namespace kivdoc {
namespace {

// Long texts compared line by line: the first difference is reported, not the whole text.
void expectSameLines(const std::string& actual, const std::string& expected) {
    std::istringstream a(actual);
    std::istringstream e(expected);
    std::string la;
    std::string le;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreE = static_cast<bool>(std::getline(e, le));
        if (!moreA && !moreE) {
            return;
        }
        if (moreA != moreE || la != le) {
            ADD_FAILURE() << "line " << line << ": got \"" << (moreA ? la : "<end>")
                          << "\", expected \"" << (moreE ? le : "<end>") << "\"";
            return;
        }
    }
}

class ImageDecoder : public ImageFixture {
protected:
    // The image keeps no mark of the broadcaster: a transaction is read back as one when the
    // frame's broadcast entry carries the broadcast value, as the command list's broadcast
    // commands give it. The generated broadcaster transactions get that value here.
    void markBroadcasts(pugi::xml_document& config) {
        kiv::CModbusCommands* commands = state.Commands.get();
        if (commands == nullptr || commands->BroadcastReference < 0) {
            return;
        }
        const auto entry = static_cast<int16_t>(commands->BroadcastReference + 1);
        const std::string link = commands->Query(0)->Link(entry);
        ASSERT_FALSE(link.empty());
        for (const pugi::xml_node b : kiv::DescendantsOfType(config, "Broadcaster")) {
            for (const pugi::xml_node t : kiv::DescendantsOfType(b, "Transaction")) {
                kiv::SetPropertyValue(t, link, commands->BroadcastValue);
            }
        }
    }

    std::shared_ptr<pugi::xml_document> decode(pugi::xml_document& options) {
        return kiv::DecodeConfigImage(state, options, rows);
    }

    // An error-handler transaction is read back as one by the command its frame matches: the
    // filler objects of the generated configuration are taken off again.
    void matchHandlerCommands(pugi::xml_document& config, pugi::xml_node options) {
        for (const pugi::xml_node h : kiv::DescendantsOfType(config, "ErrorHandler")) {
            for (pugi::xml_node t : kiv::DescendantsOfType(h, "Transaction")) {
                auto objects = kiv::FrameObjects(t);
                while (!objects.empty() &&
                       kiv::IdentifyCommand(state.Commands.get(), t, options, false) == 0) {
                    t.remove_child(objects.back());
                    objects.pop_back();
                }
                ASSERT_FALSE(objects.empty());
            }
        }
    }

    // The gateway device names the protocol and interface the options were built for, as a new
    // configuration's does.
    void selectIndexes(pugi::xml_document& config, pugi::xml_node options) {
        pugi::xml_node gateway = kiv::DeviceElement(config, "GWY");
        kiv::SetPropertyValue(gateway, "[Protocol]",
                              kiv::ListIndexToValue(state.ProtocolIndex, "[Protocol]", options));
        kiv::SetPropertyValue(
            gateway, "[PhysicalInterface]",
            kiv::ListIndexToValue(state.InterfaceIndex, "[PhysicalInterface]", options));
    }

    std::vector<int32_t> rowNumbers() const {
        std::vector<int32_t> out;
        for (const kiv::ErrorRow& r : rows.Rows()) {
            out.push_back(r.TextNumber);
        }
        return out;
    }
};

TEST_F(ImageDecoder, LargestConfigurationOfEveryShippedPairComesBack) {
    for (int32_t interfaceIndex = 1; interfaceIndex <= 3; ++interfaceIndex) {
        for (int32_t protocolIndex = 1; protocolIndex <= 3; ++protocolIndex) {
            SCOPED_TRACE(std::to_string(interfaceIndex) + "/" + std::to_string(protocolIndex));
            load(zeroImage());
            auto options = shippedOptions(interfaceIndex, protocolIndex);
            kiv::LargestConfiguration largest = kiv::BuildLargestConfiguration(state, *options);
            markBroadcasts(*largest.config);
            selectIndexes(*largest.config, *options);
            matchHandlerCommands(*largest.config, *options);
            std::array<kiv::MbxMessageRecord, 15> records;
            for (int i = 1; i <= 14; ++i) {
                records[static_cast<size_t>(i)] = state.MailboxRecord(i);
            }
            state.ConfigName = "Line " + std::to_string(protocolIndex);
            kiv::EncodeConfigImage(state, *largest.config, *options, false);
            const Bytes image = saved();

            state.ConfigName = "other";
            state.ProtocolIndex = state.InterfaceIndex = 0;
            state.MailboxCount = 0;
            for (int i = 1; i <= 14; ++i) {
                state.MailboxRecord(i) = {};
            }
            auto decoded = decode(*options);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(rows.Rows().size(), 0u);
            expectSameLines(normalForm(*decoded, *options), normalForm(*largest.config, *options));
            EXPECT_EQ(state.ConfigName, "Line " + std::to_string(protocolIndex));
            EXPECT_EQ(state.ProtocolIndex, protocolIndex);
            EXPECT_EQ(state.InterfaceIndex, interfaceIndex);
            EXPECT_EQ(state.MailboxCount, 14);
            for (int i = 1; i <= 14; ++i) {
                EXPECT_EQ(state.MailboxRecord(i).Header, records[static_cast<size_t>(i)].Header);
                EXPECT_EQ(state.MailboxRecord(i).Entries, records[static_cast<size_t>(i)].Entries);
            }
            EXPECT_EQ(kiv::CountDescendantsOfType(decoded->document_element(), "Mailbox"), 14u);

            // Open and save again: the same bytes.
            kiv::EncodeConfigImage(state, *decoded, *options, false);
            EXPECT_EQ(saved(), image);
        }
    }
}

// Two nodes with a folder each; the first query has one Byte. With the layout options the image
// holds N = 4 at 4096, pointers 4106, 4120, 4128, 4136, and in the first block M at 4112, its
// frame pointer at 4114 and the Byte at 4116.
const char* const kSmallConfig = R"(
<Config Name="Config">
  <Device Type="Fieldbus" Name="F"><Property Name="[FieldbusType]" Value="1"/></Device>
  <Device Type="GWY" Name="G"><Property Name="[Protocol]" Value="2"/></Device>
  <Device Type="Sub-network" Name="S">
    <Node Type="Node" Name="Pump"><Property Name="[SlaveAddress]" Value="5"/>
      <Transactions Type="Transactions" Name="Transactions">
        <Transaction Type="Transaction"><FrameObject Type="Byte"><Property Name="[Value]" Value="7"/></FrameObject></Transaction>
        <Transaction Type="Transaction"><Property Name="[InstanceType]" Value="2"/></Transaction>
      </Transactions>
    </Node>
    <Node Type="Node" Name="Valve"><Property Name="[SlaveAddress]" Value="6"/>
      <Transactions Type="Transactions" Name="Transactions">
        <Transaction Type="Transaction"/>
        <Transaction Type="Transaction"><Property Name="[InstanceType]" Value="2"/></Transaction>
      </Transactions>
    </Node>
  </Device>
</Config>)";

class SmallImage : public ImageDecoder {
protected:
    SmallImage() {
        state.MessageScheme = 1;
        state.ConfigName = "Line3";
        image = encode(kSmallConfig);
    }

    Bytes encode(const std::string& xml) {
        load(zeroImage());
        kiv::EncodeConfigImage(state, *parse(xml), *options, false);
        return saved();
    }

    // Names, slave addresses and transaction counts of the folders of each node.
    static std::string nodes(const pugi::xml_document& doc) {
        std::string out;
        for (const pugi::xml_node n : kiv::DescendantsOfType(doc, "Node")) {
            out += std::string(n.attribute("Name").value()) + "@" +
                   std::to_string(static_cast<int>(
                       kiv::PropertyValue(n, "[SlaveAddress]", pugi::xml_node()))) +
                   ":";
            for (const pugi::xml_node f : kiv::ChildrenOfType(n, "Transactions")) {
                out += std::to_string(kiv::ChildrenOfType(f, "Transaction").size());
            }
            out += " ";
        }
        return out;
    }

    std::shared_ptr<pugi::xml_document> options = layoutOptions();
    Bytes image;
};

TEST_F(SmallImage, ReadsNodesFoldersValuesAndNames) {
    state.ProtocolIndex = 3;
    load(image);
    const auto doc = decode(*options);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(rows.Rows().empty());
    EXPECT_EQ(nodes(*doc), "Pump@5:2 Valve@6:2 ");
    const pugi::xml_node byte = kiv::FirstDescendantOfType(*doc, "Byte");
    EXPECT_EQ(std::string(kiv::OwnProperty(byte, "[Value]").attribute("Value").value()), "7");
    EXPECT_EQ(state.ConfigName, "Line3");
    EXPECT_EQ(state.ProtocolIndex, 2);
    EXPECT_FALSE(state.Changed);
}

TEST_F(SmallImage, ValuesOutOfRangeBecomeRowsAndDefaults) {
    struct Case {
        int32_t offset;
        uint16_t word;
        std::vector<int32_t> rows;
        std::string check; // what the decoded document shows
    };
    const std::vector<Case> cases = {
        // [FieldbusAddress] 0..125, default 3
        {4, 200, {1350}, "address 3"},
        // [NumberOfFrameObjects] 0..50, default 0: the default is taken before any object is read
        {4112, 60, {1350}, "no Byte"},
        // [Baudrate] has Min = Max = 0: never checked
        {40, 65535, {}, "address 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Bytes patched = image;
        putWord(patched, c.offset, c.word);
        load(patched);
        rows.Clear();
        state.Changed = false;
        const auto doc = decode(*options);
        ASSERT_TRUE(doc);
        EXPECT_EQ(rowNumbers(), c.rows);
        EXPECT_EQ(state.Changed, !c.rows.empty());
        for (const kiv::ErrorRow& r : rows.Rows()) {
            EXPECT_EQ(r.Icon, 23);
        }
        const pugi::xml_node fieldbus = kiv::DeviceElement(*doc, "Fieldbus");
        if (c.check == "no Byte") {
            EXPECT_FALSE(kiv::FirstDescendantOfType(*doc, "Byte"));
            EXPECT_EQ(kiv::CountDescendantsOfType(*doc, "Transaction"), 4u);
        } else {
            EXPECT_EQ(kiv::PropertyValue(fieldbus, "[FieldbusAddress]", *options), 3);
        }
    }
}

// A node's name that shows nothing in the image (a node the file keeps no name for, blanks, a tab,
// a no-break space, the numbering mark "####" that shows as a blank) is none: the node gets the
// standard name, a row says so, and the configuration holds something the file did not. A name
// that shows a letter is taken as it stands.
TEST_F(SmallImage, ANodeNameThatShowsNothingBecomesTheStandardNameWithARow) {
    const std::string standard = state.Text(1117);
    ASSERT_FALSE(standard.empty());
    const struct {
        const char* name;
        bool blank;
    } cases[] = {{"", true},     {"  ", true},     {"\t", true}, {"\u00A0", true},
                 {"####", true}, {"## ##", false}, {" V", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(image);
        kiv::WriteImageText(state, 1044 + 20, c.name); // Valve's
        rows.Clear();
        state.Changed = false;
        const auto doc = decode(*options);
        ASSERT_TRUE(doc);
        const std::string valve = c.blank ? standard : c.name;
        EXPECT_EQ(nodes(*doc), "Pump@5:2 " + valve + "@6:2 ");
        ASSERT_EQ(rowNumbers(), c.blank ? std::vector<int32_t>{1740} : std::vector<int32_t>{});
        if (c.blank) {
            EXPECT_EQ(rows.Rows()[0].Text,
                      "T1740 node 2 \"" + std::string(c.name) + "\" " + standard);
        }
        EXPECT_EQ(state.Changed, c.blank);
        const pugi::xml_node second = kiv::DescendantsOfType(*doc, "Node")[1];
        EXPECT_EQ(kiv::UserNameOf(second), c.blank ? 0 : 1) << "the system's name, or the user's";
    }
}

TEST_F(SmallImage, TransactionsBeyondTheLimitAreLeftWithARow) {
    kiv::FindOptionDefinition("[TransactionLimit]", *options).child("Default").text().set("2");
    load(image);
    const auto doc = decode(*options);
    ASSERT_TRUE(doc);
    EXPECT_EQ(rowNumbers(), std::vector<int32_t>{1193});
    EXPECT_EQ(nodes(*doc), "Pump@5:2 ");
    EXPECT_TRUE(state.Changed) << "written again, the configuration holds fewer transactions";
}

TEST_F(SmallImage, NodesWithoutTransactionsLeaveNoSlotBehind) {
    // The encoder skips the slot of "Idle", so "Valve" keeps its name.
    std::string xml = kSmallConfig;
    xml.replace(
        xml.find("<Node Type=\"Node\" Name=\"Valve\">"), 0,
        R"(<Node Type="Node" Name="Idle"><Property Name="[SlaveAddress]" Value="9"/></Node>)");
    load(encode(xml));
    const auto doc = decode(*options);
    ASSERT_TRUE(doc);
    EXPECT_EQ(nodes(*doc), "Pump@5:2 Valve@6:2 ");
}

TEST_F(SmallImage, AnOddLastTransactionKeepsAFolderOfItsOwn) {
    std::string xml = kSmallConfig;
    xml.replace(
        xml.rfind("</Transactions>"), 0,
        "</Transactions><Transactions Type=\"Transactions\"><Transaction Type=\"Transaction\"/>");
    image = encode(xml);
    load(image);
    const auto doc = decode(*options);
    ASSERT_TRUE(doc);
    EXPECT_EQ(nodes(*doc), "Pump@5:2 Valve@6:21 ");
    // Saving what was read gives the same image.
    kiv::EncodeConfigImage(state, *doc, *options, false);
    EXPECT_EQ(saved(), image);
}

TEST_F(SmallImage, ALoneTransactionStaysWithItsNodeAndAddress) {
    // Pump's folder holds its query alone; Valve's pair follows with another address.
    std::string xml = kSmallConfig;
    const size_t response = xml.find("<Transaction Type=\"Transaction\"><Property");
    xml.erase(response, xml.find("</Transaction>", response) + 14 - response);
    image = encode(xml);
    load(image);
    const auto doc = decode(*options);
    ASSERT_TRUE(doc);
    EXPECT_EQ(nodes(*doc), "Pump@5:1 Valve@6:2 ");
    // The query with its Byte, not Valve's first transaction.
    EXPECT_EQ(kiv::CountDescendantsOfType(kiv::FirstDescendantOfType(*doc, "Node"), "Byte"), 1u);
    kiv::EncodeConfigImage(state, *doc, *options, false);
    EXPECT_EQ(saved(), image);
}

TEST_F(SmallImage, TheErrorHandlerOfSchemeTwoStandsBeforeTheNodesEmptyOrNot) {
    const std::string noNodes =
        std::string(kSmallConfig).substr(0, std::string(kSmallConfig).find("<Node")) +
        "</Device></Config>";
    struct Case {
        int32_t scheme;
        std::string config;
        std::string children; // of the sub-network, properties left out
    };
    const Case cases[] = {
        {2, noNodes, "ErrorHandler Node "},
        {2, kSmallConfig, "ErrorHandler Node Node "},
        {1, noNodes, "Node "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        state.MessageScheme = c.scheme;
        load(encode(c.config));
        const auto doc = decode(*options);
        ASSERT_TRUE(doc);
        std::string children;
        for (const pugi::xml_node e : kiv::DeviceElement(*doc, "Sub-network").children()) {
            if (!kiv::TypeOf(e).empty()) {
                children += std::string(kiv::TypeOf(e)) + " ";
            }
        }
        EXPECT_EQ(children, c.children);
        const pugi::xml_node handler = kiv::FirstDescendantOfType(*doc, "ErrorHandler");
        if (handler) {
            EXPECT_EQ(std::string(handler.attribute("Name").value()), "T1158");
        }
    }
}

TEST_F(SmallImage, WithoutProtocolPropertiesTheIndexesStay) {
    for (const char* name : {"[Protocol]", "[PhysicalInterface]"}) {
        pugi::xml_node d = kiv::FindOptionDefinition(name, *options);
        d.parent().remove_child(d);
    }
    state.ProtocolIndex = 3;
    state.InterfaceIndex = 2;
    load(image);
    ASSERT_TRUE(decode(*options));
    EXPECT_EQ(state.ProtocolIndex, 3);
    EXPECT_EQ(state.InterfaceIndex, 2);
}

TEST_F(SmallImage, BrokenStructureFailsWithThePositionsAndChangesNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, uint16_t>> patch;
        std::string diagnostics; // expected end of the description; empty: not checked
    };
    const std::vector<Case> cases = {
        {"pointer FFFF",
         {{4098, 0xFFFF}},
         "\nNumOfTransactions 4 ScanlistPointer 1002\nTransactionPointer FFFF NumOfFrameObjects "
         "0\nFrameOffset 0 FramePointer 0\nFrameObjectID 0 TransactionIndex 1"},
        {"pointer into the header", {{4100, 0x0010}}, ""},
        {"pointer into the mailboxes", {{4100, 0x2FFE}}, ""},
        {"frame pointer FFFF", {{4114, 0xFFFF}}, ""},
        {"kind without a kind",
         {{4116, 7}},
         "\nNumOfTransactions 4 ScanlistPointer 1002\nTransactionPointer 100A NumOfFrameObjects "
         "1\nFrameOffset 1012 FramePointer 1014\nFrameObjectID 7 TransactionIndex 1"},
        {"frame count FFFF without a range", {{4112, 0xFFFF}}, ""},
        {"N FFFF", {{4096, 0xFFFF}}, ""},
    };
    // Options with the mailbox definitions of fieldbus type 5, so a decode would change them.
    putWord(image, 2, 5);
    kiv::FindOptionDefinition("[NumberOfFrameObjects]", *options).child("Max").text().set("0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes patched = image;
        for (const auto& [offset, word] : c.patch) {
            putWord(patched, offset, word);
        }
        load(patched);
        state.ConfigName = "kept";
        state.ProtocolIndex = 3;
        state.MailboxCount = 2;
        state.Changed = false;
        const std::string optionsBefore = xmlText(*options);
        try {
            decode(*options);
            ADD_FAILURE() << "decoded";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::kErrAbort);
            EXPECT_EQ(e.source(), "LoadCfg");
            EXPECT_EQ(e.description().rfind("Cfg file corrupt  ", 0), 0u) << e.description();
            if (!c.diagnostics.empty()) {
                EXPECT_EQ(e.description().substr(e.description().size() - c.diagnostics.size()),
                          c.diagnostics);
            }
        }
        EXPECT_EQ(state.ConfigName, "kept");
        EXPECT_EQ(state.ProtocolIndex, 3);
        EXPECT_EQ(state.MailboxCount, 2);
        EXPECT_FALSE(state.Changed);
        EXPECT_EQ(xmlText(*options), optionsBefore);
    }
    // N over the limit is reported before the missing blocks end the reading.
    EXPECT_EQ(rowNumbers().back(), 1193);
}

TEST_F(SmallImage, HostileImagesEndInADocumentOrTheCorruptError) {
    std::mt19937 random(15);
    std::vector<Bytes> images = {Bytes(kiv::kImageBytes, 0xFF)};
    for (int i = 0; i < 40; ++i) {
        Bytes b = image;
        // Random words over the header and the transaction area, sometimes everywhere.
        const int32_t from = i % 4 == 0 ? 0 : 4096;
        for (int k = 0; k < 12; ++k) {
            const auto at =
                from + static_cast<int32_t>(random() % static_cast<uint32_t>(4200 - from));
            putWord(b, at, static_cast<uint16_t>(random()));
        }
        images.push_back(b);
    }
    Bytes noise(kiv::kImageBytes);
    for (auto& byte : noise) {
        byte = static_cast<uint8_t>(random());
    }
    images.push_back(noise);
    for (const Bytes& b : images) {
        load(b);
        try {
            EXPECT_TRUE(decode(*options));
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::kErrAbort) << e.description();
        }
    }
}

TEST_F(ImageDecoder, ForeignBytesOutsideTheMapSurviveOpenAndSave) {
    auto options = shippedOptions(2, 2);
    kiv::LargestConfiguration largest = kiv::BuildLargestConfiguration(state, *options);
    selectIndexes(*largest.config, *options);
    kiv::EncodeConfigImage(state, *largest.config, *options, false);
    Bytes golden = saved();
    const int32_t areaEnd = largest.imageEnd;
    const int32_t firstFreeSlot = 1044 + 20 * largest.nodes;
    Bytes foreign = golden;
    std::mt19937 random(7);
    auto scribble = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
            foreign[static_cast<size_t>(i)] = static_cast<uint8_t>(random() | 1);
        }
    };
    scribble(848, 1024);           // passwords and the unmapped rest of the header
    scribble(firstFreeSlot, 4096); // name slots no node uses
    scribble(areaEnd, 0x3000);     // after the last block
    scribble(16322, 16368);        // after the 14th mailbox record
    ASSERT_NE(foreign, golden);
    Bytes expected = foreign;
    std::fill(expected.begin() + 848, expected.begin() + 861, 0);

    load(foreign);
    const auto doc = decode(*options);
    ASSERT_TRUE(doc);
    kiv::EncodeConfigImage(state, *doc, *options, false);
    EXPECT_EQ(saved(), expected);
}

} // namespace
} // namespace kivdoc
