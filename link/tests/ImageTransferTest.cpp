// Configuration upload and download against the simulated gateway.
#include "LinkTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace linktest;
using qel::sim::FaultRule;
using qel::sim::makeFrame;
namespace fs = std::filesystem;

// Gives each test its own folder, named by process id and test name so that tests running at the
// same time do not share files.
class ImageTransfer : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        dir = fs::path(::testing::TempDir()) /
              ("gwycom-xfer-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // Closes the library before the folder goes, the reverse of SetUp.
    void TearDown() override {
        LinkFixture::TearDown();
        fs::remove_all(dir);
    }
    // Loads an image with byte i = (7 i + 3) mod 256 into the library.
    Bytes loadPattern() {
        // The image is 64 packets of 255 bytes and one of 48: 16320 + 48 = 16368. The pattern
        // repeats after 256 bytes, not 255, so the packets start with different values (3, 252,
        // 245 and so on) and one stored in the wrong place shows up.
        Bytes image(16368);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(7 * i + 3);
        const fs::path p = dir / "pattern.cfg";
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(GWYCOM_OpenCfgFile(p.c_str()), 1);
        return image;
    }
    // Keeps upload (0x20) and download (0x21) frames in the order received, leaving out other
    // traffic. Resent copies are kept too, which the tests below count on.
    std::vector<qel::sim::ReceivedFrame> packets() const {
        std::vector<qel::sim::ReceivedFrame> out;
        for (auto& f : sim.frames())
            if (f.command() == 0x21 || f.command() == 0x20)
                out.push_back(f);
        return out;
    }
    fs::path dir;
};

TEST_F(ImageTransfer, UploadGivesTheGatewayImageAndSavesIt) {
    const Bytes expected = sim.lock()->image;
    const auto t0 = Clock::now();
    ASSERT_EQ(GWYCOM_UploadCfgRequest(), 0);
    EXPECT_EQ(collect().status, 0);
    EXPECT_LT(secondsBetween(t0, Clock::now()), 10.0);
    const auto requests = packets();
    // Each request carries its packet number, 0 to 64, as its single data byte, and a clean upload
    // asks for each packet once.
    ASSERT_EQ(requests.size(), 65u);
    for (size_t k = 0; k < requests.size(); ++k)
        ASSERT_EQ(requests[k].bytes, makeFrame(0x20, {static_cast<uint8_t>(k)}));
    const fs::path out = dir / "up.cfg";
    ASSERT_EQ(GWYCOM_SaveCfgFile(out.c_str()), 1);
    std::ifstream in(out, std::ios::binary);
    const Bytes saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(saved, expected);
    // Words are stored high byte first; the cast makes values from 0x8000 up negative, as the
    // export returns them.
    EXPECT_EQ(GWYCOM_iGetConfigValue(300), int16_t(expected[300] << 8 | expected[301]));
}

TEST_F(ImageTransfer, DownloadGivesTheGatewayTheImageIn65AcknowledgedPackets) {
    const Bytes image = loadPattern();
    ASSERT_EQ(GWYCOM_DownloadCfgRequest(), 0);
    EXPECT_EQ(collect().status, 0);
    EXPECT_EQ(sim.lock()->image, image);
    const auto sent = packets();
    ASSERT_EQ(sent.size(), 65u);
    for (size_t k = 0; k < sent.size(); ++k) {
        // Packet 64 starts at 255 * 64 = 16320, and the 48 bytes left end exactly at 16368. A full
        // 255 there would read past the image.
        const size_t size = k == 64 ? 48 : 255;
        ASSERT_EQ(sent[k].bytes, makeFrame(0x21, Bytes(image.begin() + long(255 * k),
                                                       image.begin() + long(255 * k + size))))
            << k;
    }
    EXPECT_NE(logText().find("CONFIG: Download completed!\n"), std::string::npos);
}

