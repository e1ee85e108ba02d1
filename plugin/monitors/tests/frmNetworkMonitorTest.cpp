// The network monitor window against a simulated gateway: its panels and bar, ticks redrawing the
// map, shrinking and growing by clicks, the splitter kept in proportion, and the sub-network's
// start and stop on the line (offline and declined: nothing sent).
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <regex>

#include "MapFixture.h"
#include "MonitorLink.h"
#include "plugin/controls/ButtonBar.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/MinButton.h"
#include "plugin/monitors/DPColorGrid.h"
#include "plugin/monitors/NodeMonitor.h"
#include "plugin/monitors/frmNetworkMonitor.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

namespace kivmon {
namespace {

using kiv::frmNetworkMonitor;

class NetworkMonitorTest : public MonitorLink {
protected:
    void SetUp() override {
        MonitorLink::SetUp();
        const std::string xml = std::regex_replace(kMapConfig, std::regex("DEBUG"), "0");
        ASSERT_TRUE(opts.load_string(qel::test::areaOptions().c_str()));
        ASSERT_TRUE(cfg.load_string(xml.c_str()));
        kiv::setFormLanguage(
            this, [this](QWidget* w) { lang.LoadResStrings(w); },
            [this](int32_t n) { return lang.GetString(n); });
        window = std::make_unique<frmNetworkMonitor>(*link);
        window->Init(opts, cfg.document_element(), 3, "In", "Out");
        window->show();
        window->resize(900, 600);
        QTest::qWait(20);
    }
    void TearDown() override {
        window.reset();
        kiv::releaseFormLanguage(this);
        MonitorLink::TearDown();
    }
    void clickToolbar(const char* key) {
        auto* bar = window->findChild<QToolBar*>("Toolbar2");
        QAction* a = window->findChild<QAction*>(key);
        QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
    }
    QColor outCell(int address) {
        auto* g = window->map()->findChild<QTableWidget*>("MSFlexGrid1_1");
        const int perRow = g->columnCount() - 1;
        return g->item((address - 512) / perRow, (address - 512) % perRow + 1)
            ->background()
            .color();
    }

    pugi::xml_document opts;
    pugi::xml_document cfg;
    std::unique_ptr<frmNetworkMonitor> window;
};

// Panels B1, N1, N2 with bar keys 1 to 3; a tick redraws the map at once; shrinking and growing
// by clicks; a screenshot.
TEST_F(NetworkMonitorTest, PanelsTicksShrinkAndGrow) {
    ASSERT_EQ(window->PanelCount(), 3);
    const char* names[] = {"B1", "N1", "N2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(window->panel(i)->m_Node.attribute("Name").as_string()), names[i]);
    }
    auto* bar = window->findChild<kiv::ButtonBar*>("ButtonBar1");
    EXPECT_FALSE(bar->isVisible());
    const int width = window->panel(0)->width();
    EXPECT_EQ(window->panel(1)->x(), width + 3);

    // N1 lists TI, TO, TT: unticking TO by a click on its text turns its bytes light grey.
    EXPECT_EQ(outCell(600), QColor(0, 0, 255));
    auto* list = window->panel(1)->findChild<QListWidget*>("List1");
    const QRect row = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(row.right() - 10, row.center().y()));
    EXPECT_EQ(outCell(600), QColor(224, 224, 224));

    // Shrink N1: the others share the width and its button shows under them.
    auto* min = window->panel(1)->findChild<kiv::MinButton*>("MinButton1");
    QTest::mouseClick(min, Qt::LeftButton, {}, min->rect().center());
    EXPECT_TRUE(window->panel(1)->Shrinked);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(window->panel(0)->width(), width);
    EXPECT_EQ(window->panel(2)->x(), window->panel(0)->width() + 3);
    EXPECT_EQ(bar->places().at(0).width, 0) << "B1's button stays hidden";
    ASSERT_GT(bar->places().at(1).width, 0);
    EXPECT_EQ(outCell(600), QColor(224, 224, 224)) << "a shrunk panel's ticks still count";

    const QString shot =
        QString::fromStdString(qel::test::artifactDir().string() + "/network-monitor.png");
    EXPECT_TRUE(window->grab().save(shot));

