// Starting and stopping the gateway's sub-network log against the simulated gateway: the chosen
// mode and length on the wire, the gateway's refusals, and reading the log out (in pieces, never
// ending, cut off, empty).
#include "LinkTestSupport.h"

#include "platform/AutomationError.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/LogCommands.h"

#include <thread>

namespace kivfront {
namespace {

using qel::sim::Bytes;
using qel::sim::FaultRule;

using SubNetworkLog = LinkFixture;

// The number of 5-byte entries that a start request asks for: its bytes 1 and 2.
int entriesAskedBy(const qel::sim::ReceivedFrame& start) {
    // The request carries the mode in byte 0 and then the length in bytes, high byte first. 300
    // entries are 1500 bytes, sent as 5 and 220, and 1500 / 5 gives 300 again. Data of another
    // size gives -1, which matches no expected count.
    const Bytes d = start.data();
    return d.size() == 3 ? ((d[1] << 8) | d[2]) / 5 : -1;
}

TEST_F(SubNetworkLog, StartSendsTheChosenModeAndLength) {
    startLink();
    goOnline();
    struct Case {
        int32_t mode;
        int32_t logMode; // afterwards
        size_t starts;   // requests on the wire
    };
    // 99 is both the answer of a cancelled mode dialog and the state without a log, so the first
    // case expects no request. Modes 1 and 2 each send one.
    const Case cases[] = {{99, 99, 0}, {1, 1, 1}, {2, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The cases share one link, so everything a start changes is put back first.
        state().LogMode = 99;
        state().Connected = false;
        state().LogLength = 300;
        windows->modeAnswer = c.mode;
        gateway().sim.clearFrames();
        replyOf(*driver, 9001);
        EXPECT_EQ(state().LogMode, c.logMode);
        EXPECT_TRUE(state().Connected) << "also when the mode dialog was cancelled";
        const auto starts = gateway().framesOf(0x37);
        ASSERT_EQ(starts.size(), c.starts);
        if (c.starts != 0) {
            EXPECT_EQ(starts[0].data()[0], c.mode);
            EXPECT_EQ(entriesAskedBy(starts[0]), 300);
        }
    }
    // The length dialog appears when the gateway refuses a length; here it accepted each one.
    EXPECT_TRUE(windows->lengthOpenedTooBig.empty());
}

// Unlike a refused length, an error answer is not followed by another question: the action throws,
// and the chosen mode 2 is dropped for 99.
TEST_F(SubNetworkLog, AnErrorAnswerEndsTheLogModeWithText1220) {
    startLink();
    goOnline();
    windows->modeAnswer = 2;
    gateway().sim.addFault(FaultRule{.command = 0x37, .errorCode = 0x05});
    std::string key = "Node-1";
    try {
        driver->action(9001, key);
        ADD_FAILURE() << "no error";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrAbort);
        EXPECT_EQ(e.description(), T(1220));
    }
    EXPECT_EQ(state().LogMode, 99);
    EXPECT_TRUE(state().Connected);
}

TEST_F(SubNetworkLog, ARefusedLengthAsksForAnotherUntilItIsLeftAsItWas) {
    startLink();
    goOnline();
    windows->modeAnswer = 1;
    state().LogMode = 99;
    gateway().sim.lock()->logComplete = true; // the gateway refuses every length
    // Two answers for three refusals: once they are used up, the dialog leaves the length as it
    // is, which ends the asking.
    windows->lengthAnswers = {300, 100};
    replyOf(*driver, 9001);
    // Refused three times; the third dialog leaves the length at 100 and the start ends.
    EXPECT_EQ(windows->lengthOpenedTooBig, (std::vector<bool>{true, true, true}));
    const auto starts = gateway().framesOf(0x37);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(entriesAskedBy(starts[0]), 512);
    EXPECT_EQ(entriesAskedBy(starts[1]), 300);
    EXPECT_EQ(entriesAskedBy(starts[2]), 100);
    EXPECT_EQ(state().LogLength, 100);
    EXPECT_EQ(state().LogMode, 99) << "no log runs: the mode is what it was";
    EXPECT_TRUE(state().Connected);

    // An accepted length after one refusal starts the log.
    gateway().sim.clearFrames();
    // Forgets the three dialogs of the first part, so that only the one below is compared.
    windows->lengthOpenedTooBig.clear();
    windows->lengthAnswers = {200};
    gateway().sim.setHandler(0x37,
                             [](qel::sim::GatewaySimulator&, const qel::sim::ReceivedFrame& f) {
                                 const Bytes d = f.data();
                                 // The limit is 200 entries, or 1000 bytes. The first request for
                                 // 512 entries is 2560 bytes and gets the refusal code 2; the
                                 // second for 200 is exactly 1000 and gets 0.
                                 const bool tooLong = ((d[1] << 8) | d[2]) > 200 * 5;
                                 return std::vector<qel::sim::Reply>{
                                     {qel::sim::makeFrame(0x37, {uint8_t(tooLong ? 2 : 0)})}};
                             });
    // The first part left the length at 100, which this handler would accept at once, so no
    // refusal would occur.
    state().LogLength = 512;
    replyOf(*driver, 9001);
    EXPECT_EQ(windows->lengthOpenedTooBig, std::vector<bool>{true});
    EXPECT_EQ(gateway().framesOf(0x37).size(), 2u);
    EXPECT_EQ(state().LogMode, 1);
}

// Starting while offline first offers to go online. With No nothing is sent, and the running mode
// 1 stays although the mode dialog would have answered 2.
TEST_F(SubNetworkLog, OfflineWithTheOfferDeclinedNothingStarts) {
    startLink();
    Prompts prompts;
    prompts.on(1162, qel::mb::No);
    windows->modeAnswer = 2;
    state().LogMode = 1;
    replyOf(*driver, 9001);
    EXPECT_EQ(prompts.seen, std::vector<std::string>{T(1162)});
    EXPECT_EQ(state().LogMode, 1);
    EXPECT_TRUE(state().Connected);
    EXPECT_EQ(gateway().sim.frameCount(), 0u);
}

TEST_F(SubNetworkLog, StopReadsTheLogOutAndShowsIt) {
    startLink();
    goOnline();
    // 110 entries of 5 bytes. The pattern repeats after 251 bytes, so pieces of another size that
    // were lost, doubled or swapped would show in the comparison.
    Bytes log(550);
    for (size_t i = 0; i < log.size(); ++i) {
        log[i] = static_cast<uint8_t>(i % 251);
    }
    gateway().sim.lock()->logBuffer = log;
    state().LogMode = 2;
    state().LogEventPending = true;
    state().LogLength = 110;
    EXPECT_EQ(replyOf(*driver, 9002), "Rebuild");
    ASSERT_EQ(windows->monitors.size(), 1u);
    EXPECT_EQ(windows->monitors[0].data, log);
    EXPECT_EQ(windows->monitors[0].logLength, 110);
    EXPECT_EQ(state().LogMode, 99);
    EXPECT_FALSE(state().LogEventPending);
}

// The simulator's log buffer is left unfilled, so the read ends without data; a message takes the
// place of the monitor window.
TEST_F(SubNetworkLog, AnEmptyLogIsToldAndNotShown) {
    startLink();
    goOnline();
    Prompts prompts;
    prompts.on(1234, qel::mb::OK);
    EXPECT_EQ(replyOf(*driver, 9002), "Rebuild");
    EXPECT_EQ(prompts.seen, std::vector<std::string>{T(1234)});
    EXPECT_TRUE(windows->monitors.empty());
}

TEST_F(SubNetworkLog, ALogThatNeverEndsIsReadUpToTheBound) {
    startLink();
    goOnline();
    // Every read gets a full piece of 255 bytes, so the log gives no sign of ending and only the
    // limit can stop the loop.
    gateway().sim.setHandler(0x38, [](qel::sim::GatewaySimulator&, const qel::sim::ReceivedFrame&) {
        return std::vector<qel::sim::Reply>{{qel::sim::makeFrame(0x38, Bytes(255, 0x5A))}};
    });
    replyOf(*driver, 9002);
    ASSERT_EQ(windows->monitors.size(), 1u);
    const size_t size = windows->monitors[0].data.size();
    EXPECT_GE(size, kiv::kLogReadLimit);
    // The limit is tested between pieces, so the data may exceed it, but by less than one piece.
    EXPECT_LT(size, kiv::kLogReadLimit + 255);
    // The largest buffer is 512 entries of 5 bytes, 2560 in all; the limit must be at least four
    // times that, 10240 bytes.
    EXPECT_GE(kiv::kLogReadLimit, 4u * 512 * 5) << "well above the largest log buffer";
}

TEST_F(SubNetworkLog, ALineClosedDuringTheReadEndsItWithTheLostLinkMessageOnly) {
    startLink();
    goOnline();
    // 600 bytes do not fit into one piece of at most 255, so a second request is certain and meets
    // the closed line.
    gateway().sim.lock()->logBuffer = Bytes(600, 1);
    // The first piece comes, then the adapter is pulled out.
    gateway().sim.addFault(FaultRule{.command = 0x38, .remaining = 1});
    gateway().sim.addFault(FaultRule{.command = 0x38, .closeLine = true});
    Prompts prompts;
    EXPECT_EQ(replyOf(*driver, 9002), "Rebuild");
    EXPECT_EQ(prompts.seen, std::vector<std::string>{T(1161)});
    // The piece that did arrive is discarded and not shown as if it were the whole log.
    EXPECT_TRUE(windows->monitors.empty());
    EXPECT_EQ(resultOf(*driver, -42), "False");
}

// Opened by its own action, the dialog is not told that a length was too big. The new length is
// just stored for the next start.
TEST_F(SubNetworkLog, TheLengthDialogOnItsOwnSendsNothing) {
    startLink();
    goOnline();
    windows->lengthAnswers = {64};
    replyOf(*driver, -37);
    EXPECT_EQ(windows->lengthOpenedTooBig, std::vector<bool>{false});
    EXPECT_EQ(state().LogLength, 64);
    EXPECT_EQ(gateway().sim.frameCount(), 0u);
}

TEST_F(SubNetworkLog, WithoutTheWindowsTheErrorNamesThem) {
    startLink();
    // Without the windows object neither dialog can be shown; both actions must then throw before
    // anything goes to the gateway.
    object->SetWindows(nullptr);
    for (int32_t index : {9001, -37}) {
        SCOPED_TRACE(index);
        std::string key;
        try {
            driver->action(index, key);
            ADD_FAILURE() << "no error";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::kErrAbort);
            EXPECT_NE(e.description().find(index == 9001 ? "frmLogMode" : "frmChangeLogLength"),
                      std::string::npos)
                << e.description();
        }
    }
    EXPECT_EQ(gateway().sim.frameCount(), 0u);
}

} // namespace
} // namespace kivfront
