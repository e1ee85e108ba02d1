// The node monitor as the host reaches it: action 18 of the plug-in library with its real windows,
// the simulated gateway on a pseudo-terminal through the real link library. A register read typed
// into the query frame goes to the node and its answer shows; the node starts and stops; the data
// monitor reads the node's bytes; the data byte editor fills a data object that goes out swapped.
#include "FrontTestSupport.h"
#include "LinkTestSupport.h"
#include "MonitorGateway.h"
#include "MonitorSteps.h"
#include "WindowSizing.h"

#include "common/XMLFunctions.h"
#include "platform/Settings.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/FrameObjIDs.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

#include <functional>
#include <memory>
#include <optional>

namespace kivfront {
namespace {

namespace fs = std::filesystem;
using qel::sim::Bytes;
using namespace std::chrono_literals;

constexpr int kWatchdogMs = 30000;

std::shared_ptr<kiv::CModbusTransaction>
frame(std::initializer_list<std::pair<const char*, int32_t>> objects, const char* linkFirst = "") {
    auto t = std::make_shared<kiv::CModbusTransaction>();
    bool first = true;
    for (const auto& [name, kind] : objects) {
        t->Add(name, kind, false, first ? linkFirst : "", -1, 1, true);
        first = false;
    }
    return t;
}

// The window's parts, found by name (the window lives in the plug-in library).
struct MonitorWindow {
    QWidget* w;
    QWidget* part(const char* name) const { return w->findChild<QWidget*>(name); }
    QTableWidget* frameGrid() const {
        return part("FrameEdit1")->findChild<QTableWidget*>("MSFlexGrid1");
    }
    QTableWidget* answerGrid() const {
        return part("ResponseMonitor1")->findChild<QTableWidget*>("MSFlexGrid2");
    }
    void toolbar(const char* key) const {
        auto* bar = w->findChild<QToolBar*>("Toolbar1");
        QTest::mouseClick(bar->widgetForAction(w->findChild<QAction*>(key)), Qt::LeftButton);
    }
    // Clicks the value's name in the frame's column (0-based): its value editor comes up there.
    void column(int col) const {
        QTableWidget* g = frameGrid();
        const QRect cell = g->visualItemRect(g->item(1, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void type(int col, const QString& text) const {
        column(col);
        auto* box = part("FrameObject1")->findChild<QLineEdit*>("Text1");
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QStringList answer() const {
        QStringList out;
        for (int c = 0; c < answerGrid()->columnCount(); ++c) {
            out << answerGrid()->item(0, c)->text();
        }
        return out;
    }
};

class NodeMonitorThroughPlugin : public LibraryFixture {
protected:
    NodeMonitorThroughPlugin() {
        writeLanguage(folder.path(), {{1053, "Node monitor"}});
        extraPorts =
            std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS", gateway.path());
        EXPECT_TRUE(qel::Settings::set(qel::Hive::CurrentUser, productKey("KIVVRNConfig\\1"),
                                       "ComPort", gateway.path()));
        writeCommands();
        create();
        driver->start();
        std::string none;
        driver->action(-11, none);
    }
    ~NodeMonitorThroughPlugin() override { driver.reset(); }

    // The fixture protocol's commands, in each interface's folder: a register read (slave address
    // linked to the node) and a data write, the write first when dataFirst.
    void writeCommands(bool dataFirst = false) {
        for (const char* interfaceName : {"RS232", "RS422", "RS485"}) {
            const fs::path dir = folder.path() / interfaceName;
            kiv::COptReader opt;
            ASSERT_TRUE(opt.Load((dir / "Generic.opt").string()));
            kiv::CModbusCommands c;
            c.setProductBase(folder.path());
            c.EditStandard = true;
            c.Load(opt, (dir / "Generic.cmd").string(), std::string(interfaceName) + "\\",
                   "Generic");
            using namespace kiv::kind;
            while (c.Count() > 0) {
                c.DeleteCustomCommand(1);
            }
            auto writeData = [&c] {
                c.AddCustomCommand("Write data", 16, 0,
                                   frame({{"Function", Byte}, {"Data", Data}, {"More", Data}}),
                                   frame({{"Function", Byte}}), 1);
            };
            if (dataFirst) {
                writeData();
            }
            c.AddCustomCommand("Read registers", 3, 0,
                               frame({{"Slave", Byte},
                                      {"Function", Byte},
                                      {"Start", Word},
                                      {"Quantity", Word},
                                      {"CRC", Checksum}},
                                     "[SlaveAddress]"),
                               frame({{"Slave", Byte},
                                      {"Function", Byte},
                                      {"Count", Byte},
                                      {"Values", Data},
                                      {"CRC", Checksum}}),
                               1);
            if (!dataFirst) {
                writeData();
            }
            c.Save();
        }
    }

    // A new configuration of a protocol (1 Modbus, 2 the fixture protocol) whose node has slave
    // address 17 and one data object of 300 bytes at 10; online on the gateway.
    void useConfiguration(const char* protocol) {
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        ASSERT_TRUE(driver->config);
        driver->rekey();
        pugi::xml_attribute value =
            driver->config->select_node("//*[@Type='GWY']/Property[@Name='[Protocol]']")
                .node()
                .attribute("Value");
        // Another protocol replaces the configuration, once the user has agreed.
        std::optional<qel::ExpectPrompts> prompts;
        if (std::string(value.value()) != protocol) {
            prompts.emplace().expectMessage(T(1351), qel::mb::OK);
        }
        value.set_value(protocol);
        driver->nodeAction(-12, driver->keyAt("//*[@Type='GWY']"));
        prompts.reset();
        const pugi::xml_node root = driver->config->document_element();
        qel::SetPropertyValue("[FieldbusHandshake]", root.select_node("//*[@Type='GWY']").node(),
                              3);
        pugi::xml_node node = root.select_node("//*[@Type='Node']").node();
        ASSERT_TRUE(node);
        qel::SetPropertyValue("[SlaveAddress]", node, 17);
        pugi::xml_node t = node.append_child("Transaction");
        t.append_attribute("Type") = "Transaction";
        t.append_attribute("Name") = "T";
        pugi::xml_node d = t.append_child("Data");
        d.append_attribute("Type") = "Data";
        d.append_attribute("Name") = "D";
        qel::SetPropertyValue("[Address]", d, 10);
        qel::SetPropertyValue("[Length]", d, 300);
        driver->rekey();
        replyOf(*driver, 58);
        ASSERT_EQ(resultOf(*driver, -42), "True");
        gateway.sim.clearFrames();
    }

    // Action 18 on the node with the window handed to act, which closes it when it is done.
    // Action 18 on the node; the user's steps in the window come from script.
    void withMonitor(const std::function<std::vector<Step>(const MonitorWindow&)>& script) {
        const std::string key = driver->keyAt("//*[@Type='Node']");
        qel::test::driveModal(
            "frmMonitorNode", [&](QWidget* w) { runSteps(w, script(MonitorWindow{w})); },
            [&] { replyOf(*driver, 18, key); }, kWatchdogMs);
    }

    std::vector<Bytes> dataOf(uint8_t command) const {
        std::vector<Bytes> out;
        for (const auto& f : gateway.framesOf(command)) {
            out.push_back(f.data());
        }
        return out;
    }
    // When the last read of the node's bytes went out, if its answer, held back by `delay`, is
    // still to come `margin` from now: a step that acts at once then acts while it is on the line.
    std::optional<qel::sim::Clock::time_point>
    readOnTheLine(std::chrono::milliseconds delay, std::chrono::milliseconds margin) const {
        const auto reads = gateway.framesOf(0x33);
        if (reads.empty() || qel::sim::Clock::now() + margin >= reads.back().at + delay) {
            return std::nullopt;
        }
        return reads.back().at;
    }
    std::vector<std::pair<int, int>> memoryReads() const {
        std::vector<std::pair<int, int>> out;
        for (const Bytes& d : dataOf(0x33)) {
            out.emplace_back(d[0] << 8 | d[1], d[3]);
        }
        return out;
    }

    Gateway gateway;
    qel::sim::MonitorGateway node{gateway.sim};
    std::unique_ptr<qel::test::ScopedEnv> extraPorts;
};

TEST_F(NodeMonitorThroughPlugin, SendsTheQueryStartsAndStopsTheNodeAndReadsItsBytes) {
    useConfiguration("2");
    const std::string nodeName =
        driver->config->select_node("//*[@Type='Node']").node().attribute("Name").value();
    std::string title, slaveCell;
    bool responseShown = false;
    QStringList answer;
    std::vector<std::pair<int, int>> firstReads;
    bool stopped = false, started = false;
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        return {
            now([&, m] {
                title = m.w->windowTitle().toStdString();
                responseShown = m.part("ResponseMonitor1")->isVisible();
                slaveCell = m.frameGrid()->item(2, 0)->text().toStdString();
            }),
            // The first activation starts the data monitor.
            when([&] { return memoryReads().size() >= 2; }, [&] { firstReads = memoryReads(); }),
            // Slave address from the node; function, start and quantity typed; CRC-16 from 0.
            now([m] {
                m.type(1, "3");
                m.type(2, "107");
                m.type(3, "3");
                m.toolbar("Send");
            }),
            when([m] { return m.answerGrid()->columnCount() > 0; },
                 [&, m] {
                     answer = m.answer();
                     const fs::path shot = qel::test::artifactDir() / "node-monitor.png";
                     EXPECT_TRUE(m.w->grab().save(QString::fromStdString(shot.string())));
                     m.toolbar("Stop");
                     stopped = !node.nodeRunning(17);
                     m.toolbar("Start");
                     started = node.nodeRunning(17);
                 }),
        };
    });
    EXPECT_EQ(title, "Node monitor - " + nodeName);
    EXPECT_TRUE(responseShown);
    EXPECT_EQ(slaveCell, "0x11");
    ASSERT_GE(firstReads.size(), 2u);
    EXPECT_EQ(firstReads[0], std::make_pair(10, 255));
    EXPECT_EQ(firstReads[1], std::make_pair(265, 45));
    for (const auto& read : memoryReads()) {
        EXPECT_TRUE(read == std::make_pair(10, 255) || read == std::make_pair(265, 45))
            << "only the node's runs: " << read.first << "/" << read.second;
    }
    ASSERT_EQ(dataOf(0x31), (std::vector<Bytes>{{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87}}));
    QStringList want;
    for (const uint8_t b : qel::sim::MonitorGateway::answerTelegram(dataOf(0x31).front())) {
        want << QString::asprintf("%02X", b);
    }
    EXPECT_EQ(answer, want);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(started);
    EXPECT_EQ(dataOf(0x41), (std::vector<Bytes>{{17}}));
    EXPECT_EQ(dataOf(0x40), (std::vector<Bytes>{{17}}));
}

TEST_F(NodeMonitorThroughPlugin, SelectLoadsTheChosenCommandAndSendSendsIt) {
    useConfiguration("2");
    QStringList before, after;
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        auto names = [m] {
            QStringList out;
            for (int c = 0; c < m.frameGrid()->columnCount(); ++c) {
                if (const QTableWidgetItem* item = m.frameGrid()->item(0, c)) {
                    out << item->text();
                }
            }
            return out;
        };
        auto commandList = [] {
            QWidget* d = QApplication::activeModalWidget();
            return d != nullptr && d->objectName() == "frmCommands" ? d : nullptr;
        };
        return {
            now([&, m, names] {
                before = names();
                m.toolbar("Command");
            }),
            // The command list opens over the window; a command is chosen and taken with OK.
            when([commandList] { return commandList() != nullptr; },
                 [commandList] {
                     QWidget* d = commandList();
                     auto* list = d->findChild<QTreeWidget*>("List1");
                     const QList<QTreeWidgetItem*> found =
                         list->findItems("Write data", Qt::MatchExactly, 2);
                     ASSERT_EQ(found.size(), 1);
                     list->setCurrentItem(found.front());
                     d->findChild<QAction*>("mnuOK")->trigger();
                 }),
            when([&, names] { return commandList() == nullptr && names() != before; },
                 [&, m, names] {
                     after = names();
                     m.type(0, "16");
                     m.toolbar("Send");
                 }),
            when([&] { return gateway.sim.frameCount(0x31) > 0; }, [] {}),
        };
    });
    // Checksum and data objects take two columns each.
    EXPECT_EQ(before, (QStringList{"Slave", "Function", "Start", "Quantity", "CRC", "CRC"}));
    EXPECT_EQ(after, (QStringList{"Function", "Data", "Data", "More", "More"}));
    // The chosen command's telegram went out, not the first one's.
    ASSERT_EQ(dataOf(0x31).size(), 1u);
    EXPECT_EQ(dataOf(0x31).front().at(0), 16) << "the function code typed into the write leads";
}

// Send clicked at a person's pace on a node slower to answer than the clicks come: a click during
// a send's wait is sent once that send is done, never dropped.
TEST_F(NodeMonitorThroughPlugin, EverySendClickedDuringASendGoesOut) {
    useConfiguration("2");
    gateway.sim.addFault(qel::sim::FaultRule{.command = 0x31, .delay = 800ms});
    constexpr int clicks = 5;
    int clicked = 0;
    QElapsedTimer sinceClick;
    QElapsedTimer sinceLastSend;
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        std::vector<Step> steps{now([m] {
            m.type(1, "3");
            m.type(2, "107");
            m.type(3, "3");
        })};
        for (int i = 0; i < clicks; ++i)
            steps.push_back(
                when([&] { return !sinceClick.isValid() || sinceClick.elapsed() >= 700; },
                     [&, m] {
                         sinceClick.start();
                         ++clicked;
                         m.toolbar("Send");
                     }));
        // The sends kept meanwhile go out one after the other, as slowly as a loaded machine
        // makes them; then time for one too many to show after the last.
        steps.push_back(when([&] { return dataOf(0x31).size() >= size_t{clicks}; },
                             [&] { sinceLastSend.start(); }));
        steps.push_back(when([&] { return sinceLastSend.elapsed() >= 2500; }, [] {}));
        return steps;
    });
    EXPECT_EQ(clicked, clicks);
    const Bytes query{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87};
    EXPECT_EQ(dataOf(0x31), std::vector<Bytes>(clicks, query));
}

