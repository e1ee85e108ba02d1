// The data monitor against the simulated gateway through the real link library.
#include "MonitorLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Prompts.h"
#include "plugin/monitors/DPMonitor.h"
#include "testing/TestFolders.h"

#include <gmock/gmock.h>

using namespace kiv;
using kivmon::MonitorLink;

namespace {

class DataMonitor : public MonitorLink {
protected:
    void load(const std::string& config) {
        ASSERT_TRUE(options.load_string(qel::test::areaOptions().c_str()));
        ASSERT_TRUE(configuration.load_string(config.c_str()));
        monitor = std::make_unique<DPMonitor>(*link, [this](int32_t n) { return text(n); });
        monitor->resize(900, 400);
        monitor->show();
        monitor->Init(1, options, configuration);
        monitor->ConnectToNode("N1");
    }
    void setMemory(int address, std::vector<uint8_t> bytes) {
        auto s = sim.lock();
        std::copy(bytes.begin(), bytes.end(), s->fieldbusMemory.begin() + address);
    }
    // The text and colour of the cell of image index `index` in its area's grid.
    QTableWidgetItem* cellOf(int index) const {
        const MemoryArea area = monitor->model().AreaOf(index);
        QTableWidget* g = monitor->grid(area);
        const int perRow = g->columnCount() - 1;
        const int offset = index - monitor->model().FirstIndex(area);
        return g->item(offset / perRow, offset % perRow + 1);
    }
    // The areas refilled from now on, in order.
    std::shared_ptr<std::vector<int>> painted() {
        auto areas = std::make_shared<std::vector<int>>();
        QObject::connect(monitor.get(), &DPMonitor::areaPainted,
                         [areas](int area) { areas->push_back(area); });
        return areas;
    }
    int16_t cell(int index) const { return monitor->image()[static_cast<size_t>(index)]; }
    // Runs act once from the event loop while a read of the node's bytes waits for its answer,
    // which the gateway holds back by answerDelay: as soon as a read has gone out whose answer is
    // still 100 ms or more away, whichever read of the pass that is. A fixed wait would land
    // after the answer on a loaded machine. Holds the (offset, length) of that read once act ran.
    std::shared_ptr<std::optional<std::pair<int, int>>>
    duringARead(std::chrono::milliseconds answerDelay, std::function<void()> act) {
        auto onTheLine = std::make_shared<std::optional<std::pair<int, int>>>();
        auto* look = new QTimer(monitor.get());
        look->setInterval(5);
        QObject::connect(look, &QTimer::timeout, look, [=, this] {
            qel::sim::Clock::time_point lastRead{};
            for (const auto& f : sim.frames())
                if (f.command() == 0x33)
                    lastRead = f.at;
            const auto reads = memoryReads();
            if (reads.empty() ||
                qel::sim::Clock::now() + std::chrono::milliseconds(100) >= lastRead + answerDelay)
                return;
            look->stop();
            look->deleteLater();
            *onTheLine = reads.back();
            act();
        });
        look->start();
        return onTheLine;
    }

