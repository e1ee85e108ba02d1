// The link wrappers through the real link library against the simulated gateway on a
// pseudo-terminal, with the shipped language texts. These tests wait on line timing.
#include "testing/GatewayLine.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

#include "platform/EventPump.h"
#include "platform/Prompts.h"
#include "plugin/controls/frmMessage.h"
#include "testing/TestFolders.h"

using namespace kiv;

namespace {

// Joins the test framework with the simulated line, so each test starts its own gateway in SetUp
// and finds sim, link and lang as members.
class LinkOnTheLine : public ::testing::Test, public qel::test::GatewayLine {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(start(why)) << why;
    }
    // Hides the base method of the same name, so the call inside must be qualified or it would not
    // reach the base. It returns void because ASSERT macros leave the function with a plain
    // return.
    void goOnline() {
        std::string why;
        ASSERT_TRUE(GatewayLine::goOnline(why)) << why;
    }
};

// The two checks cover opposite errors: failures holds what went against the script, and pending
// counts expected prompts that never appeared. The front element is read only when there is one.
void expectDone(const qel::ScriptedAnswerer& a) {
    EXPECT_TRUE(a.failures().empty()) << (a.failures().empty() ? "" : a.failures().front());
    EXPECT_EQ(a.pending(), 0u);
}

} // namespace

TEST_F(LinkOnTheLine, OnlineReadStatusInformationPollAndOffline) {
    bool listed = false;
    // Port positions count from 1 up to and including PortCount.
    for (int16_t i = 1; i <= link->PortCount(); ++i) {
        listed = listed || link->PortName(i) == sim.devicePath();
    }
    EXPECT_TRUE(listed) << "the simulator's port is not in the port list";

    qel::ScriptedAnswerer answers; // nothing is asked on the good path
    goOnline();

    const StatusRecord status = link->ReadStatus();
    EXPECT_EQ(link->LastWaitResult(), 0);
    EXPECT_EQ(status.FieldbusType, 5);
    EXPECT_EQ(status.PhysicalInterface, 2);
    EXPECT_EQ(status.ProtocolType, 3);
    EXPECT_EQ(status.SoftwareVersionHigh, 2);
    EXPECT_EQ(status.SoftwareVersionLow, 0x10);

    sim.lock()->information[8] = 0x80; // serial number above 32 bits
    const InformationRecord info = link->ReadInformation();
    EXPECT_EQ(link->LastWaitResult(), 0);
    // The serial number has six bytes, high byte first. Setting byte 8, the first of them, to 0x80
    // adds 0x80 * 2^40 = 0x800000000000 to the 266 already there, which a 32-bit field could not
    // hold.
    EXPECT_EQ(info.SerialNumber, 0x800000000000 + 266.0);
    EXPECT_EQ(info.GatewaySoftwareVersionHigh, 2);
    EXPECT_EQ(info.GatewaySoftwareVersionLow, 0x10);
    EXPECT_EQ(info.VendorIdentifier, 0x1234);
    EXPECT_EQ(info.FieldbusSoftwareVersionHigh, 20); // packed decimal turned into numbers
    EXPECT_EQ(info.FieldbusSoftwareVersionLow, 7);
    EXPECT_EQ(info.BootLoaderVersionHigh, 12);
    EXPECT_EQ(info.BootLoaderVersionLow, 31);

    // While the link holds the port, a refresh keeps it and a probe finds it in use.
    EXPECT_FALSE(gwycfgDecl::PortExists(sim.devicePath()));
    link->RefreshPorts(false);
    EXPECT_EQ(link->PortName(1), sim.devicePath());

    // A request only starts the exchange and returns 0 when it could; the wait that follows
    // delivers the outcome.
    EXPECT_EQ(link->PollRequest(), 0);
    EXPECT_EQ(link->WaitResponseEvents(), 0);
    EXPECT_EQ(sim.frameCount(0x00), 1u);

    link->SetOffline(true);
    EXPECT_TRUE(link->IsOffline());
    EXPECT_TRUE(gwycfgDecl::PortExists(sim.devicePath())); // released
    expectDone(answers);
}

