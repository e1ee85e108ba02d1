// The plug-in's side of the host's poll cycle against the simulated gateway: the words each
// gateway status gives, the sub-network log noticed on the way (read out and handed to the log
// monitor), and a failed collection.
#include "LinkTestSupport.h"

#include "platform/AutomationError.h"
#include "plugin/document/PluginState.h"

#include <thread>

namespace kivfront {
namespace {

using qel::mb::No;
using qel::mb::Yes;
using qel::sim::FaultRule;

using PollCycle = LinkFixture;

// Bytes 0, 1, 2, ... so that order and completeness show.
qel::sim::Bytes counting(size_t n) {
    qel::sim::Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>(i * 7 + i / 255);
    }
    return b;
}

void setStatusByte(Gateway& g, uint8_t status) {
    g.sim.lock()->statusByte = status;
}

TEST_F(PollCycle, OfflineTheAnswerIsTimeOutAndNothingIsSent) {
    startLink();
    EXPECT_EQ(resultOf(*driver, -42), "False");
    EXPECT_EQ(pollGateway(*driver), "TimeOut");
    EXPECT_EQ(gateway().sim.frameCount(), 0u);
    EXPECT_FALSE(state().PollPending);
}

TEST_F(PollCycle, OneAnswerIsReportedUntilTheNextPoll) {
    startLink();
    goOnline();
    Prompts prompts;
    EXPECT_EQ(pollGateway(*driver), "Success");
    EXPECT_TRUE(state().Connected);
    // The result timer may come again before the next poll: the same answer, nothing sent.
    EXPECT_EQ(replyOf(*driver, -19), "Success");
    EXPECT_EQ(gateway().sim.frameCount(0x00), 1u);

    // A late answer: the host is told to wait, then gets it.
    gateway().sim.addFault(FaultRule{.command = 0x00, .delay = std::chrono::milliseconds(300)});
    replyOf(*driver, -18);
    EXPECT_EQ(replyOf(*driver, -19), "Busy");
    EXPECT_TRUE(state().PollPending);
    EXPECT_EQ(pollGateway(*driver).substr(0, 7), "Success");
    EXPECT_TRUE(prompts.seen.empty());
}

TEST_F(PollCycle, AnActiveLogIsTakenOverOrStoppedAsTheUserSays) {
    startLink();
    goOnline();
    struct Case {
        bool connected;
        int answer; // to the question whether to keep the log running (0: no question)
        std::string reply;
        int32_t logMode;
        bool logEventPending;
        size_t stopRequests;
    };
    const Case cases[] = {
        {true, 0, "Success", 99, true, 0},
        {false, Yes, "SuccessRebuild", 2, true, 0},
        {false, No, "SuccessRebuild", 99, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        state().Connected = c.connected;
        state().LogEventPending = false;
        state().LogMode = 99;
        gateway().sim.clearFrames();
        setStatusByte(gateway(), 0x40);
        Prompts prompts;
        if (c.answer != 0) {
            prompts.on(1242, c.answer);
        }
        EXPECT_EQ(pollGateway(*driver), c.reply);
        EXPECT_EQ(prompts.seen.size(), c.answer != 0 ? 1u : 0u);
        EXPECT_EQ(state().LogMode, c.logMode);
        EXPECT_EQ(state().LogEventPending, c.logEventPending);
        EXPECT_TRUE(state().Connected);
        EXPECT_EQ(state().LastPollStatus, 0);
        EXPECT_TRUE(gateway().sim.waitForFrames(1 + c.stopRequests, std::chrono::seconds(2)));
        EXPECT_EQ(gateway().sim.frameCount(0x38), c.stopRequests);
        // The stop request's answer is left uncollected: let it come before the next poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The log ended while it was taken over: the next plain answer ends the log mode.
    state().LogEventPending = true;
    state().LogMode = 2;
    setStatusByte(gateway(), 0x00);
    EXPECT_EQ(pollGateway(*driver), "SuccessRebuild");
    EXPECT_EQ(state().LogMode, 99);
    EXPECT_FALSE(state().LogEventPending);
    EXPECT_EQ(pollGateway(*driver), "Success");
}

TEST_F(PollCycle, ACompleteLogIsReadInPiecesAndShownWhole) {
    startLink();
    goOnline();
    const qel::sim::Bytes log = counting(550);
    gateway().sim.lock()->logBuffer = log;
    setStatusByte(gateway(), 0x80);
    state().LogMode = 2;
    state().LogEventPending = true;
    state().VendorName = "Vendor";
    EXPECT_EQ(pollGateway(*driver), "SuccessRebuild");
    ASSERT_EQ(windows->monitors.size(), 1u);
    EXPECT_EQ(windows->monitors[0].data, log);
    EXPECT_EQ(windows->monitors[0].logLength, 512);
    EXPECT_EQ(windows->monitors[0].vendor, "Vendor");
    // 255 + 255 + 40 bytes, then the empty answer.
    EXPECT_EQ(gateway().sim.frameCount(0x38), 4u);
    EXPECT_EQ(state().LogMode, 99);
    EXPECT_FALSE(state().LogEventPending);
    EXPECT_EQ(state().LastPollStatus, 0);
}

TEST_F(PollCycle, FailedAnswersLeaveTheHostsWordsOrReportTimeOut) {
    startLink();
    goOnline();
    // An error answer: the words stay as the host sent them, also when reported again.
    gateway().sim.addFault(FaultRule{.command = 0x00, .remaining = 1, .errorCode = 0x03});
    EXPECT_EQ(pollGateway(*driver, "Node-1"), "Node-1");
    EXPECT_EQ(state().LastPollStatus, 5);
    EXPECT_EQ(replyOf(*driver, -19, "Node-2"), "Node-2");

    // No answer: "TimeOut", the lost link reported once, and the link offline.
    Prompts prompts;
    gateway().sim.addFault(FaultRule{.command = 0x00, .silent = true});
    EXPECT_EQ(pollGateway(*driver), "TimeOut");
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0], T(1161));
    EXPECT_EQ(resultOf(*driver, -42), "False");
    EXPECT_FALSE(state().PollPending);
}

TEST_F(PollCycle, ACollectionThatFailsOutrightEndsThePollAndRaises) {
    // The link library was never started (-11 not sent): collecting fails with status 6.
    replyOf(*driver, -18);
    ASSERT_TRUE(state().PollPending);
    std::string key = "Node-1";
    try {
        driver->action(-19, key);
        ADD_FAILURE() << "no error";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrAbort);
        EXPECT_EQ(e.source(), "Action");
        EXPECT_EQ(e.description(), "GWYCOM Other Error");
    }
    EXPECT_EQ(key, "Node-1");
    EXPECT_FALSE(state().PollPending);
    EXPECT_FALSE(state().Connected);
    // Reported again without a poll: the same words, no error this time.
    EXPECT_EQ(replyOf(*driver, -19, "Node-2"), "Node-2");
}

TEST_F(PollCycle, HeldOffWhileTheNodeMonitorIsOpen) {
    startLink();
    goOnline();
    state().PollInhibit = true;
    replyOf(*driver, -18);
    EXPECT_FALSE(state().PollPending);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(gateway().sim.frameCount(), 0u);
}

} // namespace
} // namespace kivfront