// The register read as the line carries it: slave 17, function 3, `start`, three registers, the
// CRC-16 of the line, low byte first.
Bytes registerRead(uint16_t start) {
    Bytes read{0x11, 0x03, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start & 0xFF),
               0x00, 0x03};
    const uint16_t crc = qel::sim::crc16Modbus(read);
    read.push_back(static_cast<uint8_t>(crc & 0xFF));
    read.push_back(static_cast<uint8_t>(crc >> 8));
    return read;
}

// Send clicked twice while register 107 shows, on a node slow to answer: the second click waits
// for the first send. Then 108 is typed at a person's pace into the query and Send is chosen from
// the menu. The waiting click sends the query as it stood when it was clicked, 107; the menu's
// send 108.
TEST_F(NodeMonitorThroughPlugin, AKeptSendSendsTheQueryAsItWasAtItsClick) {
    useConfiguration("2");
    gateway.sim.addFault(qel::sim::FaultRule{.command = 0x32, .delay = 2500ms});
    QElapsedTimer sinceStep;
    const auto paced = pacedBy(sinceStep);
    auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    bool keptDuringTheSend = false;
    QElapsedTimer sinceLastSend;
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        auto* bar = m.w->findChild<QMenuBar*>();
        auto* commandMenu = m.w->findChild<QMenu*>("mnuCommand");
        return {
            now([&, m] {
                m.type(1, "3");
                m.type(2, "107");
                m.type(3, "3");
                sinceStep.start();
                m.toolbar("Send");
            }),
            // The first send's query has reached the gateway; its answer is still to come.
            when([&] { return gateway.sim.frameCount(0x31) == 1; },
                 [&, m] {
                     keptDuringTheSend = m.answerGrid()->columnCount() == 0;
                     m.toolbar("Send");
                     sinceStep.start();
                     m.column(2);
                 }),
            paced([key] { key(Qt::Key_1); }),
            paced([key] { key(Qt::Key_0); }),
            paced([key] { key(Qt::Key_8); }),
            paced([key] { key(Qt::Key_Return); }),
            paced([bar, commandMenu] {
                QTest::mouseClick(bar, Qt::LeftButton, {},
                                  bar->actionGeometry(commandMenu->menuAction()).center());
            }),
            when([commandMenu] { return commandMenu->isVisible(); },
                 [&, m, commandMenu] {
                     auto* send = m.w->findChild<QAction*>("mnuSend");
                     QTest::mouseClick(commandMenu, Qt::LeftButton, {},
                                       commandMenu->actionGeometry(send).center());
                 }),
            // Every send asked for goes out, however slowly; then time for one too many.
            when([&] { return dataOf(0x31).size() >= 3; }, [&] { sinceLastSend.start(); }),
            when([&] { return sinceLastSend.elapsed() >= 2500; }, [] {}),
        };
    });
    EXPECT_TRUE(keptDuringTheSend) << "the second click came after the first send";
    EXPECT_EQ(dataOf(0x31),
              (std::vector<Bytes>{registerRead(107), registerRead(107), registerRead(108)}));
}

