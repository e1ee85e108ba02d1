// The debug window and the progress window under a QApplication (offscreen), and what the client's
// events may do while a blocking export waits.
#include "ConfigImage.h"
#include "LinkTestSupport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

using namespace linktest;

QString editText(QWidget* window) {
    auto* edit = window->findChild<QPlainTextEdit*>("DebugEdit");
    return edit ? edit->toPlainText() : QString();
}

TEST(DebugWindow, ShowsTheLinesAndClosingItStopsLogging) {
    GWYCOM_Init(nullptr, 1);
    QWidget* w = gwycom::lib().debug->window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "DebugForm");
    EXPECT_EQ(GWYCOM_MonReadStatusRequest(), 4);
    GWYCOM_CommandResponse(nullptr, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(editText(w), "CONFIG: Timer thread started.\nCONFIG: CommandResponse 4");

    w->close();
    EXPECT_FALSE(gwycom::loggingOn());
    EXPECT_EQ(GWYCOM_PollRequest(), 4);
    GWYCOM_CommandResponse(nullptr, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(editText(w), "CONFIG: Timer thread started.\nCONFIG: CommandResponse 4");
    GWYCOM_Close();
}

TEST(DebugWindow, StaysHiddenAndEmptyWithoutDebug) {
    GWYCOM_Init(nullptr, 0);
    QWidget* w = gwycom::lib().debug->window();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(GWYCOM_PollRequest(), 4);
    GWYCOM_CommandResponse(nullptr, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(editText(w).isEmpty());
    GWYCOM_Close();
}

TEST(BlockingWait, ShowsProgressRefusesNestedRequestsAndDefersClose) {
    qel::sim::GatewaySimulator sim;
    ASSERT_TRUE(sim.start());
    GWYCOM_Init(nullptr, 1);
    ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);

    QString caption;
    int maximum = -1;
    int lastValue = -1;
    std::vector<int16_t> nested;
    int ticks = 0;
    bool closeAsked = false;
    std::string logAtWindowClose;
    std::string logAtClose;
    int positionAtWindowClose = 0;
    QSize windowSize;
    QRect barGeometry;
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (QWidget* p = gwycom::lib().config ? gwycom::lib().config->progress.widget() : nullptr) {
            caption = p->windowTitle();
            windowSize = p->size();
            if (auto* bar = p->findChild<QProgressBar*>("ProgressBar")) {
                maximum = bar->maximum();
                lastValue = bar->value();
                barGeometry = bar->geometry();
            }
            if (const char* dir = std::getenv("QEL_ARTIFACT_DIR"); dir && ticks == 30)
                p->grab().save(QString(dir) + "/gwycom-progress.png");
        }
        if (lastValue > 0 && nested.empty()) {
            nested.push_back(GWYCOM_MonReadStatusRequest());
            nested.push_back(GWYCOM_PollRequest());
            nested.push_back(GWYCOM_CommandResponse(nullptr, nullptr));
            nested.push_back(GWYCOM_DownloadCfgRequest());
        } else if (!nested.empty() && logAtWindowClose.empty()) {
            // Closing the log window mid-transfer stops the log, not the transfer.
            gwycom::lib().debug->window()->close();
            logAtWindowClose = logText();
            positionAtWindowClose = lastValue;
        } else if (!logAtWindowClose.empty() && !closeAsked && lastValue > positionAtWindowClose) {
            closeAsked = true;
            logAtClose = logText();
            GWYCOM_Close(); // the upload still runs: closing waits until it has ended
        }
    });
    timer.start();
    EXPECT_EQ(GWYCOM_UploadCfgRequest(), 0);
    timer.stop();

    EXPECT_EQ(caption, "Upload");
    EXPECT_EQ(maximum, 65);
    EXPECT_EQ(windowSize, QSize(241, 100));
    EXPECT_EQ(barGeometry, QRect(8, 32, 217, 16));
    EXPECT_GT(lastValue, 0);
    EXPECT_EQ(nested, (std::vector<int16_t>{1, 1, 1, 1}));
    ASSERT_TRUE(closeAsked);
    EXPECT_NE(logAtWindowClose.find("CONFIG: Package request #"), std::string::npos);
    EXPECT_EQ(logAtClose, logAtWindowClose);
    EXPECT_EQ(sim.frameCount(), 65u); // only the upload's packets
    // The deferred close has run now.
    EXPECT_EQ(gwycom::lib().link, nullptr);
    EXPECT_EQ(GWYCOM_CommandResponse(nullptr, nullptr), 6);
}

} // namespace
