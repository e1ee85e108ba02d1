// With an application object: the progress window of each download as the client's events see it
// during the blocking wait.
#include "BootLoaderMode.h"
#include "ConfigImage.h"
#include "FirmwareFixture.h"
#include "LinkState.h"
#include "ModuleMode.h"

#include <QTimer>
#include <QWidget>

using fwtest::FirmwareLine;
using gwycom::FirmwareRequest;
using namespace std::chrono_literals;

namespace {

struct Seen {
    std::vector<std::pair<std::string, int>> windows; // caption and maximum, as they changed
    bool shown = false;                               // a window existed on the GUI thread
    int lastPosition = 0;
};

// Samples the progress window from the GUI thread while `request` waits.
Seen watchProgress(const std::function<void()>& request) {
    Seen seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!gwycom::lib().config)
            return;
        const auto state = gwycom::lib().config->progress.state();
        if (!state.open)
            return;
        const std::pair<std::string, int> w{state.caption, state.maximum};
        if (seen.windows.empty() || seen.windows.back() != w)
            seen.windows.push_back(w);
        seen.lastPosition = state.position;
        if (QWidget* widget = gwycom::lib().config->progress.widget())
            seen.shown = seen.shown || widget->isVisible();
    });
    timer.start(5);
    request();
    return seen;
}

std::string gatewayFirmware() {
    return fwtest::firmwareText({{0x10400, fwtest::pattern(700, 1)}}, '2', '8', 0x10400);
}

// Progress count C of that file: blocks from the start up to its top, plus one.
constexpr int GatewayProgressCount = (700 / 256) + 1;

} // namespace

TEST_F(FirmwareLine, GatewayDownloadShowsItsProgress) {
    auto boot = qel::sim::BootLoaderMode::install(sim);
    const Seen seen = watchProgress([&] {
        EXPECT_EQ(gwycom::startFirmwareRequest(FirmwareRequest::Gateway,
                                               file("fw.s19", gatewayFirmware()).c_str(), timing),
                  0);
    });
    EXPECT_EQ(collect(), 0);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.windows, (std::vector<std::pair<std::string, int>>{
                                {"Firmware Download", GatewayProgressCount + 100}}));
    EXPECT_GT(seen.lastPosition, 0);
    EXPECT_FALSE(gwycom::lib().config->progress.state().open);
}

TEST_F(FirmwareLine, DownloadAllKeepsOneWindowThroughTheImage) {
    auto boot = qel::sim::BootLoaderMode::install(sim);
    const Seen seen = watchProgress([&] {
        EXPECT_EQ(gwycom::startFirmwareRequest(FirmwareRequest::GatewayAndConfiguration,
                                               file("fw.s19", gatewayFirmware()).c_str(), timing),
                  0);
    });
    EXPECT_EQ(collect(), 0);
    EXPECT_EQ(framedCount(0x21), 65u);
    EXPECT_EQ(seen.windows,
              (std::vector<std::pair<std::string, int>>{{"Download", GatewayProgressCount + 215}}));
    // The preparation pause (100 steps) and the download-all pause (50) come before the image
    // packets, which step the same bar.
    EXPECT_GT(seen.lastPosition, 150);
    EXPECT_FALSE(gwycom::lib().config->progress.state().open);
}

TEST_F(FirmwareLine, ModuleDownloadShowsEraseThenTransfer) {
    auto module = qel::sim::ModuleMode::install(sim);
    const std::string text =
        fwtest::firmwareText({{0x10400, fwtest::pattern(3 * 256, 2)}}, '3', '7', 0x10400);
    const Seen seen = watchProgress([&] {
        EXPECT_EQ(gwycom::startFirmwareRequest(FirmwareRequest::Module,
                                               file("kiv.s19", text).c_str(), timing),
                  0);
    });
    EXPECT_EQ(collect(), 0);
    EXPECT_EQ(seen.windows, (std::vector<std::pair<std::string, int>>{{"Erasing Flash", 10},
                                                                      {"Firmware Download", 4}}));
    EXPECT_FALSE(gwycom::lib().config->progress.state().open);
}
