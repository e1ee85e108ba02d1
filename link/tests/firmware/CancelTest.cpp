// A running download stops with a failure once the library is closing (the flag its close sets
// before it waits for the request), and download-all then sends no configuration.
#include "BootLoaderMode.h"
#include "FirmwareFixture.h"
#include "LinkState.h"
#include "ModuleMode.h"

using fwtest::FirmwareLine;
using gwycom::FirmwareRequest;
using namespace std::chrono_literals;

namespace {

struct CancelCase {
    // Also serves as the suffix of the test's name, through the lambda at the end of the
    // instantiation.
    const char* name;
    FirmwareRequest kind;
    friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
};

} // namespace

class FirmwareCancel : public FirmwareLine, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(FirmwareCancel, EndsWithAFailureAndSendsNothingMore) {
    const FirmwareRequest kind = GetParam().kind;
    const bool module = kind == FirmwareRequest::Module;
    // Answers at line speed, so that the blocks take a while.
    sim.setPacing(true);
    // Just one of the two is installed and the other stays null, so the later uses are guarded by
    // the same module flag.
    std::shared_ptr<qel::sim::BootLoaderMode> boot;
    std::shared_ptr<qel::sim::ModuleMode> kiv;
    if (module)
        kiv = qel::sim::ModuleMode::install(sim);
    else
        boot = qel::sim::BootLoaderMode::install(sim);
    // 40 * 256 bytes are 40 gateway blocks: at the third one most of the transfer is still to
    // come, so a stop cannot be mistaken for a normal end.
    const std::string path =
        file("big.s19",
             fwtest::firmwareText({{0x10400, fwtest::pattern(40 * 256, 9)}}, '3', '7', 0x10400));

    std::chrono::steady_clock::time_point cancelledAt{};
    // The download blocks the test's own thread, so the flag has to be raised from a second one.
    std::thread closer([&] {
        // If the blocks do not come, the flag is still set after 30 s, so the thread ends and
        // join() cannot hang.
        const auto until = std::chrono::steady_clock::now() + 30s;
        auto blocksSeen = [&] {
            if (module)
                return framedCount(0x16) >= 2;
            const auto kinds = boot->received();
            return std::count(kinds.begin(), kinds.end(), qel::sim::BootLoaderMode::Block) >= 3;
        };
        while (!blocksSeen() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        // Taken before the flag is set, so the measured span covers the whole reaction; join()
        // orders this write before the read below.
        cancelledAt = std::chrono::steady_clock::now();
        gwycom::lib().cancelRequested = true;
    });
    // The 0 does not tell of the failure, which shows up in collect().
    EXPECT_EQ(gwycom::startFirmwareRequest(kind, path.c_str(), timing), 0);
    const auto returnedAt = std::chrono::steady_clock::now();
    closer.join();
    // The flag sits in library-wide state that outlives this case, so it is put back by hand.
    gwycom::lib().cancelRequested = false;

    EXPECT_EQ(collect(), 6);
    // The download notices at its next wait, long before it would have ended.
    EXPECT_LT(returnedAt - cancelledAt, 1500ms);
    // Waits past the pause of download-all, so that a late 0x21 would still be counted.
    std::this_thread::sleep_for(timing.downloadAllPause + 200ms);
    EXPECT_EQ(framedCount(0x21), 0u);
    if (module) {
        EXPECT_EQ(framedCount(0x18), 0u);
        EXPECT_FALSE(kiv->reset());
    } else {
        EXPECT_FALSE(boot->done());
        EXPECT_EQ(boot->received().back(), qel::sim::BootLoaderMode::Block);
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, FirmwareCancel,
                         ::testing::Values(CancelCase{"Gateway", FirmwareRequest::Gateway},
                                           CancelCase{"DownloadAll",
                                                      FirmwareRequest::GatewayAndConfiguration},
                                           CancelCase{"Module", FirmwareRequest::Module}),
                         [](const auto& info) { return std::string(info.param.name); });
