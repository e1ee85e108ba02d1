// The check list panel: items and colours by element kind and scheme, the ticks it reports, the
// events of its buttons, clicks and check boxes, and shrinking.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <pugixml.hpp>

#include "plugin/controls/ButtonBar.h"
#include "plugin/controls/MinButton.h"
#include "plugin/monitors/NodeMonitor.h"
#include "testing/AreaOptions.h"

namespace {

using kiv::NodeMonitor;

// A broadcaster B1 with an in and an out transaction, and a node whose groups hold both
// directions, only in, and nothing.
const char* const kConfig = R"(<Configuration>
  <Device Type="Broadcaster" Name="B1" NodeKey="B1">
    <Device Type="Transaction" Name="Read####All" NodeKey="T1">
      <Property Name="[InstanceType]" Value="2"/></Device>
    <Device Type="Transaction" Name="Write" NodeKey="T2">
      <Property Name="[InstanceType]" Value="1"/></Device>
    <Device Type="Transaction" Name="Other" NodeKey="T3">
      <Property Name="[InstanceType]" Value="5"/></Device>
  </Device>
  <Device Type="Node" Name="N1" NodeKey="N1">
    <Device Type="Transactions" Name="Both####Ways" NodeKey="G1">
      <Device Type="Transaction" Name="a" NodeKey="G1a"><Property Name="[InstanceType]" Value="2"/></Device>
      <Device Type="Transaction" Name="b" NodeKey="G1b"><Property Name="[InstanceType]" Value="1"/></Device>
    </Device>
    <Device Type="Transactions" Name="In" NodeKey="G2">
      <Device Type="Transaction" Name="c" NodeKey="G2a"><Property Name="[InstanceType]" Value="2"/></Device>
    </Device>
    <Device Type="Transactions" Name="&lt;b&gt;Empty&lt;/b&gt;" NodeKey="G3"/>
  </Device>
</Configuration>)";

class NodeMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(opts.load_string(qel::test::areaOptions().c_str()));
        ASSERT_TRUE(cfg.load_string(kConfig));
        panel.resize(240, 300);
        panel.show();
    }
    pugi::xml_node element(const char* key) {
        return cfg.find_node([&](pugi::xml_node n) {
            return std::string(n.attribute("NodeKey").as_string()) == key;
        });
    }
    QListWidget* list() { return panel.findChild<QListWidget*>("List1"); }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (int i = 0; i < list()->count(); ++i) {
            out.push_back(list()->item(i)->text().toStdString());
        }
        return out;
    }
    QColor colour(int row) { return list()->item(row)->foreground().color(); }
    void clickBar(const std::string& key) {
        auto* bar = panel.findChild<kiv::ButtonBar*>("ButtonBar1");
        const int index = key == "SelectAll" ? 0 : 1;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          QPoint(bar->places().at(index).left + bar->places().at(index).width / 2,
                                 bar->height() / 2));
    }
    QRect checkRect(int row) {
        QStyleOptionViewItem opt;
        opt.initFrom(list());
        opt.rect = list()->visualItemRect(list()->item(row));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        return list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list());
    }

    pugi::xml_document opts;
    pugi::xml_document cfg;
    NodeMonitor panel;
};

// Items, texts and colours: a broadcaster keeps its names, scheme 3 blanks "####", other schemes
// list the groups coloured by the directions they hold.
TEST_F(NodeMonitorTest, ItemsFollowElementKindAndScheme) {
    QSignalSpy changed(&panel, &NodeMonitor::SelectionChanged);
    panel.Init(element("B1"), 3, opts, true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Read####All", "Write", "Other"}));
    EXPECT_EQ(colour(0), QColor(255, 255, 0));
    EXPECT_EQ(colour(1), QColor(0, 0, 255));
    EXPECT_EQ(colour(2), list()->palette().color(QPalette::Text));
    EXPECT_EQ(panel.Selected(), (std::vector<std::string>{"T1", "T2", "T3"}));

    panel.Init(element("B1"), 3, opts, false);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Read All", "Write", "Other"}));

    panel.Init(element("N1"), 1, opts, false);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Both Ways", "In", "<b>Empty</b>"}));
    EXPECT_EQ(colour(0), QColor(255, 0, 0));
    EXPECT_EQ(colour(1), QColor(255, 255, 0));
    EXPECT_EQ(colour(2), QColor(255, 0, 0));
    EXPECT_EQ(panel.Selected(), (std::vector<std::string>{"G1", "G2", "G3"}));
    EXPECT_EQ(panel.m_Node, element("N1"));
    EXPECT_EQ(changed.count(), 0) << "Init raises no event";
}

// The bar's buttons raise one event each whatever the number of items; none ticked reports one
// empty key.
TEST_F(NodeMonitorTest, BarButtonsRaiseOneEventEach) {
    panel.Init(element("B1"), 0, opts, true);
    QSignalSpy changed(&panel, &NodeMonitor::SelectionChanged);
    clickBar("DeselectAll");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(panel.Selected(), std::vector<std::string>{""});
    clickBar("SelectAll");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(panel.Selected(), (std::vector<std::string>{"T1", "T2", "T3"}));
}

// A click on an item's text toggles it; a click on its check box toggles it once (not twice).
TEST_F(NodeMonitorTest, ClicksToggleOnceWithOneEvent) {
    panel.Init(element("B1"), 0, opts, true);
    QSignalSpy changed(&panel, &NodeMonitor::SelectionChanged);
    const QRect text = list()->visualItemRect(list()->item(1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      QPoint(text.right() - 10, text.center().y()));
    EXPECT_EQ(panel.Selected(), (std::vector<std::string>{"T1", "T3"}));
    EXPECT_EQ(changed.count(), 1);

    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, checkRect(0).center());
    EXPECT_EQ(panel.Selected(), (std::vector<std::string>{"T3"}));
    EXPECT_EQ(changed.count(), 2);
}

// Shrinking and growing report Resize with the flag already changed.
TEST_F(NodeMonitorTest, ShrinkAndGrowRaiseResizeAfterTheFlag) {
    panel.Init(element("B1"), 0, opts, true);
    std::vector<bool> seen;
    QObject::connect(&panel, &NodeMonitor::Resize, [&] { seen.push_back(panel.Shrinked); });
    auto* min = panel.findChild<kiv::MinButton*>("MinButton1");
    ASSERT_TRUE(min->isVisible());
    QTest::mouseClick(min, Qt::LeftButton, {}, min->rect().center());
    EXPECT_EQ(panel.width(), 0);
    panel.Grow();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    panel.AllowShrink(false);
    EXPECT_FALSE(min->isVisible());
}

} // namespace
