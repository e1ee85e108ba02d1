// With an application object: the library closed from an event that runs while a download waits.
#include "BootLoaderMode.h"
#include "FirmwareFixture.h"

#include <QTimer>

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
