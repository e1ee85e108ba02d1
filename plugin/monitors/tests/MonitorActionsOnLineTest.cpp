// The monitor windows as the host reaches them online: the plug-in library with its real windows,
// the simulated gateway on a pseudo-terminal through the real link library, real mouse clicks.
#include "FrontTestSupport.h"
#include "LinkTestSupport.h"

#include "MonitorGateway.h"
#include "WindowSizing.h"
#include "platform/Settings.h"
#include "testing/ModalDriver.h"
#include "testing/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace kivfront {
namespace {

using namespace std::chrono_literals;

// Each sizing waits for the monitor's own work on the line; on a loaded machine the four of them
// take seconds.
constexpr int kSizingWatchdogMs = 30000;

void click(QWidget* widget, QPoint at = {}) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

class MonitorsOnLine : public LibraryFixture {
protected:
    MonitorsOnLine() {
        extraPorts =
            std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS", gateway.path());
        EXPECT_TRUE(qel::Settings::set(qel::Hive::CurrentUser, productKey("KIVVRNConfig\\1"),
                                       "ComPort", gateway.path()));
        create();
        EXPECT_TRUE(startOnline(*driver));
        gateway.sim.clearFrames();
    }
    ~MonitorsOnLine() override { driver.reset(); }

    Gateway gateway;
    qel::sim::MonitorGateway monitor{gateway.sim};
    std::unique_ptr<qel::test::ScopedEnv> extraPorts;
};

// A broadcaster B1 and nodes N1, N2; N1's groups read 4 bytes at 2 and write 4 bytes at 600.
const char* const kNetwork = R"(<Configuration>
  <Device Type="GWY" Name="Gateway">
    <Property Name="[FieldbusHandshake]" Value="3"/><Property Name="[Debug]" Value="0"/>
  </Device>
  <Device Type="Broadcaster" Name="B1">
    <Device Type="Transaction" Name="TB"><Property Name="[InstanceType]" Value="1"/></Device>
  </Device>
  <Device Type="Node" Name="N1">
    <Device Type="Transactions" Name="Read">
      <Device Type="Transaction" Name="TI"><Property Name="[InstanceType]" Value="2"/>
        <FrameObject Type="Data"><Property Name="[Address]" Value="2"/>
          <Property Name="[Length]" Value="4"/></FrameObject></Device>
    </Device>
    <Device Type="Transactions" Name="Write">
      <Device Type="Transaction" Name="TO"><Property Name="[InstanceType]" Value="1"/>
        <FrameObject Type="Data"><Property Name="[Address]" Value="600"/>
          <Property Name="[Length]" Value="4"/></FrameObject></Device>
    </Device>
  </Device>
  <Device Type="Node" Name="N2"/>
</Configuration>)";

// The colour of the output area's cell for an address.
QColor outCell(QWidget* window, int address) {
    auto* grid = window->findChild<QTableWidget*>("MSFlexGrid1_1");
    const int perRow = grid->columnCount() - 1;
    return grid->item((address - 512) / perRow, (address - 512) % perRow + 1)->background().color();
}

// The network monitor on broadcaster B1 and nodes N1, N2: one panel each, a tick by the mouse
// redraws the map at once, Start and Stop reach the gateway and stop and run its network.
TEST_F(MonitorsOnLine, NetworkMonitorShowsEveryPanelAndStartsAndStopsTheNetwork) {
    driver->useConfiguration(kNetwork);
    const QColor blue(0, 0, 255), light(224, 224, 224);
    std::string key = driver->keyAt("//*[@Type='Node']");
    qel::test::driveModal(
        "frmNetworkMonitor",
        [&](QWidget* window) {
            static_cast<QDialog*>(window)->resize(900, 600);
            QStringList names;
            QWidget* n1 = nullptr;
            for (QWidget* panel : window->findChildren<QWidget*>("NodeMonitor")) {
                const QString name = panel->findChild<QLabel*>("Label1")->text().trimmed();
                names << name;
                n1 = name == "N1" ? panel : n1;
            }
            EXPECT_EQ(names, (QStringList{"B1", "N1", "N2"}));
            ASSERT_NE(n1, nullptr);

            // N1 lists its groups: a click on the writing group's text unticks it, another ticks
            // it again.
            EXPECT_EQ(outCell(window, 600), blue);
            auto* list = n1->findChild<QListWidget*>("List1");
            const QRect row = list->visualItemRect(list->item(1));
            const QPoint onText(row.right() - 10, row.center().y());
            click(list->viewport(), onText);
            EXPECT_EQ(outCell(window, 600), light);
            click(list->viewport(), onText);
            EXPECT_EQ(outCell(window, 600), blue);
            window->grab().save(QString::fromStdString(
                (qel::test::artifactDir() / "frmNetworkMonitor.png").string()));

            auto* toolbar = window->findChild<QToolBar*>("Toolbar2");
            click(toolbar->widgetForAction(window->findChild<QAction*>("Stop")));
            EXPECT_FALSE(monitor.networkRunning());
            click(toolbar->widgetForAction(window->findChild<QAction*>("Start")));
            EXPECT_TRUE(monitor.networkRunning());
            window->close();
        },
        [&] { driver->action(26, key); });
    EXPECT_EQ(gateway.framesOf(0x43).size(), 1u);
    EXPECT_EQ(gateway.framesOf(0x42).size(), 1u);
}