TEST_F(NodeMonitorThroughPlugin, AStartDuringARunningReadStillReachesTheNode) {
    useConfiguration("2");
    constexpr auto answerDelay = 300ms;
    gateway.sim.addFault(qel::sim::FaultRule{.command = 0x33, .delay = answerDelay});
    std::optional<qel::sim::Clock::time_point> readSent;
    qel::sim::Clock::time_point stopClicked{};
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        return {
            // Whichever read it is: a loaded machine may look first when one has been answered.
            when([&] { return (readSent = readOnTheLine(answerDelay, 100ms)).has_value(); },
                 [&, m] {
                     stopClicked = qel::sim::Clock::now();
                     m.toolbar("Stop");
                 }),
        };
    });
    ASSERT_TRUE(readSent);
    EXPECT_LT(stopClicked, *readSent + answerDelay) << "the read's answer was still to come";
    // The link sends a command again when its answer is late, as on a loaded machine: what
    // counts is that the stop, for node 17 only, reached the gateway after the read and the node
    // stopped.
    const auto stops = gateway.framesOf(0x41);
    ASSERT_FALSE(stops.empty());
    for (const auto& stop : stops) {
        EXPECT_EQ(stop.data(), Bytes{17});
        EXPECT_GT(stop.at, *readSent);
    }
    EXPECT_FALSE(node.nodeRunning(17));
}

