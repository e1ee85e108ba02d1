// The request model where no line timing is involved.
#include "LinkTestSupport.h"
#include "SerialPort.h"
#include "testing/HeldLockWatch.h"
#include "testing/PseudoTerminal.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using namespace linktest;

TEST(RequestModel, NothingRunsBeforeInit) {
    uint8_t length = 77;
    const uint8_t* data = nullptr;
    EXPECT_EQ(GWYCOM_CommandResponse(&length, &data), 6);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(GWYCOM_PollRequest(), 6);
    EXPECT_EQ(GWYCOM_MonReadStatusRequest(), 6);
    EXPECT_EQ(GWYCOM_UploadCfgRequest(), 6);
}

TEST(RequestModel, WithoutPortRequestsAnswerFourAndSoDoesTheCollection) {
    GWYCOM_Init(nullptr, 0);
    EXPECT_EQ(GWYCOM_MonReadStatusRequest(), 4);
    uint8_t length = 77;
    EXPECT_EQ(GWYCOM_CommandResponse(&length, nullptr), 4);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(GWYCOM_CommandResponse(&length, nullptr), 4);
    EXPECT_EQ(GWYCOM_PollRequest(), 4);
    EXPECT_EQ(GWYCOM_DownloadCfgRequest(), 4);
    EXPECT_EQ(GWYCOM_MonTelegramSendRequest(2, reinterpret_cast<const uint8_t*>("ab")), 4);
    // A missing required argument is refused before the port is looked at.
    EXPECT_EQ(GWYCOM_PasswordCfgRequest("", nullptr), 6);
    EXPECT_EQ(GWYCOM_MonWriteFbDataRequest(0, 252, reinterpret_cast<const uint8_t*>("")), 6);
    EXPECT_EQ(GWYCOM_MonReadFbDataRequest(0, 256), 6);
    EXPECT_EQ(GWYCOM_MonTelegramSendRequest(256, reinterpret_cast<const uint8_t*>("")), 6);
    EXPECT_EQ(GWYCOM_MonTelegramResponseRequest(), 0);
    GWYCOM_Close();
    EXPECT_EQ(GWYCOM_PollRequest(), 6);
}

TEST(SerialPortOpen, RefusesWhatIsNoFreeTerminal) {
    GWYCOM_Init(nullptr, 0);
    EXPECT_EQ(GWYCOM_OpenComPort("/nonexistent/ttyS99"), 0);
    EXPECT_EQ(GWYCOM_OpenComPort("/dev/null"), 0); // a device, but no terminal
    const auto file = std::filesystem::temp_directory_path() / "gwycom-not-a-port";
    std::ofstream(file) << "x";
    EXPECT_EQ(GWYCOM_OpenComPort(file.c_str()), 0);
    std::filesystem::remove(file);
    EXPECT_EQ(GWYCOM_OpenComPort(nullptr), 0);
    EXPECT_FALSE(GWYCOM_CloseComPort());
    EXPECT_EQ(GWYCOM_MonReadStatusRequest(), 4);
    GWYCOM_Close();
}

TEST(SerialPortOpen, PortIsHeldExclusivelyUntilClosed) {
    qel::sim::GatewaySimulator sim;
    ASSERT_TRUE(sim.start());
    GWYCOM_Init(nullptr, 0);
    ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);
    // A second opener (another instance of the library) is kept out.
    EXPECT_EQ(gwycom::SerialPort::open(sim.devicePath()), nullptr);
    EXPECT_TRUE(GWYCOM_CloseComPort());
    EXPECT_FALSE(GWYCOM_CloseComPort());
    EXPECT_NE(gwycom::SerialPort::open(sim.devicePath()), nullptr);

    // A second GWYCOM_Init closes the port the first one left open.
    ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);
    GWYCOM_Init(nullptr, 0);
    EXPECT_NE(gwycom::SerialPort::open(sim.devicePath()), nullptr);
    EXPECT_EQ(GWYCOM_MonReadStatusRequest(), 4);
    // A failed open closes the previous port too.
    ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);
    EXPECT_EQ(GWYCOM_OpenComPort("/nonexistent"), 0);
    EXPECT_FALSE(GWYCOM_CloseComPort());
    GWYCOM_Close();
}

// A program that only checks whether the port is free holds its lock for an instant, where a
// connect failed naming another program that uses the port. That program lets go only once the
// open has found the lock held, so no scheduling of the threads changes what is tried: the open
// waits for a lock let go while it still tries again, and is kept out by one held all the while,
// after the tenth of a second it tries it for.
TEST(SerialPortOpen, ALockLetGoWhileTheOpenTriesAgainKeepsNoOneOut) {
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go once the open found it held" : "held throughout");
        qel::test::PseudoTerminal port;
        ASSERT_TRUE(port.hold());
        qel::test::HeldLockWatch watch([&] {
            if (letGo)
                port.letGo();
        });
        std::string why;
        EXPECT_EQ(gwycom::SerialPort::open(port.path(), &why) != nullptr, letGo) << why;
        const auto& tries = watch.heldTries();
        ASSERT_FALSE(tries.empty()) << "the open never met the lock held";
        if (!letGo) {
            EXPECT_GE(tries.back() - tries.front(), std::chrono::milliseconds(100));
        }
    }
}

} // namespace