    pugi::xml_document options;
    pugi::xml_document configuration;
    std::unique_ptr<DPMonitor> monitor;
};

using Reads = std::vector<std::pair<int, int>>;

TEST_F(DataMonitor, ReadsTheNodesRunsInChunksAndShowsTheirBytes) {
    // Handshake bytes, a 300-byte object, two adjacent objects forming one run, an output object.
    load(kivmon::nodeConfig(0, {{10, 300}, {400, 10}, {410, 10}, {600, 4}}));
    setMemory(10, {10});
    setMemory(264, {0xFF});
    setMemory(600, {7, 0x41});
    monitor->ReadMemory();
    EXPECT_EQ(memoryReads(), (Reads{{0, 2}, {10, 255}, {265, 45}, {400, 20}, {512, 2}, {600, 4}}));
    EXPECT_FALSE(monitor->InHere);
    EXPECT_EQ(cell(10), 10);
    EXPECT_EQ(cell(264), 0xFF);
    EXPECT_EQ(cell(9), DPMonitor::kUnused);

    const int in = monitor->model().InUsed();
    ASSERT_EQ(in, 420);
    EXPECT_EQ(cellOf(10)->text(), " A");
    EXPECT_EQ(cellOf(264)->text(), "FF");
    EXPECT_EQ(cellOf(0)->background().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(cellOf(in + 1)->background().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(cellOf(10)->background().color(), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(cellOf(in + 600 - 512)->text(), " 7");
    EXPECT_EQ(monitor->grid(MemoryArea::Output)->item(0, 0)->text(), "0200");
    EXPECT_EQ(monitor->grid(MemoryArea::General)->item(0, 0)->text(), "0400");
    EXPECT_EQ(monitor->caption(MemoryArea::Input)->text().toStdString(),
              "  " + text(1061) + " 420 bytes (512)");
    // Eight byte columns a row in the default mode.
    EXPECT_EQ((monitor->grid(MemoryArea::Input)->columnCount() - 1) % 8, 0);
    monitor->grab().save(
        QString::fromStdString((qel::test::artifactDir() / "DPMonitor.png").string()));

    monitor->setNonHex(true);
    EXPECT_EQ(cellOf(10)->text(), " 10");
    EXPECT_EQ(monitor->grid(MemoryArea::Output)->item(0, 0)->text(), " 512");
    EXPECT_EQ(monitor->grid(MemoryArea::General)->item(0, 0)->text(), "1024");
}

TEST_F(DataMonitor, OnlyAreasWithChangedBytesAreRefilled) {
    load(kivmon::nodeConfig(0, {{10, 4}, {600, 4}}));
    auto painted = this->painted();
    monitor->ReadMemory(); // every byte is new
    EXPECT_EQ(painted->size(), 2u);
    painted->clear();
    monitor->ReadMemory();
    EXPECT_EQ(painted->size(), 0u) << "an unchanged pass refilled a grid";
    setMemory(601, {0x5A});
    monitor->ReadMemory();
    ASSERT_EQ(painted->size(), 1u);
    EXPECT_EQ(painted->front(), static_cast<int>(MemoryArea::Output));
    EXPECT_EQ(cellOf(monitor->model().AddressToIndex(601))->text(), "5A");
}

TEST_F(DataMonitor, LiveBytesOfARunningNodeShowAndStandStillWhileItIsStopped) {
    load(kivmon::nodeConfig(3, {{10, 2}}));
    gateway.addLiveRange(17, 10, 2, std::chrono::milliseconds(100));
    auto painted = this->painted();
    monitor->ReadMemory();
    const int16_t first = cell(10);
    QThread::msleep(250);
    monitor->ReadMemory();
    EXPECT_NE(cell(10), first);
    EXPECT_EQ(painted->size(), 2u);

    ASSERT_EQ(link->MonStopNodeRequest(17), 0);
    ASSERT_EQ(link->WaitResponse(), 0);
    EXPECT_FALSE(gateway.nodeRunning(17));
    // A loaded machine may make the link send the request again; every copy stops node 17.
    const std::vector<qel::sim::Bytes> stops = dataOf(0x41);
    ASSERT_FALSE(stops.empty());
    EXPECT_THAT(stops, ::testing::Each(qel::sim::Bytes{17}));
    monitor->ReadMemory();
    const int16_t stopped = cell(10);
    painted->clear();
    QThread::msleep(250);
    monitor->ReadMemory();
    EXPECT_EQ(cell(10), stopped);
    EXPECT_TRUE(painted->empty());
}

TEST_F(DataMonitor, CountersTriggersAndHandshakeAreMarked) {
    // Debug 4 turns both counters on (receive 700 in the output area, transmit 20); a triggered
    // transaction's byte at 30; handshake 3 reserves nothing.
    const std::string trigger =
        "<Device Type=\"Transaction\"><Property Name=\"[UpdateMode]\" Value=\"4\"/>"
        "<Property Name=\"[TriggerAddress]\" Value=\"30\"/></Device>";
    load(kivmon::nodeConfig(3, {{21, 2}, {650, 100}}, 4, trigger));
    monitor->ReadMemory();
    EXPECT_EQ(memoryReads(), (Reads{{20, 3}, {30, 1}, {650, 100}}));
    const int rx = monitor->model().AddressToIndex(700);
    EXPECT_EQ(cellOf(rx)->background().color(), QColor(0, 0xFF, 0));
    EXPECT_EQ(cellOf(0)->background().color(), QColor(0xE0, 0xE0, 0xE0));
}

TEST_F(DataMonitor, RunsStopAtTheirAreasUsedEnd) {
    // The input area is used to 512, so the run reaching 511 stops there although 512 follows.
    load(kivmon::nodeConfig(3, {{500, 12}, {512, 3}}));
    monitor->ReadMemory();
    EXPECT_EQ(memoryReads(), (Reads{{500, 12}, {512, 3}}));
}

TEST_F(DataMonitor, MarksOutsideTheImageAreSkipped) {
    // An object far past the general area packs beyond the 1024 cells: nothing is read for it.
    load(kivmon::nodeConfig(3, {{10, 2}, {3000, 4}}));
    monitor->ReadMemory();
    EXPECT_EQ(memoryReads(), (Reads{{10, 2}}));
}

TEST_F(DataMonitor, StoresNeverMoreThanAskedAndSkipsFailedChunks) {
    load(kivmon::nodeConfig(3, {{10, 4}, {20, 4}, {30, 4}}));
    setMemory(10, {1, 2, 3, 4, 5, 6});
    setMemory(30, {9, 9, 9, 9});
    // 10: six bytes for four; 20: an error answer; 30: two bytes for four.
    sim.setHandler(0x33, [](qel::sim::GatewaySimulator& s, const qel::sim::ReceivedFrame& f) {
        const auto d = f.data();
        const auto& mem = s.stateUnlocked().fieldbusMemory;
        if (d[1] == 20) {
            return std::vector<qel::sim::Reply>{{qel::sim::makeFrame(0xB3, {0x05})}};
        }
        const size_t n = d[1] == 10 ? 6 : 2;
        return std::vector<qel::sim::Reply>{{qel::sim::makeFrame(
            0x33, qel::sim::Bytes(mem.begin() + d[1], mem.begin() + d[1] + n))}};
    });
    monitor->ReadMemory();
    EXPECT_EQ(memoryReads(), (Reads{{10, 4}, {20, 4}, {30, 4}}));
    EXPECT_EQ(cell(13), 4);
    EXPECT_EQ(cell(14), DPMonitor::kUnused);
    for (int i = 20; i < 24; ++i) {
        EXPECT_EQ(cell(i), DPMonitor::kNotRead) << i;
    }
    EXPECT_EQ(cell(31), 9);
    EXPECT_EQ(cell(32), DPMonitor::kNotRead);
    EXPECT_FALSE(link->IsOffline());
}

TEST_F(DataMonitor, TimerStatesAndStoppedRefresh) {
    load(kivmon::nodeConfig(3, {{10, 2}}));
    // Suspended while stopped, the monitor stays stopped and a refresh reads nothing.
    monitor->StopTimer();
    monitor->Suspend();
    monitor->Continue();
    EXPECT_FALSE(monitor->Running());
    monitor->ReadMemory();
    EXPECT_TRUE(memoryReads().empty());

    monitor->StartTimer(); // reads at once
    EXPECT_TRUE(monitor->Running());
    EXPECT_EQ(memoryReads().size(), 1u);
    monitor->Suspend();
    EXPECT_FALSE(monitor->Running());
    monitor->Continue();
    EXPECT_TRUE(monitor->Running());
    EXPECT_EQ(memoryReads().size(), 2u);
    // The timer reads again about a second later.
    QElapsedTimer waited;
    waited.start();
    while (memoryReads().size() < 3 && waited.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(memoryReads().size(), 3u);
    monitor->StopTimer();
}

TEST_F(DataMonitor, APassInterruptedByTheWindowsOwnRequestEnds) {
    load(kivmon::nodeConfig(3, {{10, 2}, {40, 2}}));
    setMemory(10, {0x55, 0x55});
    setMemory(40, {0x66, 0x66});
    monitor->StartTimer();
    ASSERT_EQ(cell(10), 0x55);
    constexpr auto answerDelay = std::chrono::milliseconds(300);
    sim.addFault({.command = 0x33, .delay = answerDelay});
    auto painted = this->painted();
    setMemory(10, {0x11, 0x11});
    // While a read waits, the window starts the node as its Start button does.
    int started = -1;
    const auto startedDuring = duringARead(answerDelay, [&] {
        monitor->Suspend();
        started = link->MonStartNodeRequest(17);
        link->WaitResponse();
        monitor->Continue();
    });
    sim.clearFrames();
    monitor->ReadMemory();
    QApplication::processEvents();
    monitor->StopTimer();
    ASSERT_TRUE(startedDuring->has_value()) << "the start never ran during a read";
    EXPECT_NE(started, -1);
    // The interrupted pass stored nothing, not even the start's answer, and refilled nothing.
    EXPECT_TRUE(cell(10) == DPMonitor::kNotRead || cell(10) == 0x11) << cell(10);
    EXPECT_NE(cell(40), 0);
    EXPECT_TRUE(painted->empty()) << "area " << painted->front() << " refilled";

    // The window closing during a read (it stops the timer): the answer waited for is dropped
    // and nothing more is asked.
    monitor->StartTimer();
    painted->clear();
    setMemory(10, {0x22, 0x22});
    const auto stoppedDuring = duringARead(answerDelay, [&] { monitor->StopTimer(); });
    sim.clearFrames();
    monitor->ReadMemory();
    ASSERT_TRUE(stoppedDuring->has_value()) << "the stop never came during a read";
    const auto [offset, length] = **stoppedDuring;
    EXPECT_EQ(cell(offset), DPMonitor::kNotRead) << offset << "+" << length;
    EXPECT_EQ(memoryReads().back(), **stoppedDuring) << "nothing was read after the stop";
    EXPECT_TRUE(painted->empty());
}

// The gateway answers the pass's first chunk, then fails: reported once, the link offline, the
// pass ended without a refill; the next pass (offline) says nothing.
struct PassFault {
    const char* name;
    void (*set)(qel::sim::FaultRule&);
};

class PassFaults : public DataMonitor, public ::testing::WithParamInterface<PassFault> {};

TEST_P(PassFaults, AreReportedOnceAndTakeTheLinkOffline) {
    load(kivmon::nodeConfig(3, {{10, 2}, {40, 2}, {80, 2}}));
    qel::sim::FaultRule first;
    first.command = 0x33;
    first.remaining = 1;
    first.delay = std::chrono::milliseconds(1);
    sim.addFault(first);
    qel::sim::FaultRule fault;
    fault.command = 0x33;
    GetParam().set(fault);
    sim.addFault(fault);
    auto painted = this->painted();
    qel::ScriptedAnswerer answers;
    answers.expectMessage(text(1161).substr(0, 20));
    monitor->ReadMemory();
    EXPECT_TRUE(link->IsOffline());
    EXPECT_FALSE(monitor->InHere);
    EXPECT_EQ(cell(10), 0);
    EXPECT_EQ(painted->size(), 0u);
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    EXPECT_EQ(answers.pending(), 0u);
    monitor->ReadMemory(); // offline now: silent
    EXPECT_EQ(answers.seen().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Gateway, PassFaults,
    ::testing::Values(PassFault{"vanishes", [](qel::sim::FaultRule& r) { r.closeLine = true; }},
                      PassFault{"garbage",
                                [](qel::sim::FaultRule& r) {
                                    r.rawAnswer = qel::sim::Bytes{0x55, 0x33};
                                }},
                      PassFault{"silent", [](qel::sim::FaultRule& r) { r.silent = true; }}),
    [](const ::testing::TestParamInfo<PassFault>& info) { return std::string(info.param.name); });

} // namespace
