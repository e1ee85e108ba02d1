// The sub-network log as the host reaches it: the plug-in library with its real windows, the
// simulated gateway on a pseudo-terminal through the real link library. The log is started from
// the mode dialog, filled by the gateway, read out by action 9002 or by a poll that finds it
// full, shown in the log window and written to a text file.
#include "FrontTestSupport.h"
#include "LinkTestSupport.h"

#include "platform/Prompts.h"
#include "platform/Settings.h"
#include "plugin/front/LogCommands.h"
#include "plugin/monitors/LogRecord.h"
#include "testing/ModalDriver.h"
#include "testing/TestFolders.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <sstream>

namespace kivfront {
namespace {

namespace fs = std::filesystem;
using qel::sim::Bytes;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void click(QWidget* w, const char* name) {
    auto* button = w->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

QAbstractItemModel* rowsOf(QWidget* window) {
    auto* grid = window->findChild<QTableView*>("MSFlexGrid1");
    return grid != nullptr ? grid->model() : nullptr;
}

class LogThroughPlugin : public LibraryFixture {
protected:
    // vendorSet: the product data names the vendor.
    explicit LogThroughPlugin(bool vendorSet = true) {
        writeLanguage(folder.path(), {{1228, "Hex"},
                                      {1229, "Dec"},
                                      {1230, "Char"},
                                      {1236, "Time"},
                                      {1240, "No."},
                                      {1241, "Sub-network log"}});
        extraPorts =
            std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS", gateway.path());
        const std::string key = productKey("KIVVRNConfig\\1");
        EXPECT_TRUE(qel::Settings::set(qel::Hive::CurrentUser, key, "ComPort", gateway.path()));
        if (vendorSet) {
            EXPECT_TRUE(
                qel::Settings::set(qel::Hive::LocalMachine, key, "VendorName", "Pump Works"));
        }
        create();
        EXPECT_TRUE(startOnline(*driver));
        gateway.sim.clearFrames();
    }
    ~LogThroughPlugin() override { driver.reset(); }

    // Action 9001 with the mode dialog answered: option Option1 or Option2, then OK.
    void startLog(const char* option) {
        qel::test::driveModal(
            "frmLogMode",
            [&](QWidget* w) {
                click(w, option);
                click(w, "Command1");
            },
            [&] { replyOf(*driver, 9001); });
    }
    // Runs a read-out (9002 or a poll) with the log window handed to look before it closes.
    template <class Run> void withLogWindow(const std::function<void(QWidget*)>& look, Run&& run) {
        qel::test::driveModal(
            "frmLogMonitor",
            [&](QWidget* w) {
                look(w);
                click(w, "Command1");
            },
            std::forward<Run>(run));
    }

    Gateway gateway;
    std::unique_ptr<qel::test::ScopedEnv> extraPorts;
    qel::test::TempDir dir;
};

TEST_F(LogThroughPlugin, ALogReadByStopFillsTheWindowAndItsTextFile) {
    startLog("Option2");
    const auto starts = gateway.framesOf(0x37);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].data(), (Bytes{0x02, 0x0A, 0x00})) << "continuous, 512 entries";
    EXPECT_EQ(pollGateway(*driver), "Success") << "the running log is no news";

    gateway.sim.lock()->generateLogTraffic(110); // 550 bytes: pieces of 255, 255 and 40
    const Bytes log = gateway.sim.lock()->logBuffer;
    ASSERT_EQ(log.size(), 550u);

    const fs::path target = dir.path() / "log.txt";
    qel::ScriptedAnswerer answers;
    answers.expect(qel::Prompt::Kind::SaveFile, "T1237",
                   qel::PromptAnswer{qel::mb::OK, target.string(), true});
    std::string before, after;
    withLogWindow(
        [&](QWidget* w) {
            QAbstractItemModel* rows = rowsOf(w);
            ASSERT_NE(rows, nullptr);
            EXPECT_EQ(rows->rowCount(), 512);
            EXPECT_EQ(w->windowTitle().toStdString(), "T1239");
            for (const int row : {0, 1, 109}) {
                const size_t at = 5 * static_cast<size_t>(row);
                const int first = log[at + 3] == 0 ? 2 : 5;
                EXPECT_EQ(rows->index(row, 1).data().toUInt(),
                          (uint32_t(log[at]) << 16) | (log[at + 1] << 8) | log[at + 2]);
                EXPECT_EQ(rows->index(row, first + 1).data().toInt(), log[at + 4]) << row;
            }
            EXPECT_TRUE(rows->index(110, 1).data().toString().isEmpty());
            before = kiv::LogTimeStamp(QDateTime::currentDateTime());
            click(w, "Command2");
            after = kiv::LogTimeStamp(QDateTime::currentDateTime());
        },
        [&] { EXPECT_EQ(replyOf(*driver, 9002), "Rebuild"); });
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    EXPECT_EQ(gateway.framesOf(0x38).size(), 4u) << "255, 255, 40 and the empty piece";