TEST_F(NodeMonitorThroughPlugin, ACloseDuringAReadEndsTheWindowAfterTheWait) {
    useConfiguration("2");
    constexpr auto answerDelay = 1500ms;
    gateway.sim.addFault(qel::sim::FaultRule{.command = 0x33, .delay = answerDelay});
    bool closedAtOnce = false;
    std::optional<qel::sim::Clock::time_point> readSent;
    qel::sim::Clock::time_point closeChosen{};
    size_t readsAtClose = 0;
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        return {when([&] { return (readSent = readOnTheLine(answerDelay, 500ms)).has_value(); },
                     [&, m] {
                         readsAtClose = gateway.sim.frameCount(0x33);
                         closeChosen = qel::sim::Clock::now();
                         m.w->findChild<QAction*>("mnuExit")->trigger();
                         closedAtOnce = !m.w->isVisible();
                     })};
    });
    EXPECT_TRUE(closedAtOnce);
    ASSERT_TRUE(readSent);
    EXPECT_LT(closeChosen, *readSent + answerDelay) << "the close came during the read's wait";
    // The read's wait ended before the window went; nothing more was read.
    EXPECT_EQ(gateway.sim.frameCount(0x33), readsAtClose) << [&] {
        std::string reads;
        for (const auto& d : dataOf(0x33))
            reads += std::to_string(d[0] << 8 | d[1]) + "+" + std::to_string(d[3]) + " ";
        return reads;
    }();
    EXPECT_EQ(resultOf(*driver, -42), "True");
}

