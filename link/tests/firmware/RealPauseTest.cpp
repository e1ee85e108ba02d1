// The downloads through their exports, with the real pauses: the erase pause, the pause after the
// framed preparation, the download-all pause and the module's erase run.
#include "BootLoaderMode.h"
#include "FirmwareFixture.h"
#include "ModuleMode.h"

using fwtest::FirmwareLine;
using qel::sim::BootLoaderMode;
using qel::sim::ModuleMode;
using namespace std::chrono_literals;

namespace {

// What a pause may take beyond its own length: the telegrams around it at line speed, and a
// loaded machine's scheduling. Far below a second pause, which is what the bounds catch.
constexpr auto kSlack = 3s;

std::string firmware() {
    return fwtest::firmwareText({{0x10400, fwtest::pattern(600, 5)}}, '3', '7', 0x10400);
}

// Time from the first frame matching `a` to the next frame matching `b`.
template <class A, class B>
std::chrono::steady_clock::duration gap(const std::vector<qel::sim::ReceivedFrame>& frames, A a,
                                        B b) {
    auto first = std::find_if(frames.begin(), frames.end(), a);
    if (first == frames.end())
        return {};
    auto next = std::find_if(first + 1, frames.end(), b);
    if (next == frames.end())
        return {};
    return next->at - first->at;
}

bool telegram(const qel::sim::ReceivedFrame& f, uint8_t information, uint8_t command) {
    return f.bytes.size() == 290 && f.bytes[3] == information && f.bytes[5] == command;
}

bool framed(const qel::sim::ReceivedFrame& f, uint8_t command) {
    return f.bytes.size() < 290 && f.command() == command;
}

} // namespace

TEST_F(FirmwareLine, ExportFromTheBootLoaderWaitsThroughTheErase) {
    sim.setTimeScale(1.0);
    auto boot = BootLoaderMode::install(sim, true);
    ASSERT_EQ(GWYCOM_FirmwareDownloadRequest(file("fw.s19", firmware()).c_str()), 0);
    EXPECT_EQ(collect(), 0);
    EXPECT_TRUE(boot->done());
    EXPECT_TRUE(boot->errors().empty());
    const auto erase = gap(
        sim.frames(), [](const auto& f) { return telegram(f, 0x06, 3); },
        [](const auto& f) { return telegram(f, 0x04, 1); });
    EXPECT_GE(erase, 10s);
    EXPECT_LT(erase, kSlack + 10s);
}

TEST_F(FirmwareLine, ExportDownloadAllWaitsAfterPreparationAndBeforeTheImage) {
    sim.setTimeScale(1.0);
    auto boot = BootLoaderMode::install(sim);
    ASSERT_EQ(GWYCOM_DownloadAllRequest(file("fw.s19", firmware()).c_str()), 0);
    EXPECT_EQ(collect(), 0);
    EXPECT_TRUE(boot->done());
    const auto frames = sim.frames();
    const auto afterPreparation = gap(
        frames, [](const auto& f) { return framed(f, 0x12); },
        [](const auto& f) { return telegram(f, 0x04, 1); });
    EXPECT_GE(afterPreparation, 10s);
    EXPECT_LT(afterPreparation, kSlack + 10s);
    const auto beforeImage = gap(
        frames, [](const auto& f) { return telegram(f, 0x04, 3); },
        [](const auto& f) { return framed(f, 0x21); });
    EXPECT_GE(beforeImage, 5s);
    EXPECT_LT(beforeImage, kSlack + 5s);
    EXPECT_EQ(framedCount(0x21), 65u);
}

TEST_F(FirmwareLine, ExportToTheModuleWaitsThroughItsEraseRun) {
    auto module = ModuleMode::install(sim);
    ASSERT_EQ(GWYCOM_FirmwareDownloadToKIVRequest(file("kiv.s19", firmware()).c_str()), 0);
    EXPECT_EQ(collect(), 0);
    EXPECT_TRUE(module->endAccepted());
    EXPECT_TRUE(module->reset());
    const auto frames = sim.frames();
    const auto eraseRun = gap(
        frames, [](const auto& f) { return framed(f, 0x14); },
        [](const auto& f) { return framed(f, 0x15); });
    EXPECT_GE(eraseRun, 11s);
    EXPECT_LT(eraseRun, kSlack + 11s);
}

TEST_F(FirmwareLine, ExportToASilentModuleGivesUpAfterItsWatchdog) {
    ModuleMode::install(sim);
    sim.addFault({.command = 0x13, .silent = true});
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(GWYCOM_FirmwareDownloadToKIVRequest(file("kiv.s19", firmware()).c_str()), 0);
    EXPECT_EQ(collect(), 2);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, 10s);
    EXPECT_LT(took, kSlack + 10s);
    EXPECT_EQ(framedCount(0x14), 0u);
}
