// The node monitor window on its own against the simulated gateway: the splitters' arithmetic and
// a real drag, the width floor, and the data monitor's polling and display switched from the
// toolbar and the menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include "MonitorLink.h"
#include "common/SplitterBar.h"
#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/monitors/DPMonitor.h"
#include "plugin/monitors/ResponseMonitor.h"
#include "plugin/monitors/frmMonitorNode.h"

namespace kivmon {
namespace {

using kiv::frmMonitorNode;

// Checks the border arithmetic without a window: the response border scales by the ratio of the
// new memory border to the previous one.
TEST(NodeMonitorSplit, TheResponseBorderKeepsItsProportionFromTheSecondMove) {
    struct Case {
        int32_t responseTop, previousMemoryTop, memoryTop, want;
    };
    // Case one is 120 * 150 / 300 = 60; case three is 100 * 400 / 300 = 133.3, which gives 133. A
    // previous border of 0 means no move has been made yet, so there is no ratio to apply and 120
    // comes back unchanged.
    const Case cases[] = {
        {120, 300, 150, 60},  // halved
        {120, 0, 150, 120},   // the first move leaves it
        {100, 300, 400, 133}, // rounded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kiv::ResponseTopAfterMemoryMove(c.responseTop, c.previousMemoryTop, c.memoryTop),
                  c.want)
            << c.responseTop << " " << c.previousMemoryTop << " " << c.memoryTop;
    }
    const kiv::NodeMonitorSplit s = kiv::InitialSplit(580, 40);
    EXPECT_EQ(s.memoryTop, 200);
    EXPECT_EQ(s.responseTop, 141);
}

// Each test gets a fresh window for node N1, connected to the simulated gateway, with one
// configured memory area, {10, 2}.
class NodeMonitorWindow : public MonitorLink {
protected:
    void SetUp() override {
        MonitorLink::SetUp();
        ASSERT_TRUE(options.load_string(qel::test::areaOptions().c_str()));
        ASSERT_TRUE(configuration.load_string(nodeConfig(3, {{10, 2}}).c_str()));
        kiv::setFormLanguage(
            this, [this](QWidget* w) { lang.LoadResStrings(w); },
            [this](int32_t n) { return lang.GetString(n); });
        window = std::make_unique<frmMonitorNode>(*link, nullptr);
        window->Init(nullptr, {}, {}, 1, options, configuration.document_element(), "N1");
        window->show();
        // Lets the event loop deliver the first activation, which starts the polling that the
        // toolbar test expects to find running.
        QTest::qWait(50);
    }
    void TearDown() override {
        // The window goes first, while the link it refers to and the language callbacks that
        // capture this fixture still exist.
        window.reset();
        kiv::releaseFormLanguage(this);
    }
    void click(const char* key) {
        // Clicks the button the toolbar made for the action, so the path from mouse to action is
        // tested as well as the action itself.
        auto* bar = window->findChild<QToolBar*>("Toolbar1");
        QTest::mouseClick(bar->widgetForAction(window->findChild<QAction*>(key)), Qt::LeftButton);
    }
    // Drags the bar by dy pixels with the mouse: the bar follows the pointer, so the button comes up
    // where it went down on the bar.
    static void drag(QWidget* bar, int dy) {
        const QPoint from = bar->rect().center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        // The move is built by hand so that it reports the left button as held, and sendEvent
        // handles it before returning.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, dy)),
                         bar->mapToGlobal(QPointF(from + QPoint(0, dy))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from);
    }

    pugi::xml_document options;
    // Declared before the window so that it outlives it: the element passed to Init is only a
    // handle into this document.
    pugi::xml_document configuration;
    std::unique_ptr<frmMonitorNode> window;
};

TEST_F(NodeMonitorWindow, SplitterDragsMoveThePanesAndTheWidthHasAFloor) {
    window->resize(800, 600);
    auto* memoryBar = window->findChild<qel::SplitterBar*>("SplitterBar3");
    // Read after the resize, so that the later differences come from the drags alone.
    const int response = window->ResponseTop();
    const int memory = window->MemoryTop();
    drag(memoryBar, 60);
    EXPECT_EQ(window->MemoryTop(), memory + 60);
    EXPECT_EQ(window->ResponseTop(), response) << "the first move leaves the response border";
    EXPECT_EQ(window->dataMonitor()->y(), window->MemoryTop() + 3);
    const int before = window->ResponseTop();
    const int memoryBefore = window->MemoryTop();
    drag(memoryBar, -80);
    EXPECT_EQ(window->ResponseTop(),
              kiv::ResponseTopAfterMemoryMove(before, memoryBefore, window->MemoryTop()));
    EXPECT_EQ(window->responseMonitor()->y(), window->ResponseTop() + 3);
    // Each pane keeps 3 pixels clear of its borders, hence the 6: borders at 141 and 200 would
    // give a pane from 144 to 197, 53 high.
    EXPECT_EQ(window->responseMonitor()->height(), window->MemoryTop() - window->ResponseTop() - 6);

    window->resize(100, 500);
    // At 96 dpi, 3000 twips are 200 pixels, so the requested 100 is raised.
    EXPECT_EQ(window->width(), qel::twipsToPixels(3000));
    EXPECT_EQ(window->height(), 500) << "the height has no floor";
}

TEST_F(NodeMonitorWindow, PollingAndDisplayFromTheToolbarAndMenus) {
    EXPECT_TRUE(window->dataMonitor()->Running()) << "started on the first activation";
    click("UpdateMode");
    EXPECT_FALSE(window->dataMonitor()->Running());
    EXPECT_EQ(window->findChild<QAction*>("UpdateMode")->toolTip().toStdString(), text(1091));
    sim.clearFrames();
    click("Refresh");
    EXPECT_TRUE(memoryReads().empty()) << "a refresh while stopped reads nothing";
    click("UpdateMode");
    EXPECT_TRUE(window->dataMonitor()->Running());
    EXPECT_EQ(window->findChild<QAction*>("UpdateMode")->toolTip().toStdString(), text(1092));
    // The frames were cleared while polling was stopped, so this single read of the configured
    // area comes from the restart, which reads at once without waiting for a timer tick.
    EXPECT_EQ(memoryReads(), (std::vector<std::pair<int, int>>{{10, 2}}));

    auto* view = window->findChild<QMenu*>("mnuView");
    window->findChild<QAction*>("mnuDecimal")->trigger();
    EXPECT_TRUE(window->dataMonitor()->NonHex());
    // Triggering an action does not open its menu, so the signal is emitted by hand to bring the
    // check marks up to date before they are examined.
    emit view->aboutToShow();
    EXPECT_TRUE(window->findChild<QAction*>("mnuDecimal")->isChecked());
    EXPECT_FALSE(window->findChild<QAction*>("mnuHex")->isChecked());
    window->findChild<QAction*>("mnuFree")->trigger();
    EXPECT_EQ(window->dataMonitor()->ColumnMode(), 0);
    emit window->findChild<QMenu*>("mnuColumn")->aboutToShow();
    EXPECT_TRUE(window->findChild<QAction*>("mnuFree")->isChecked());
    EXPECT_FALSE(window->findChild<QAction*>("mnu8Multiple")->isChecked());
}

} // namespace
} // namespace kivmon