    // Shrinking N2 too leaves B1 alone, without its minimise button.
    auto* min2 = window->panel(2)->findChild<kiv::MinButton*>("MinButton1");
    QTest::mouseClick(min2, Qt::LeftButton, {}, min2->rect().center());
    EXPECT_FALSE(window->panel(0)->findChild<kiv::MinButton*>("MinButton1")->isVisible());

    // The bar's buttons carry the panels' numbers: N1's is "2", N2's "3".
    std::vector<std::string> keys;
    QObject::connect(bar, &kiv::ButtonBar::ButtonClick, bar,
                     [&keys](const std::string& key) { keys.push_back(key); });
    const auto& place2 = bar->places().at(2);
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      QPoint(place2.left + place2.width / 2, bar->height() / 2));
    EXPECT_FALSE(window->panel(2)->Shrinked);
    const auto& place = bar->places().at(1);
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      QPoint(place.left + place.width / 2, bar->height() / 2));
    EXPECT_FALSE(window->panel(1)->Shrinked);
    EXPECT_EQ(keys, (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(window->panel(1)->x(), window->panel(0)->width() + 3);
}

// The splitter keeps its proportion: dragged to 230 in a client 600 high, it moves to 115 when
// the client shrinks to 300.
TEST_F(NetworkMonitorTest, SplitterKeepsItsProportion) {
    auto* client = window->findChild<QWidget*>("Client");
    window->resize(900, 600 + (window->height() - client->height()));
    const int extra = window->height() - client->height();
    ASSERT_EQ(client->height(), 600);
    auto* splitter = window->findChild<QWidget*>("SplitterBar1");
    const QPoint grip(splitter->width() / 2, 3);
    QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, grip + QPoint(0, 230 - window->SplitPos()));
    ASSERT_EQ(window->SplitPos(), 230);
    window->resize(900, 300 + extra);
    ASSERT_EQ(client->height(), 300);
    EXPECT_EQ(window->SplitPos(), 115);
    // From the exact figures.
    EXPECT_EQ(kiv::ScaledSplitPos(230, 300, 600), 115);
    auto* map = window->map();
    EXPECT_EQ(map->y(), window->SplitPos() + 3);
    EXPECT_EQ(map->height(), 300 - (window->SplitPos() + 3));
}

// A configuration without broadcaster or node: no panel, no bar, the map below the splitter, and
// resizing lays the window out without a panel to share the width among.
TEST_F(NetworkMonitorTest, NoBroadcasterOrNodeShowsTheMapAlone) {
    pugi::xml_document bare;
    ASSERT_TRUE(bare.load_string(
        ("<Configuration>" + qel::test::gatewayElement(3, 0) + "</Configuration>").c_str()));
    frmNetworkMonitor empty(*link);
    empty.Init(opts, bare.document_element(), 3, "In", "Out");
    empty.show();
    for (const int height : {600, 300, 120}) {
        empty.resize(700, height);
        QTest::qWait(5);
        EXPECT_EQ(empty.PanelCount(), 0);
        EXPECT_FALSE(empty.findChild<kiv::ButtonBar*>("ButtonBar1")->isVisible());
        EXPECT_GE(empty.map()->y(), empty.SplitPos());
    }
}

// Start and Stop reach the gateway as 0x42 and 0x43; offline and declined sends nothing.
TEST_F(NetworkMonitorTest, StartAndStopTheSubNetwork) {
    clickToolbar("Stop");
    EXPECT_EQ(sim.frameCount(0x43), 1u);
    EXPECT_FALSE(gateway.networkRunning());
    clickToolbar("Start");
    EXPECT_EQ(sim.frameCount(0x42), 1u);
    EXPECT_TRUE(gateway.networkRunning());

    link->SetOffline(true);
    const size_t frames = sim.frames().size();
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(text(1162).substr(0, 12), qel::mb::No);
        clickToolbar("Start");
    }
    EXPECT_EQ(sim.frames().size(), frames);
    EXPECT_TRUE(link->IsOffline());
}

} // namespace
} // namespace kivmon