TEST_F(LinkOnTheLine, SilentGatewayReportsTheLostLinkOnceAndGoesOffline) {
    goOnline();
    qel::sim::FaultRule silent;
    silent.silent = true;
    // The fault is added once the link is up, so that it is the poll that goes unanswered.
    sim.addFault(silent);
    qel::ScriptedAnswerer answers;
    // Only one message is scripted although three calls below meet the lost link. A second report
    // would show up as a failure in expectDone.
    answers.expectMessage("connection to the gateway was lost");
    EXPECT_EQ(link->PollRequest(), 0);
    // The request itself started normally; the loss appears only when its answer is collected, as
    // status 2.
    EXPECT_EQ(link->WaitResponseEvents(), 2);
    EXPECT_TRUE(link->IsOffline());
    // A further failure is returned without a second report.
    EXPECT_EQ(link->ReadStatusBytes(), std::vector<uint8_t>{0});
    EXPECT_EQ(link->WaitResponse(), 2);
    expectDone(answers);
    ASSERT_FALSE(answers.seen().empty());
    EXPECT_EQ(answers.seen()[0].title, lang.GetString(1079));
}

TEST_F(LinkOnTheLine, OfflineAskingWrappersAskAndSendNothing) {
    const size_t before = sim.frameCount();
    qel::ScriptedAnswerer answers;
    // One refusal for each of the three asking calls below. The status and poll requests after
    // them have no scripted answer, so a question from either would fail the test.
    answers.expectMessage(lang.GetString(1162), qel::mb::No)
        .expectMessage(lang.GetString(1162), qel::mb::No)
        .expectMessage(lang.GetString(1162), qel::mb::No);
    EXPECT_EQ(link->CtlResetRequest(), 2);
    EXPECT_EQ(link->UploadCfgRequest(), 2);
    // 257 is 1 + 256, the values for a locked download and a locked upload together, so a refused
    // question reads as both locked.
    EXPECT_EQ(link->PasswordCfg("", "pw"), 257);
    EXPECT_EQ(link->MonReadStatusRequest(), 2); // silent: no question
    EXPECT_EQ(link->PollRequest(), 0);
    expectDone(answers);
    // The count is compared with the one taken at the start, which shows that none of the five
    // calls put a frame on the line.
    EXPECT_EQ(sim.frameCount(), before);
}

TEST_F(LinkOnTheLine, PortMissingOrHeldElsewhereStaysOfflineWithAMessage) {
    // Another holder of the simulator's port, locked as the link library locks it.
    const int holder = ::open(sim.devicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    // LOCK_NB makes the test fail at once if the lock is already taken, where a plain LOCK_EX
    // would wait.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // A missing port and a held one must give the same message, with the port's name in front.
    // Each pass has its own answerer, so a message from one port cannot satisfy the other.
    for (const std::string& port : {std::string("/dev/nonexistent-port"), sim.devicePath()}) {
        link->setCurrentPort(port);
        qel::ScriptedAnswerer answers;
        answers.expectMessage(port + " " + lang.GetString(1183));
        link->SetOffline(false);
        EXPECT_TRUE(link->IsOffline()) << port;
        expectDone(answers);
    }
    ::close(holder);
}

TEST_F(LinkOnTheLine, PortThatVanishesWhileOnlineIsALostLink) {
    goOnline();
    sim.closeLine();
    qel::ScriptedAnswerer answers;
    answers.expectMessage(lang.GetString(1161));
    EXPECT_EQ(link->PollRequest(), 0);
    const int16_t status = link->WaitResponseEvents();
    // Which of the three lost-link codes arrives is left open; each of them must lead to the same
    // single message and to the offline state.
    EXPECT_TRUE(status == 2 || status == 3 || status == 4) << status;
    EXPECT_TRUE(link->IsOffline());
    expectDone(answers);
}

TEST_F(LinkOnTheLine, AnObjectThatEndsOnlineLeavesNoRequestToTheNext) {
    goOnline();
    // The second object is created and bound while the first still exists, so the first one ends
    // with its successor already in place.
    auto next = std::make_unique<kiv::gwycfgDecl>([this](int32_t n) { return lang.GetString(n); });
    next->bindLibrary(qel::test::binDir() / "libgwycom.so");
    EXPECT_EQ(link->PollRequest(), 0) << "a request still running when the object ends";
    link.reset();
    // The line closes after the first object is gone. A request left running would now end as a
    // lost link, and the next object would collect it.
    sim.closeLine();

    qel::ScriptedAnswerer answers; // the next object is told of no lost link that is not its own
    uint8_t length = 0;
    const uint8_t* data = nullptr;
    int16_t status = 1;
    // Status 1 means still busy, so status starts at 1 and the loop collects until something else
    // comes back. GetResponse is the form that reports codes 2, 3 and 4, so a leftover loss would
    // also bring up a message.
    qel::waitUntil([&] { return (status = next->GetResponse(length, data)) != 1; },
                   qel::WaitEvents::Hold);
    EXPECT_FALSE(status == 2 || status == 3 || status == 4) << status;
    next->SetOffline(true);
    expectDone(answers);
}