// Sized by a program and by the window system, maximised and restored, the network monitor stays
// open and modal; once it is closed the other windows take the mouse.
TEST_F(MonitorsOnLine, SizingTheNetworkMonitorKeepsItOpenAndModal) {
    driver->useConfiguration(kNetwork);
    auto looks = std::make_shared<std::vector<kivmontest::SizingLook>>();
    std::string key = driver->keyAt("//*[@Type='Node']");
    qel::test::driveModal(
        "frmNetworkMonitor", [&](QWidget* w) { kivmontest::sizeTheWaysThenClose(w, looks); },
        [&] { driver->action(26, key); }, kSizingWatchdogMs);
    kivmontest::expectStayedOpenAndModal(*looks);
    EXPECT_TRUE(kivmontest::aClickReachesAnotherWindow());
}

// Minimised by the program or by the window system, either monitor closes and the main window it
// held modal goes down in its place; brought back, the main window takes a click.
TEST_F(MonitorsOnLine, AMinimisedMonitorClosesAndTheMainWindowGoesDown) {
    driver->useConfiguration(kNetwork);
    const struct {
        int32_t action;
        const char* window;
    } monitors[] = {{18, "frmMonitorNode"}, {26, "frmNetworkMonitor"}};
    for (const kivmontest::MinimiseWay& way : kivmontest::kMinimiseWays) {
        for (const auto& m : monitors) {
            SCOPED_TRACE(std::string(m.window) + " minimised by " + way.first);
            // A moment between two openings, as a user takes: the node monitor does not open while
            // the line still answers the last read of the one before.
            QTest::qWait(500);
            kivmontest::MainWindowStandIn main;
            std::string key = driver->keyAt("//*[@Type='Node']");
            bool closed = false;
            qel::test::driveModal(
                m.window,
                [&](QWidget* w) {
                    QPointer<QWidget> monitor(w);
                    way.second(w);
                    closed = QTest::qWaitFor(
                        [monitor] { return !monitor || !monitor->isVisible(); }, 3000);
                },
                [&] { driver->action(m.action, key); });
            EXPECT_TRUE(closed);
            EXPECT_TRUE(main.waitMinimised());
            EXPECT_TRUE(main.restoredTakesAClick());
        }
    }
}

// N1 as above, with hand-edited values that are no numbers: the reading transaction's instance
// type and the writing transaction's update mode.
const char* const kNetworkWithTextValues = R"(<Configuration>
  <Device Type="GWY" Name="Gateway">
    <Property Name="[FieldbusHandshake]" Value="3"/><Property Name="[Debug]" Value="0"/>
  </Device>
  <Device Type="Broadcaster" Name="B1">
    <Device Type="Transaction" Name="TB"><Property Name="[InstanceType]" Value="out"/></Device>
  </Device>
  <Device Type="Node" Name="N1">
    <Device Type="Transactions" Name="Read">
      <Device Type="Transaction" Name="TI"><Property Name="[InstanceType]" Value="in"/>
        <FrameObject Type="Data"><Property Name="[Address]" Value="2"/>
          <Property Name="[Length]" Value="4"/></FrameObject></Device>
    </Device>
    <Device Type="Transactions" Name="Write">
      <Device Type="Transaction" Name="TO"><Property Name="[InstanceType]" Value="1"/>
        <Property Name="[UpdateMode]" Value="fast"/>
        <FrameObject Type="Data"><Property Name="[Address]" Value="600"/>
          <Property Name="[Length]" Value="4"/></FrameObject></Device>
    </Device>
  </Device>
</Configuration>)";

