// With an application object: the library closed from an event that runs while a download waits.
#include "BootLoaderMode.h"
#include "FirmwareFixture.h"

#include <QTimer>

#include <functional>
#include <optional>

using fwtest::FirmwareLine;
using gwycom::FirmwareRequest;
using namespace std::chrono_literals;

// The client closes the library from an event while the download runs: the download stops at
// its next wait, the export returns and the close then completes.
TEST_F(FirmwareLine, CloseFromAnEventStopsTheDownload) {
    sim.setPacing(true);
    auto boot = qel::sim::BootLoaderMode::install(sim);
    const std::string path =
        file("big.s19",
             fwtest::firmwareText({{0x10400, fwtest::pattern(60 * 256, 3)}}, '3', '7', 0x10400));
    std::optional<std::chrono::steady_clock::time_point> closedAt;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto kinds = boot->received();
        if (!closedAt &&
            std::count(kinds.begin(), kinds.end(), qel::sim::BootLoaderMode::Block) >= 3) {
            closedAt = std::chrono::steady_clock::now();
            GWYCOM_Close();
        }
    });
    timer.start(5);
    EXPECT_EQ(gwycom::startFirmwareRequest(FirmwareRequest::GatewayAndConfiguration, path.c_str(),
                                           timing),
              0);
    const auto returnedAt = std::chrono::steady_clock::now();
    timer.stop();
    ASSERT_TRUE(closedAt);
    EXPECT_LT(returnedAt - *closedAt, 1500ms);
    EXPECT_FALSE(boot->done());
    // The library is closed: nothing to collect, and no configuration went out.
    EXPECT_EQ(collect(), 6);
    std::this_thread::sleep_for(timing.downloadAllPause + 200ms);
    EXPECT_EQ(framedCount(0x21), 0u);
}

// The client closes the library from an event while a blocking export waits for an answer the
// gateway never gives: the export returns within a tick or two, not at the end of its time-outs.
TEST_F(FirmwareLine, CloseFromAnEventEndsASilentWaitAtOnce) {
    const std::string path =
        file("fw.s19",
             fwtest::firmwareText({{0x10400, fwtest::pattern(4 * 256, 5)}}, '3', '7', 0x10400));
    struct Case {
        const char* name;
        std::function<int16_t()> start;
    };
    const std::vector<Case> cases = {
        {"gateway firmware", [&] { return GWYCOM_FirmwareDownloadRequest(path.c_str()); }},
        {"download-all", [&] { return GWYCOM_DownloadAllRequest(path.c_str()); }},
        {"module firmware", [&] { return GWYCOM_FirmwareDownloadToKIVRequest(path.c_str()); }},
        {"configuration upload", [] { return GWYCOM_UploadCfgRequest(); }},
        {"configuration download", [] { return GWYCOM_DownloadCfgRequest(); }},
    };
    sim.addFault({.silent = true});
    for (const auto& c : cases) {
        GWYCOM_Init(nullptr, 0);
        ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);
        sim.clearFrames();
        std::optional<std::chrono::steady_clock::time_point> closedAt;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!closedAt && sim.frameCount() > 0) {
                std::this_thread::sleep_for(100ms); // inside the answer wait
                closedAt = std::chrono::steady_clock::now();
                GWYCOM_Close();
            }
        });
        timer.start(5);
        EXPECT_EQ(c.start(), 0) << c.name;
        const auto returnedAt = std::chrono::steady_clock::now();
        timer.stop();
        ASSERT_TRUE(closedAt) << c.name;
        EXPECT_LT(returnedAt - *closedAt, 350ms) << c.name;
        EXPECT_EQ(sim.frameCount(), 1u) << c.name;
        EXPECT_EQ(collect(), 6) << c.name; // closed: nothing to collect
    }
}