    // The file: the golden one, with the clock's line as the test saw the clock.
    std::string written = readFile(target);
    const size_t stampAt =
        written.find(before) != std::string::npos ? written.find(before) : written.find(after);
    ASSERT_NE(stampAt, std::string::npos) << written.substr(0, 80);
    written.replace(stampAt, written.find("\r\n", stampAt) - stampAt, "<clock>");
    const fs::path golden = qel::test::sourceDir() / "plugin/monitors/tests/golden/log-plugin.txt";
    if (std::getenv("QEL_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary) << written;
    }
    EXPECT_EQ(written, readFile(golden));
    size_t lines = 0;
    for (size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) {
        ++lines;
    }
    EXPECT_EQ(lines, 110u + 6u);
}

class LogWithoutVendor : public LogThroughPlugin {
protected:
    LogWithoutVendor() : LogThroughPlugin(false) {}
};

// Product data without a vendor, a log of the bytes 0 to 109 (line feeds, NULs and the other
// control codes among them) and a name typed without extension: the file starts with its title,
// holds plain text only and gets ".txt".
TEST_F(LogWithoutVendor, TheTextFileIsPlainTextWithoutAPlaceholder) {
    startLog("Option2");
    gateway.sim.lock()->generateLogTraffic(110);
    qel::ScriptedAnswerer answers;
    answers.expect(qel::Prompt::Kind::SaveFile, "T1237",
                   qel::PromptAnswer{qel::mb::OK, (dir.path() / "traffic").string(), true});
    withLogWindow([&](QWidget* w) { click(w, "Command2"); },
                  [&] { EXPECT_EQ(replyOf(*driver, 9002), "Rebuild"); });
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    ASSERT_TRUE(fs::exists(dir.path() / "traffic.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "traffic"));
    const std::string written = readFile(dir.path() / "traffic.txt");
    EXPECT_EQ(written.substr(0, written.find("\r\n")), "Sub-network log");
    size_t lines = 0;
    for (size_t at = 0; at < written.size(); ++at) {
        const auto c = static_cast<unsigned char>(written[at]);
        if (c == '\r') {
            ASSERT_EQ(written[at + 1], '\n') << "at " << at;
            ++lines;
            ++at;
            continue;
        }
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "control code " << int(c) << " at " << at;
    }
    EXPECT_EQ(lines, 110u + 5u);
    // The line of the received line feed (record 11) shows it as a dot.
    EXPECT_NE(written.find("    0x0A      10       .\r\n"), std::string::npos);
}

TEST_F(LogThroughPlugin, ARefusedLengthBringsTheLengthDialogBack) {
    gateway.sim.lock()->logCapacity = 100 * 5;
    std::string label;
    qel::test::driveModal(
        "frmChangeLogLength",
        [&](QWidget* w) {
            label = w->findChild<QLabel*>("Label1")->text().toStdString();
            auto* box = w->findChild<QLineEdit*>("Text1");
            box->selectAll();
            QTest::keyClicks(box, "100");
            click(w, "Command1");
        },
        [&] { startLog("Option1"); });
    EXPECT_EQ(label, "T1235");
    const auto starts = gateway.framesOf(0x37);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].data(), (Bytes{0x01, 0x0A, 0x00}));
    EXPECT_EQ(starts[1].data(), (Bytes{0x01, 0x01, 0xF4})) << "100 entries";
    EXPECT_TRUE(gateway.sim.lock()->logRunning);
}

TEST_F(LogThroughPlugin, AFullLogIsReadWhenThePollReportsIt) {
    startLog("Option1");
    gateway.sim.lock()->generateLogTraffic(600); // stops at 512 records
    EXPECT_TRUE(gateway.sim.lock()->logFull);
    withLogWindow(
        [&](QWidget* w) {
            QAbstractItemModel* rows = rowsOf(w);
            ASSERT_NE(rows, nullptr);
            EXPECT_EQ(rows->rowCount(), 512);
            EXPECT_FALSE(rows->index(511, 1).data().toString().isEmpty()) << "all rows filled";
        },
        [&] { EXPECT_EQ(pollGateway(*driver), "SuccessRebuild"); });
    EXPECT_EQ(gateway.framesOf(0x38).size(), 512u * 5 / 255 + 2);
}

TEST_F(LogThroughPlugin, ALogThatNeverEndsShowsWhatWasRead) {
    gateway.sim.lock()->logEndless = true;
    size_t rows = 0;
    withLogWindow([&](QWidget* w) { rows = static_cast<size_t>(rowsOf(w)->rowCount()); },
                  [&] { replyOf(*driver, 9002); });
    const size_t pieces = gateway.framesOf(0x38).size();
    EXPECT_EQ(pieces, (kiv::kLogReadLimit + 254) / 255) << "the read bound holds";
    EXPECT_EQ(rows, pieces * 255 / 5) << "every whole record read";
}

} // namespace
} // namespace kivfront