// A value that is no number leaves the monitors running: the node monitor's data monitor goes on
// ticking (the configuration cannot be measured, so it reads nothing) and the network monitor
// lists every transaction, the one without a direction in the plain colour; neither raises an
// error to the host, and the program goes on.
TEST_F(MonitorsOnLine, ValuesThatAreNoNumbersLeaveTheMonitorsRunning) {
    driver->useConfiguration(kNetworkWithTextValues);
    Prompts prompts;
    std::string node = driver->keyAt("//*[@Type='Node']");
    bool stayed = false;
    QStringList captions;
    EXPECT_NO_THROW(qel::test::driveModal(
        "frmMonitorNode",
        [&](QWidget* window) {
            QPointer<QWidget> w(window);
            // Past two ticks of the data monitor's one-second reading.
            QTest::qWait(2500);
            stayed = w && w->isVisible();
            if (w) {
                for (QLabel* caption :
                     w->findChild<QWidget*>("DPMonitor1")->findChildren<QLabel*>()) {
                    captions << caption->text().trimmed();
                }
                w->grab().save(QString::fromStdString(
                    (qel::test::artifactDir() / "node-monitor-text-values.png").string()));
                w->close();
            }
        },
        [&] { driver->action(18, node); }, 10000));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(captions, (QStringList{QString::fromStdString(T(1061) + " 0 bytes (512)"),
                                     QString::fromStdString(T(1062) + " 0 bytes (512)"),
                                     QString::fromStdString(T(1063) + " 0 bytes (1024)")}))
        << "a configuration that cannot be measured uses no area";

    std::string network = driver->keyAt("//*[@Type='Node']");
    QStringList items;
    std::vector<QBrush> colours;
    EXPECT_NO_THROW(qel::test::driveModal(
        "frmNetworkMonitor",
        [&](QWidget* window) {
            static_cast<QDialog*>(window)->resize(900, 600);
            for (QWidget* panel : window->findChildren<QWidget*>("NodeMonitor")) {
                auto* list = panel->findChild<QListWidget*>("List1");
                for (int i = 0; i < list->count(); ++i) {
                    items << list->item(i)->text();
                    colours.push_back(list->item(i)->foreground());
                }
            }
            window->grab().save(QString::fromStdString(
                (qel::test::artifactDir() / "frmNetworkMonitor-text-values.png").string()));
            window->close();
        },
        [&] { driver->action(26, network); }));
    EXPECT_TRUE(prompts.seen.empty()) << prompts.seen.front();
    ASSERT_EQ(items, (QStringList{"TB", "Read", "Write"}));
    EXPECT_EQ(colours[0].style(), Qt::NoBrush) << "no direction: the list's own text colour";
    EXPECT_EQ(colours[1].color(), QColor(255, 0, 0)) << "a group without a direction";
    EXPECT_EQ(colours[2].color(), QColor(0, 0, 255));
}

// The animation of the please-wait box asks for the about box while the sub-network status is
// read: the bare about box the plug-in registered comes up over it; the read then ends and the
// status is shown.
TEST_F(MonitorsOnLine, TheWaitBoxAnimationShowsTheBareAboutBox) {
    gateway.sim.lock()->statusRecord = {0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 7};
    gateway.sim.addFault({.command = 0x30, .remaining = 1, .delay = 700ms});
    bool asked = false;
    bool bareShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (asked || w->objectName() != "frmMessage" || !w->isVisible()) {
                continue;
            }
            asked = true;
            watch.stop();
            QWidget* gif = w->findChild<QWidget*>("AnimatedGifCtl1");
            ASSERT_NE(gif, nullptr);
            qel::test::driveModal(
                "frmAbout",
                [&](QWidget* bare) {
                    bareShown = true;
                    EXPECT_EQ(bare->findChild<QLabel*>("lblProductName")->text(), "Product Name");
                    EXPECT_EQ(bare->findChild<QLabel*>("lblFirmware")->text(), T(1125).c_str());
                    click(bare->findChild<QPushButton*>("cmdClose"));
                },
                [&] { EXPECT_TRUE(QMetaObject::invokeMethod(gif, "ShowAboutBox")); });
        }
    });
    watch.start(20);
    QString first;
    qel::test::driveModal(
        "frmAboutSubNet",
        [&](QWidget* window) {
            first = window->findChild<QLabel*>("lblValue0")->text();
            static_cast<QDialog*>(window)->reject();
        },
        [&] { replyOf(*driver, 56); });
    EXPECT_TRUE(bareShown);
    EXPECT_EQ(first, "0x42");
}

} // namespace
} // namespace kivfront
