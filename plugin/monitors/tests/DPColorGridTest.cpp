// The memory map: marks and colours of ticked objects, trigger and counter bytes and handshake
// bytes; marks and lookups outside the map; the grid's columns; the painted cells.
#include <gtest/gtest.h>

#include <QTableWidget>

#include <pugixml.hpp>

#include <algorithm>
#include <regex>
#include <string>

#include "MapFixture.h"
#include "plugin/monitors/DPColorGrid.h"

namespace {

using kiv::DPColorGrid;

const QColor kBlue(0, 0, 255), kYellow(255, 255, 0), kRed(255, 0, 0), kGreen(0, 255, 0),
    kGrey(128, 128, 128), kLight(224, 224, 224);

class DPColorGridTest : public ::testing::Test {
protected:
    void load(int debug = 0) {
        const std::string xml =
            std::regex_replace(kivmon::kMapConfig, std::regex("DEBUG"), std::to_string(debug));
        ASSERT_TRUE(opts.load_string(qel::test::areaOptions().c_str()));
        ASSERT_TRUE(cfg.load_string(xml.c_str()));
        map.resize(913, 400); // each grid 300 pixels wide
        map.show();
        map.Init(0, opts, cfg.document_element(), "In", "Out");
    }
    pugi::xml_node node(const char* key) {
        return cfg.find_node([&](pugi::xml_node n) {
            return std::string(n.attribute("NodeKey").as_string()) == key;
        });
    }
    // The colour a grid cell of the input (0) or output (1) area shows for an address.
    QColor cell(int area, int address) {
        auto* g = map.findChild<QTableWidget*>(QString("MSFlexGrid1_%1").arg(area));
        const int perRow = g->columnCount() - 1;
        const int offset = address - area * 512;
        return g->item(offset / perRow, offset % perRow + 1)->background().color();
    }
    pugi::xml_document opts;
    pugi::xml_document cfg;
    DPColorGrid map;
};

// Ticked objects in their direction's colour, a byte two of them share red, the trigger byte of
// an unticked transaction green, handshake bytes grey, other used bytes light grey.
TEST_F(DPColorGridTest, TickedObjectsColourTheirBytes) {
    load();
    ASSERT_EQ(map.Model().InUsed(), 10);
    map.Clear();
    map.Fill({"TI", "TO"}, false, node("N1"));
    map.Fill({"TS"}, true, node("N2"));
    map.Paint();
    const struct {
        int index;
        QColor colour;
    } cases[] = {{0, kGrey},   {1, kGrey},   {2, kYellow}, {4, kYellow}, {5, kRed},
                 {6, kLight},  {7, kGreen},  {9, kLight},  {10, kGrey},  {11, kGrey},
                 {12, kLight}, {97, kLight}, {98, kBlue},  {101, kBlue}};
    for (const auto& c : cases) {
        EXPECT_EQ(map.IndexColour(c.index, 102), c.colour) << "index " << c.index;
    }
    EXPECT_FALSE(map.IndexColour(102, 102)) << "beyond the used part";
    for (int address = 600; address < 604; ++address) {
        EXPECT_EQ(cell(1, address), kBlue) << "address " << address;
    }
    EXPECT_EQ(cell(1, 599), kLight);
    EXPECT_EQ(cell(0, 5), kRed);
    EXPECT_EQ(cell(0, 7), kGreen);
    EXPECT_EQ(cell(0, 10), map.palette().color(QPalette::Base));

    // Unticking N1's objects leaves only what needs no tick.
    map.Clear();
    map.Fill({""}, false, node("N1"));
    map.Fill({""}, true, node("N2"));
    map.Paint();
    EXPECT_EQ(cell(1, 600), kLight);
    EXPECT_EQ(cell(0, 5), kLight);
    EXPECT_EQ(cell(0, 7), kGreen);
}

// Counter bytes show green before any fill; both counters at one address collide once the last
// panel marks them, and only the last panel's fill marks them.
TEST_F(DPColorGridTest, CounterBytes) {
    load(4);
    const int counter = map.Model().AddressToIndex(700);
    map.Clear();
    map.Paint();
    EXPECT_EQ(map.IndexColour(counter, map.Model().InOutUsed()), kGreen);
    map.Fill({""}, false, node("N1"));
    EXPECT_EQ(map.Mark(counter), DPColorGrid::Free);
    map.Fill({""}, true, node("N2"));
    EXPECT_EQ(map.Mark(counter), DPColorGrid::Collision);
    EXPECT_EQ(map.IndexColour(counter, map.Model().InOutUsed()), kRed);
}

// The mark rule, and marks and lookups outside 0..1023 that touch and show nothing.
TEST_F(DPColorGridTest, MarkRuleStaysInsideTheMap) {
    load();
    const struct {
        int address, length;
        DPColorGrid::MarkCode code;
        bool trigger;
        int index;
        DPColorGrid::MarkCode expected;
    } cases[] = {
        {20, 1, DPColorGrid::In, false, 20, DPColorGrid::In},
        {20, 1, DPColorGrid::Out, false, 20, DPColorGrid::Collision},
        {30, 1, DPColorGrid::In, true, 30, DPColorGrid::TriggerOrCounter},
        {30, 1, DPColorGrid::In, true, 30, DPColorGrid::Collision},
        {-2, 4, DPColorGrid::Out, false, 1, DPColorGrid::Out},
        {-2, 4, DPColorGrid::Out, false, 2, DPColorGrid::Free},
        {1024 + 920, 100000, DPColorGrid::In, false, 1023, DPColorGrid::In},
        {5000, 10, DPColorGrid::In, false, 1023, DPColorGrid::In},
    };
    map.Clear();
    for (const auto& c : cases) {
        map.MarkBytes(c.address, c.length, c.code, c.trigger);
        EXPECT_EQ(map.Mark(c.index), c.expected) << "address " << c.address << " index " << c.index;
    }
    EXPECT_EQ(map.Mark(-1), DPColorGrid::Free);
    EXPECT_EQ(map.Mark(1024), DPColorGrid::Free);
    EXPECT_FALSE(map.IndexColour(-1, 2000));
    EXPECT_FALSE(map.IndexColour(1024, 2000));
}

// Configurations that break the area rules (negative addresses, more than 1,024 bytes used) are
// drawn within the map: the sizes keep their order and no more cells are painted than the image
// holds.
TEST_F(DPColorGridTest, ConfigurationsBreakingTheAreaRulesStayInTheMap) {
    const std::vector<std::pair<int, int>> objects[] = {
        {{-5, 10}},
        {{-3000, 4000}},
        {{0, 600}, {512, 600}, {1024, 1200}},
        {{1020, 255}, {2040, 255}, {30000, 255}},
    };
    for (const auto& data : objects) {
        SCOPED_TRACE(qel::test::dataObjects(data));
        ASSERT_TRUE(opts.load_string(qel::test::areaOptions().c_str()));
        ASSERT_TRUE(
            cfg.load_string(("<Configuration>" + qel::test::gatewayElement(3, 0) +
                             "<Device Type=\"Node\" Name=\"N\" NodeKey=\"N\">"
                             "<Device Type=\"Transaction\" NodeKey=\"T\">" +
                             qel::test::dataObjects(data) + "</Device></Device></Configuration>")
                                .c_str()));
        map.resize(913, 400);
        map.show();
        map.Init(0, opts, cfg.document_element(), "In", "Out");
        map.Clear();
        map.Fill({"T"}, true, node("N"));
        map.Paint();
        const auto& m = map.Model();
        EXPECT_LE(0, m.InUsed());
        EXPECT_LE(m.InUsed(), m.InOutUsed());
        EXPECT_LE(m.InOutUsed(), m.AllUsed());
        int painted = 0;
        for (auto* grid : map.findChildren<QTableWidget*>()) {
            for (int r = 0; r < grid->rowCount(); ++r) {
                for (int c = 1; c < grid->columnCount(); ++c) {
                    const QTableWidgetItem* item = grid->item(r, c);
                    painted +=
                        item != nullptr && item->background().style() != Qt::NoBrush &&
                                item->background().color() != map.palette().color(QPalette::Base)
                            ? 1
                            : 0;
                }
            }
        }
        EXPECT_LE(painted, std::min(m.AllUsed(), 1024));
    }
}

// 300 pixels at 15 twips a pixel: 25 columns and 22 rows in mode 8, 27 and 20 in mode 0; setting
// the mode repaints at once.
TEST_F(DPColorGridTest, ColumnsFollowTheMode) {
    load();
    auto* g = map.findChild<QTableWidget*>("MSFlexGrid1_0");
    ASSERT_EQ(g->width(), 300);
    EXPECT_EQ(map.ColumnMode(), 8);
    EXPECT_EQ(g->columnCount(), 25);
    EXPECT_EQ(g->rowCount(), 22);
    EXPECT_EQ(g->item(1, 0)->text().toStdString(), "0018");
    map.setColumnMode(0);
    EXPECT_EQ(g->columnCount(), 27);
    EXPECT_EQ(g->rowCount(), 20);
}

} // namespace