TEST_F(ImageTransfer, DownloadStopsAtAWrongOrRefusedAcknowledgement) {
    loadPattern();
    struct Case {
        FaultRule rule;
        int16_t status;
        const char* logLine;
    };
    // Each rule hits packet 4 once and is then used up, so the loop need not clear faults between
    // cases. An acknowledgement with the wrong number or wrong command ends with 3, an error
    // answer with 5.
    const std::vector<Case> cases = {
        {{.command = 0x21, .packet = 4, .remaining = 1, .wrongAck = 3},
         3,
         "CONFIG: ACK on wrong packet (3)\n"},
        // An error answer ends the download: the gateway did not take the packet.
        {{.command = 0x21, .packet = 4, .remaining = 1, .errorCode = 0x84}, 5, nullptr},
        {{.command = 0x21, .packet = 4, .remaining = 1, .rawAnswer = makeFrame(0x51, {0x00})},
         5,
         "CONFIG: Error Packet\n"},
        {{.command = 0x21, .packet = 4, .remaining = 1, .rawAnswer = makeFrame(0x22, {0x04})},
         3,
         nullptr},
    };
    for (const auto& c : cases) {
        // Without this the frames of the earlier cases would be counted in the check for 5
        // packets, 0 to 4.
        sim.clearFrames();
        sim.addFault(c.rule);
        sim.lock()->downloadPacket = 0; // the gateway starts counting packets afresh
        ASSERT_EQ(GWYCOM_DownloadCfgRequest(), 0);
        EXPECT_EQ(collect().status, c.status);
        EXPECT_EQ(packets().size(), 5u); // nothing after packet 4
        if (c.logLine) {
            EXPECT_NE(logText().find(c.logLine), std::string::npos) << c.logLine;
        }
    }
}

TEST_F(ImageTransfer, SilenceEndsTheDownloadAfterFiveCopies) {
    loadPattern();
    // With no remaining count the rule stays in force, so each copy of packet 2 goes unanswered.
    sim.addFault({.command = 0x21, .packet = 2, .silent = true});
    ASSERT_EQ(GWYCOM_DownloadCfgRequest(), 0);
    EXPECT_EQ(collect().status, 2);
    // Leaves time for a surplus copy to arrive, so that the count below would catch it: packets 0
    // and 1 once, packet 2 five times.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(packets().size(), 2u + 5u);
}

TEST_F(ImageTransfer, DroppedCopyIsResentButALostAcknowledgementFails) {
    const Bytes image = loadPattern();
    // Here the gateway does not take the first copy at all, so the resent one is still packet 10
    // to it. The total is 65 packets and one copy, 66.
    sim.addFault({.command = 0x21, .packet = 10, .remaining = 1, .silent = true});
    ASSERT_EQ(GWYCOM_DownloadCfgRequest(), 0);
    EXPECT_EQ(collect().status, 0);
    EXPECT_EQ(packets().size(), 66u);
    EXPECT_EQ(sim.lock()->image, image);

    // The gateway stored packet 10 but its acknowledgement was lost: it takes the resent copy
    // for packet 11 and says so, which the download must not accept.
    sim.addFault({.command = 0x21, .packet = 10, .remaining = 1, .dropAnswer = true});
    ASSERT_EQ(GWYCOM_DownloadCfgRequest(), 0);
    EXPECT_EQ(collect().status, 3);
    EXPECT_NE(logText().find("CONFIG: ACK on wrong packet (11)\n"), std::string::npos);
}

TEST_F(ImageTransfer, UploadRefusesPacketsOfTheWrongSizeOrCode) {
    struct Case {
        FaultRule rule;
        const char* logLine;
    };
    // The length expected depends on the packet number: 255 bytes is right for packets 0 to 63 but
    // wrong for packet 64, which must have 48.
    const std::vector<Case> cases = {
        {{.command = 0x20, .packet = 5, .rawAnswer = makeFrame(0x20, Bytes(200, 0x77))},
         "CONFIG: Wrong packet length: 200\n"},
        {{.command = 0x20, .packet = 64, .rawAnswer = makeFrame(0x20, Bytes(255, 0x77))},
         "CONFIG: Wrong packet length: 255\n"},
        {{.command = 0x20, .packet = 3, .rawAnswer = makeFrame(0xA0, {0x02})},
         "CONFIG: Wrong response: 0xa0\n"},
    };
    for (const auto& c : cases) {
        // These rules have no remaining count and would otherwise still act in the next case: the
        // fault on packet 5 would end the upload before packet 64 was reached.
        sim.clearFaults();
        sim.addFault(c.rule);
        ASSERT_EQ(GWYCOM_UploadCfgRequest(), 0);
        EXPECT_EQ(collect().status, 3);
        EXPECT_NE(logText().find(c.logLine), std::string::npos) << c.logLine;
        // An upload that breaks off leaves no valid image, even though earlier packets had
        // arrived.
        EXPECT_FALSE(gwycom::lib().link->configValid);
    }
}

} // namespace
