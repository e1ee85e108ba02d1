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
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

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
    bool grabbed = false;
    bool closeAsked = false;
    std::string logAtWindowClose;
    std::string logAtClose;
    int positionAtWindowClose = 0;
    QSize windowSize;
    QRect barGeometry;
    Clock::time_point closedAt{};
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* p = gwycom::lib().config ? gwycom::lib().config->progress.widget() : nullptr) {
            caption = p->windowTitle();
            windowSize = p->size();
            if (auto* bar = p->findChild<QProgressBar*>("ProgressBar")) {
                maximum = bar->maximum();
                lastValue = bar->value();
                barGeometry = bar->geometry();
            }
            if (const char* dir = std::getenv("QEL_ARTIFACT_DIR"); dir && lastValue > 0 && !grabbed)
                grabbed = p->grab().save(QString(dir) + "/gwycom-progress.png");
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
            closedAt = Clock::now();
            GWYCOM_Close(); // the upload gives up at once; the close follows the wait
        }
    });
    timer.start();
    EXPECT_EQ(GWYCOM_UploadCfgRequest(), 0);
    const auto returnedAt = Clock::now();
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
    // The upload stopped at the close, and nothing but its packets went out.
    EXPECT_LT(secondsBetween(closedAt, returnedAt), 0.8);
    const auto frames = sim.frames();
    EXPECT_LT(frames.size(), 65u);
    for (const auto& f : frames)
        EXPECT_EQ(f.command(), 0x20);
    // The deferred close has run now.
    EXPECT_EQ(gwycom::lib().link, nullptr);
    EXPECT_EQ(GWYCOM_CommandResponse(nullptr, nullptr), 6);
}

// The image belongs to the transfer while a blocking export waits: an event may read whole words
// of the image the client had before, but cannot save or change it.
class ImageDuringWait : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start());
        GWYCOM_Init(nullptr, 0);
        ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);
        dir = std::filesystem::path(::testing::TempDir()) /
              ("gwycom-wait-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The client's image: byte i = i mod 251; the gateway's: its complement.
        Bytes mine(16368);
        for (size_t i = 0; i < mine.size(); ++i)
            mine[i] = static_cast<uint8_t>(i % 251);
        theirs = mine;
        for (auto& b : theirs)
            b = static_cast<uint8_t>(~b);
        sim.lock()->image = theirs;
        const auto path = dir / "mine.cfg";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(mine.data()), std::streamsize(mine.size()));
        ASSERT_EQ(GWYCOM_OpenCfgFile(path.c_str()), 1);
        this->mine = mine;
    }
    void TearDown() override {
        GWYCOM_Close();
        std::filesystem::remove_all(dir);
    }
    static int16_t word(const Bytes& image, size_t offset) {
        return static_cast<int16_t>(image[offset] << 8 | image[offset + 1]);
    }
    // Runs `inWait` from a timer event once `packets` packets of the transfer have gone out.
    void duringTransfer(int16_t (*transfer)(), size_t packets,
                        const std::function<void()>& inWait) {
        bool done = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!done && sim.frameCount() >= packets) {
                done = true;
                inWait();
            }
        });
        timer.start(10);
        EXPECT_EQ(transfer(), 0);
        timer.stop();
        EXPECT_TRUE(done);
        EXPECT_EQ(collect().status, 0);
    }

    qel::sim::GatewaySimulator sim;
    std::filesystem::path dir;
    Bytes mine;
    Bytes theirs;
};

TEST_F(ImageDuringWait, UploadIsSeenWholeOrNotAtAll) {
    std::vector<int16_t> seen;
    int32_t saved = -1;
    duringTransfer(GWYCOM_UploadCfgRequest, 10, [&] {
        // Packets 0 to 8 have come: their words still read as the client's image.
        for (size_t offset : {0u, 300u, 2000u, 16000u})
            seen.push_back(GWYCOM_iGetConfigValue(int32_t(offset)));
        saved = GWYCOM_SaveCfgFile((dir / "half.cfg").c_str());
    });
    EXPECT_EQ(seen, (std::vector<int16_t>{word(mine, 0), word(mine, 300), word(mine, 2000),
                                          word(mine, 16000)}));
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "half.cfg"));
    // Once the upload has ended, the whole gateway image is there.
    EXPECT_EQ(GWYCOM_iGetConfigValue(0), word(theirs, 0));
    EXPECT_EQ(GWYCOM_iGetConfigValue(16000), word(theirs, 16000));
    ASSERT_EQ(GWYCOM_SaveCfgFile((dir / "up.cfg").c_str()), 1);
    std::ifstream in(dir / "up.cfg", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), theirs);
}

TEST_F(ImageDuringWait, DownloadSendsTheImageAsItWasWhenItStarted) {
    duringTransfer(GWYCOM_DownloadCfgRequest, 5, [&] {
        // Packet 40 has not gone yet.
        GWYCOM_SetConfigValue(40 * 255, int16_t(0x1234));
    });
    EXPECT_EQ(sim.lock()->image, mine);
    EXPECT_EQ(GWYCOM_iGetConfigValue(40 * 255), word(mine, 40 * 255));
    // Between requests a change is taken.
    GWYCOM_SetConfigValue(40 * 255, int16_t(0x1234));
    EXPECT_EQ(GWYCOM_iGetConfigValue(40 * 255), int16_t(0x1234));
}

} // namespace
