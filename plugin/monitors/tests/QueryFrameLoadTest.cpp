// The query frame loaded into the real frame editor, its values regrouped and built into the
// telegram.
#include "plugin/monitors/QueryFrameLoad.h"

#include <gtest/gtest.h>

#include <QTableWidget>

#include <memory>

#include "link/gwycom.h"
#include "plugin/editors/frame/FrameEdit.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"
#include "plugin/monitors/ResponseMonitor.h"

using namespace kiv;

namespace {

// Each kind's properties with the default a fresh object starts from. The defaults reach the
// telegram: Byte gives 3, and Word gives 107, read as decimal although its type is Hex, so it goes
// out as 00 6B. Checksum has two properties, so it takes two values where Byte and Word take one.
const char* const kKinds = R"(<Options>
  <Byte Type="Byte">
    <Property Type="Property" Name="[Value]"><DisplayName>Value</DisplayName><Default>3</Default>
      <Type>Numeric</Type><Min>0</Min><Max>255</Max></Property>
  </Byte>
  <Word Type="Word">
    <Property Type="Property" Name="[Value]"><DisplayName>Value</DisplayName><Default>107</Default>
      <Type>Hex</Type><Min>0</Min><Max>65535</Max></Property>
  </Word>
  <Checksum Type="Checksum">
    <Property Type="Property" Name="[Type]"><DisplayName>Type</DisplayName><Default>1</Default>
      <Type>List</Type></Property>
    <Property Type="Property" Name="[Start]"><DisplayName>Start</DisplayName><Default>0</Default>
      <Type>Numeric</Type></Property>
  </Checksum>
  <Data Type="Data">
    <Property Type="Property" Name="[ByteSwap]"><DisplayName>Swap</DisplayName><Default>2</Default>
      <Type>List</Type></Property>
  </Data>
  <Node Type="Node">
    <Property Type="Property" Name="[SlaveAddress]"><Default>1</Default></Property>
  </Node>
</Options>)";

// Holds what a load needs: the kinds, a device node, the command list and a real frame editor. A
// test adds one command, loads its query into edit and calls telegram with the result. The node is
// only a handle into config, so config has to live as long as it does.
class QueryFrame : public ::testing::Test {
protected:
    // GoogleTest runs this even after a failed assertion in SetUp, and GWYCOM_Init comes before
    // the assertions there, so each Init gets its Close.
    void TearDown() override { GWYCOM_Close(); }
    void SetUp() override {
        GWYCOM_Init(nullptr, 0);
        ASSERT_TRUE(options.load_string(kKinds));
        ASSERT_TRUE(config.load_string(
            "<Configuration><Device Type=\"Node\" NodeKey=\"N1\">"
            "<Property Name=\"[SlaveAddress]\" Value=\"17\"/></Device></Configuration>"));
        // The Device element, whose SlaveAddress of 17 is what a linked object picks up.
        node = config.first_child().first_child();
    }
    void addCommand(std::shared_ptr<CModbusTransaction> query,
                    std::shared_ptr<CModbusTransaction> response) {
        commands.AddCustomCommand("Read registers", 3, 0, std::move(query), std::move(response), 0);
    }
    // Reads the editor's values at the time of the call, so a change made after loading counts.
    // The loaded query must come from this same editor. An empty result compares unequal to any
    // expected bytes, so a telegram that could not be built fails the test.
    std::optional<std::vector<uint8_t>> telegram(const LoadedQuery& loaded) {
        return BuildTelegram(FrameOf(loaded, edit.Values(), std::nullopt, std::nullopt),
                             &GWYCOM_CalculateChecksum);
    }

    pugi::xml_document options;
    pugi::xml_document config;
    pugi::xml_node node;
    CModbusCommands commands;
    FrameEdit edit;
};

TEST_F(QueryFrame, TheFirstExampleFromDefaultsLinksAndAnEditedValue) {
    auto query = std::make_shared<CModbusTransaction>();
    // Linked to the node's SlaveAddress, so it sends 17, or 0x11, rather than the Byte default of
    // 3. The function object below has no link and keeps that 3.
    query->Add("Slave", kind::Byte, false, "[SlaveAddress]", 0, 0, true);
    query->Add("Function", kind::Byte, false, "", 0, 0, true);
    query->Add("Start", kind::Word, false, "", 0, 0, true);
    query->Add("Count", kind::Word, false, "", 0, 0, true);
    query->Add("CRC", kind::Checksum, false, "", 0, 0, true);
    auto response = std::make_shared<CModbusTransaction>();
    response->Add("Slave", kind::Byte, false, "", 0, 0, true);
    response->Add("Data", kind::Data, false, "", 0, 0, true);
    addCommand(query, response);

    const LoadedQuery loaded =
        LoadQueryFrame(edit, commands, 1, *query, "Query", 1, options, config, node);
    EXPECT_EQ(edit.Caption().toStdString(), "  Read registers  Query");
    // One value per object, except the checksum with its type and start.
    EXPECT_EQ(loaded.valueCounts, (std::vector<int>{1, 1, 1, 1, 2}));
    edit.Change("Count", "Value", "3", "3");
    // Address 11 from the node, function 03 and start 00 6B from defaults, count 00 03 from the
    // edit, then the checksum 0x8776 with its low byte first.
    EXPECT_EQ(telegram(loaded),
              (std::vector<uint8_t>{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87}));

    ResponseMonitor view;
    LoadResponseFrame(view, commands, 1, *response, "Answer");
    EXPECT_EQ(view.Caption(), "  Read registers  Answer");
    EXPECT_EQ(view.sectionGrid()->columnCount(), 2);
}

TEST_F(QueryFrame, EveryObjectTakesItsOwnValues) {
    // An interval object shows one cell though its kind counts two values; the data objects
    // after it still send their own bytes.
    auto query = std::make_shared<CModbusTransaction>();
    query->Add("Step", kind::ByteInterval, false, "", 0, 0, true);
    query->Add("First", kind::Data, false, "", 0, 0, true);
    query->Add("Second", kind::Data, false, "", 0, 0, true);
    addCommand(query, std::make_shared<CModbusTransaction>());
    LoadedQuery loaded =
        LoadQueryFrame(edit, commands, 1, *query, "Query", 1, options, config, node);
    // Fatal on a mismatch, because the lines below index both records.
    ASSERT_EQ(loaded.dataRecords.size(), 2u);
    // Ids count the query's objects from 1, interval included: First is the second object, though
    // it is the first data record.
    EXPECT_EQ(loaded.dataRecords[0].id, 2);
    loaded.dataRecords[0].length = 3;
    loaded.dataRecords[0].data[0] = 1;
    loaded.dataRecords[0].data[1] = 2;
    loaded.dataRecords[0].data[2] = 3;
    loaded.dataRecords[1].length = 1;
    loaded.dataRecords[1].data[0] = 9;
    // Swap mode 2 by default: 01 02 03 goes out as 02 01 03.
    EXPECT_EQ(telegram(loaded), (std::vector<uint8_t>{3, 2, 1, 3, 9}));
}

} // namespace