// The quantity's first digit typed, the window shrunk to 300 x 200 (the quantity's column lies
// beyond its edge) and brought back at a person's pace, then the second digit, Enter and Send:
// the query goes out with the quantity typed, and nothing went into the next cell.
TEST_F(NodeMonitorThroughPlugin, ShrinkingTheWindowKeepsTheCellBeingTyped) {
    useConfiguration("2");
    QElapsedTimer sinceStep;
    const auto paced = pacedBy(sinceStep);
    auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    QSize before;
    int narrowColumn = -1, backColumn = -1;
    QString narrowText, backText;
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        auto* box = m.part("FrameObject1")->findChild<QLineEdit*>("Text1");
        return {
            now([&, m] {
                m.type(1, "3");
                m.type(2, "107");
                m.column(3);
                before = m.w->size();
                sinceStep.start();
            }),
            paced([key] { key(Qt::Key_0); }),
            paced([m] { m.w->resize(300, 200); }),
            paced([&, m, box] {
                narrowColumn = m.frameGrid()->currentColumn();
                narrowText = QApplication::focusWidget() == box ? box->text() : QString();
                const fs::path shot = qel::test::artifactDir() / "node-monitor-narrow.png";
                EXPECT_TRUE(m.w->grab().save(QString::fromStdString(shot.string())));
                m.w->resize(before);
            }),
            paced([&, m, box] {
                backColumn = m.frameGrid()->currentColumn();
                backText = QApplication::focusWidget() == box ? box->text() : QString();
                key(Qt::Key_3);
            }),
            paced([key] { key(Qt::Key_Return); }),
            paced([m] { m.toolbar("Send"); }),
            when([&] { return !dataOf(0x31).empty(); }, [] {}),
        };
    });
    EXPECT_EQ(narrowColumn, 3);
    EXPECT_EQ(narrowText, "0") << "the editor keeps the keys and the digit";
    EXPECT_EQ(backColumn, 3);
    EXPECT_EQ(backText, "0");
    EXPECT_EQ(dataOf(0x31), (std::vector<Bytes>{registerRead(107)}));
}

// Sized by a program and by the window system, maximised and restored, the window stays open and
// modal; once it is closed the other windows take the mouse.
TEST_F(NodeMonitorThroughPlugin, SizingTheWindowKeepsItOpenAndModal) {
    useConfiguration("2");
    auto looks = std::make_shared<std::vector<kivmontest::SizingLook>>();
    const std::string key = driver->keyAt("//*[@Type='Node']");
    qel::test::driveModal(
        "frmMonitorNode", [&](QWidget* w) { kivmontest::sizeTheWaysThenClose(w, looks); },
        [&] { replyOf(*driver, 18, key); }, kWatchdogMs);
    kivmontest::expectStayedOpenAndModal(*looks);
    EXPECT_TRUE(kivmontest::aClickReachesAnotherWindow());
}

TEST_F(NodeMonitorThroughPlugin, WithAnotherSchemeTheResponsePaneIsHiddenAndNothingShows) {
    useConfiguration("1"); // its message scheme is 2
    bool responseShown = true;
    int gap = 0;
    int answerColumns = -1;
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        return {
            now([&, m] {
                responseShown = m.part("ResponseMonitor1")->isVisible();
                const QWidget* edit = m.part("FrameEdit1");
                gap = m.part("DPMonitor1")->y() - (edit->y() + edit->height());
                m.toolbar("Send");
            }),
            when([&] { return gateway.sim.frameCount(0x32) > 0; },
                 [&, m] { answerColumns = m.answerGrid()->columnCount(); }),
        };
    });
    EXPECT_FALSE(responseShown);
    EXPECT_EQ(gap, 6) << "the frame editor reaches down to the memory splitter";
    EXPECT_EQ(dataOf(0x31).size(), 1u);
    EXPECT_EQ(answerColumns, 0);
}

TEST_F(NodeMonitorThroughPlugin, TheDataCellsBytesGoOutInTheirSwapOrder) {
    writeCommands(true);
    useConfiguration("2");
    // Typed into the byte editor: the count, then each byte, the last one closing it.
    auto fillBytes = [](int count) {
        QWidget* popup = QApplication::activeModalWidget();
        auto* box = popup->findChild<QWidget*>("FrameObject1")->findChild<QLineEdit*>("Text1");
        auto enter = [box](const QString& text, Qt::Key key) {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, text);
            QTest::keyClick(box, key);
        };
        enter(QString::number(count), Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Down);
        for (int i = 1; i <= count; ++i) {
            enter(QString::number(i), i < count ? Qt::Key_Down : Qt::Key_Return);
        }
    };
    auto popupOpen = [] {
        QWidget* w = QApplication::activeModalWidget();
        return w != nullptr && w->objectName() == "frmDataEdit";
    };
    // Picks a swap mode (1 to 3) with the mouse from the list's pop-up.
    auto swapMode = [](const MonitorWindow& m, int col, int mode) {
        m.column(col);
        auto* combo = m.part("FrameObject1")->findChild<QComboBox*>("Combo1");
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        const QRect item = view->visualRect(view->model()->index(mode - 1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    };
    auto openData = [](const MonitorWindow& m, int col) {
        m.column(col);
        QTest::mouseClick(m.part("FrameObject1")->findChild<QWidget*>("Picture1"), Qt::LeftButton);
    };
    // The popup is modal: the step that opens it returns only when it has closed and its bytes
    // are in the frame. The popup's own loop may still run a look after its last key, so the
    // next click waits for that return, as a user's click comes after the popup has gone.
    auto closed = std::make_shared<int>(0);
    auto popupGone = [closed](int count) { return [closed, count] { return *closed == count; }; };
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        return {
            now([m] { m.type(0, "16"); }),
            now([=] {
                openData(m, 1);
                ++*closed;
            }),
            when(popupOpen, [=] { fillBytes(3); }),
            when(popupGone(1), [=] { swapMode(m, 2, 2); }),
            now([=] {
                openData(m, 3);
                ++*closed;
            }),
            when(popupOpen, [=] { fillBytes(6); }),
            when(popupGone(2),
                 [=] {
                     swapMode(m, 4, 3);
                     m.toolbar("Send");
                 }),
            when([&] { return gateway.sim.frameCount(0x32) > 0; }, [] {}),
        };
    });
    EXPECT_EQ(dataOf(0x31),
              (std::vector<Bytes>{{0x10, 0x02, 0x01, 0x03, 0x04, 0x03, 0x02, 0x01, 0x06, 0x05}}));
}

TEST_F(NodeMonitorThroughPlugin, NoCloseDuringASendAndAVanishingGatewayIsReportedOnce) {
    useConfiguration("2");
    gateway.sim.addFault(qel::sim::FaultRule{.command = 0x32, .delay = 1500ms});
    bool openAfterExit = false;
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        return {
            now([m] { m.toolbar("Send"); }),
            when([&] { return gateway.sim.frameCount(0x32) > 0; },
                 [&, m] {
                     m.w->findChild<QAction*>("mnuExit")->trigger();
                     m.w->close();
                     openAfterExit = m.w->isVisible();
                 }),
            when([m] { return m.answerGrid()->columnCount() > 0; }, [] {}),
        };
    });
    EXPECT_TRUE(openAfterExit) << "the close waits for the send";

    // The gateway goes in the middle of the next send: told once, offline, the window closes.
    gateway.sim.clearFaults();
    gateway.sim.addFault(qel::sim::FaultRule{.command = 0x32, .closeLine = true});
    Prompts prompts;
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        return {
            now([m] { m.toolbar("Send"); }),
            when([&] { return resultOf(*driver, -42) == "False"; }, [m] { m.toolbar("Send"); }),
        };
    });
    EXPECT_EQ(std::count(prompts.seen.begin(), prompts.seen.end(), T(1161)), 1);
    EXPECT_EQ(resultOf(*driver, -42), "False");
}

// Offline, Send asks to connect and Yes brings the link up for that telegram. Only a failure of
// that one telegram is the window's to tell; once it has gone through, a gateway that stops
// answering the poll is reported as after Connect, and the link goes offline.
TEST_F(NodeMonitorThroughPlugin, ALinkBroughtUpBySendsQuestionReportsALaterLoss) {
    useConfiguration("2");
    ASSERT_EQ(replyOf(*driver, 57), "Rebuild");
    ASSERT_EQ(resultOf(*driver, -42), "False");
    Prompts prompts;
    prompts.on(1162, qel::mb::Yes);
    withMonitor([&](const MonitorWindow& m) -> std::vector<Step> {
        return {
            now([m] {
                m.type(1, "3");
                m.type(2, "107");
                m.type(3, "3");
                m.toolbar("Send");
            }),
            when([m] { return m.answerGrid()->columnCount() > 0; }, [] {}),
        };
    });
    EXPECT_EQ(prompts.seen, std::vector<std::string>{T(1162)});
    ASSERT_EQ(resultOf(*driver, -42), "True");
    ASSERT_EQ(dataOf(0x31).size(), 1u) << "the telegram went out";
    EXPECT_EQ(pollGateway(*driver), "Success");

    gateway.sim.addFault(qel::sim::FaultRule{.silent = true});
    EXPECT_EQ(pollGateway(*driver), "TimeOut");
    EXPECT_EQ(prompts.seen, (std::vector<std::string>{T(1162), T(1161)}));
    EXPECT_EQ(resultOf(*driver, -42), "False");
}

TEST_F(NodeMonitorThroughPlugin, AGatewayVanishingMidPassIsReportedOnceAndTheWindowCloses) {
    useConfiguration("2");
    gateway.sim.addFault(qel::sim::FaultRule{.command = 0x33, .closeLine = true});
    Prompts prompts;
    withMonitor([&](const MonitorWindow&) -> std::vector<Step> {
        return {when([&] { return !prompts.seen.empty(); }, [] {})};
    });
    EXPECT_EQ(prompts.seen, std::vector<std::string>{T(1161)});
    EXPECT_EQ(resultOf(*driver, -42), "False");
}

} // namespace
} // namespace kivfront
