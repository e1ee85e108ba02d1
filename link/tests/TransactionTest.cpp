// The framed transaction and the request model against the simulated gateway, on real tick timing.
#include "LinkTestSupport.h"
#include "SerialPort.h"

namespace {

using namespace linktest;
using qel::sim::FaultRule;
using qel::sim::makeFrame;
using qel::sim::Reply;

using Transaction = LinkFixture;
using RequestModelOnLine = LinkFixture;

// Returns one gap fewer than there are frames. Starting at 1 keeps the i - 1 index valid and gives
// an empty result for no frame or a single one, so a caller asserts the frame count before it
// indexes the result.
std::vector<double> gaps(const std::vector<qel::sim::ReceivedFrame>& frames) {
    std::vector<double> out;
    for (size_t i = 1; i < frames.size(); ++i)
        out.push_back(secondsBetween(frames[i - 1].at, frames[i].at));
    return out;
}

// Resent copies follow each other about a second apart.
void expectResentEverySecond(const std::vector<qel::sim::ReceivedFrame>& frames) {
    // With fewer than two frames this loop checks nothing and passes, which is why the callers
    // assert the number of copies first.
    for (double g : gaps(frames)) {
        EXPECT_GT(g, 0.7);
        EXPECT_LT(g, 1.35);
    }
}

// Each case swaps in a new handler for command 0x00, so the polls run in the order of the table
// and the simulator's frame list grows by one per case.
TEST_F(Transaction, PollAnswerIsJudgedByItsStatusByte) {
    struct Case {
        Bytes answer; // the whole answer frame
        int16_t status;
        // Empty for the answers that end with 7, 8 or 3; the error answer still hands over its
        // error byte.
        Bytes data;
    };
    const std::vector<Case> cases = {
        {makeFrame(0x00, {0x00}), 0, {0x00}},
        {makeFrame(0x00, {0x20}), 0, {0x20}},
        {makeFrame(0x00, {0xC0}), 7, {}},
        {makeFrame(0x00, {0x40}), 8, {}},
        {makeFrame(0x00, {0x00, 0x00}), 3, {}},
        // An error answer is no status byte: reported as the gateway's error, not as bit 7.
        {makeFrame(0x80, {0x84}), 5, {0x84}},
    };
    for (const auto& c : cases) {
        // The handler keeps its own copy of the answer frame, so it does not depend on the loop
        // variable when the simulator calls it.
        sim.setHandler(0x00, [a = c.answer](auto&, auto&) { return std::vector<Reply>{{a}}; });
        ASSERT_EQ(GWYCOM_PollRequest(), 0);
        const Collected r = collect();
        // Index 3 is the first data byte, after the start byte, the command and the length, so a
        // failure names the status byte of its case.
        EXPECT_EQ(r.status, c.status) << int(c.answer[3]);
        EXPECT_EQ(r.data, c.data) << int(c.answer[3]);
    }
    const auto frames = sim.frames();
    // One frame per case means that no answer led to a resent copy, not even the one with a data
    // byte too many.
    ASSERT_EQ(frames.size(), cases.size());
    // Start byte, command 0x00, length 0 and two CRC bytes: a poll carries no data.
    EXPECT_EQ(frames[0].bytes, (Bytes{0x02, 0x00, 0x00, 0x01, 0xB0}));
}

TEST_F(Transaction, SilentGatewayGetsExactlyThreePollsOneSecondApart) {
    // No remaining count is given, so the fault has to hold for all three copies; an answer to a
    // later one would end the poll with success.
    sim.addFault({.command = 0x00, .silent = true});
    const auto t0 = Clock::now();
    ASSERT_EQ(GWYCOM_PollRequest(), 0);
    const Collected r = collect();
    const double took = secondsBetween(t0, Clock::now());
    EXPECT_EQ(r.status, 2);
    // Copies go out at about 0, 1 and 2 s and the last one is waited for until 3 s. The bounds
    // leave room for tick alignment and thread scheduling.
    EXPECT_GT(took, 2.8);
    EXPECT_LT(took, 3.9);
    // No copy goes out at the moment the request gives up.
    std::this_thread::sleep_for(400ms);
    const auto frames = sim.frames();
    ASSERT_EQ(frames.size(), 3u);
    expectResentEverySecond(frames);
}

TEST_F(Transaction, SilentGatewayGetsFiveCopiesForFiveTransmissions) {
    sim.addFault({.command = 0x30, .silent = true});
    const auto t0 = Clock::now();
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    EXPECT_EQ(collect().status, 2);
    const double took = secondsBetween(t0, Clock::now());
    // Five copies at about 0 to 4 s, then one more second of waiting, make about 5 s.
    EXPECT_GT(took, 4.8);
    EXPECT_LT(took, 5.9);
    std::this_thread::sleep_for(400ms);
    const auto frames = sim.frames();
    ASSERT_EQ(frames.size(), 5u);
    for (const auto& f : frames)
        EXPECT_EQ(f.bytes, (Bytes{0x02, 0x30, 0x00, 0x15, 0xB0}));
    expectResentEverySecond(frames);
}

TEST_F(Transaction, BadCrcIsIgnoredAndTheResentFrameSucceeds) {
    // The fault is used up by the first answer, so the second copy gets a good one.
    sim.addFault({.command = 0x30, .remaining = 1, .corruptCrc = true});
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    const Collected r = collect();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.data.size(), 16u);
    const auto frames = sim.frames();
    ASSERT_EQ(frames.size(), 2u);
    // Indexing the first gap relies on the assertion above that there are two frames.
    EXPECT_GT(gaps(frames)[0], 0.75); // resent a second after the bad answer
}

TEST_F(Transaction, WrongFirstByteEndsTheRequestWithThree) {
    // Apart from 0x55 in place of 0x02 these are the bytes of the status read frame itself, so the
    // first byte is what sets it apart.
    sim.addFault({.command = 0x30, .rawAnswer = Bytes{0x55, 0x30, 0x00, 0x15, 0xB0}});
    const auto t0 = Clock::now();
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    EXPECT_EQ(collect().status, 3);
    const double took = secondsBetween(t0, Clock::now());
    // The 3 is not reported at once but after about the one second a copy is waited for, and the
    // frame count below shows that no second copy follows.
    EXPECT_GT(took, 0.9);
    EXPECT_LT(took, 1.9);
    EXPECT_NE(logText().find("MAIN: Not an STX\n"), std::string::npos);
    EXPECT_EQ(sim.frameCount(), 1u);
}

TEST_F(Transaction, OverLongAnswerAndGarbageEndWithThree) {
    // A byte after an answer whose CRC failed makes it longer than announced.
    sim.addFault({.command = 0x30, .remaining = 1, .corruptCrc = true, .extraBytes = {0x00}});
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    EXPECT_EQ(collect().status, 3);
    Bytes garbage(600);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 37 + 2);
    garbage[0] = 0x02;
    garbage[2] = 0xFF; // announces a full answer, then never ends it properly
    // A length byte of 0xFF announces 255 data bytes, 260 with the three header bytes and the CRC,
    // so 600 bytes run well past the end of the frame.
    sim.addFault({.command = 0x01, .rawAnswer = garbage});
    ASSERT_EQ(GWYCOM_CtlResetRequest(), 0);
    EXPECT_EQ(collect().status, 3);
}

TEST_F(Transaction, AnswerInPiecesIsAssembled) {
    // A gap of 150 ms stays well inside the one-second wait, so the parts are joined and one copy
    // is enough.
    sim.addFault({.command = 0x30, .splitAt = 4, .splitGap = 150ms});
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    const Collected r = collect();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.data, sim.lock()->statusRecord);
    EXPECT_EQ(sim.frameCount(), 1u);
}

TEST_F(Transaction, GapReachingTheDeadlineDropsThePartAndResends) {
    // A gap of 1.6 s outlasts the one-second wait. The second copy is answered whole because the
    // fault counts for one answer, and 16 data bytes show that nothing of the dropped part got in.
    sim.addFault({.command = 0x30, .remaining = 1, .splitAt = 4, .splitGap = 1600ms});
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    const Collected r = collect();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.data.size(), 16u);
    EXPECT_EQ(sim.frameCount(), 2u);
}

TEST_F(Transaction, ErrorAnswerIsFiveWithItsLogLine) {
    // Each fault in this test is limited to one answer, so it is spent before the next one is
    // added for the same command.
    sim.addFault({.command = 0x30, .remaining = 1, .errorCode = 0x84});
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    const Collected r = collect();
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(logText().find("CONFIG: Error code: ERROR_CONFIGURATION_NOT_AVAILABLE\n"),
              std::string::npos);
    // An error answer without its error byte is no success either.
    sim.addFault({.command = 0x30, .remaining = 1, .rawAnswer = makeFrame(0xB0, {})});
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    EXPECT_EQ(collect().status, 5);
    sim.addFault({.command = 0x01, .remaining = 1, .errorCode = 0x03});
    ASSERT_EQ(GWYCOM_CtlResetRequest(), 0);
    EXPECT_EQ(collect().status, 5);
    EXPECT_NE(logText().find("CONFIG: Error code: ERROR_ILLEGAL_STATE\n"), std::string::npos);
    // A code without a name of its own is logged as "default"; the status is 5 all the same.
    sim.addFault({.command = 0x01, .remaining = 1, .errorCode = 0x09});
    ASSERT_EQ(GWYCOM_CtlResetRequest(), 0);
    EXPECT_EQ(collect().status, 5);
    EXPECT_NE(logText().find("CONFIG: Error code: default\n"), std::string::npos);
}

TEST_F(RequestModelOnLine, PollWhileARequestRunsIsBusyAndChangesNothing) {
    sim.addFault({.command = 0x30, .silent = true});
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    // Gives the status read time to get under way, so that the poll meets a running request.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(GWYCOM_PollRequest(), 1);
    uint8_t length = 9;
    EXPECT_EQ(GWYCOM_CommandResponse(&length, nullptr), 1);
    EXPECT_EQ(collect().status, 2);
    // A poll that had been queued rather than refused would show up on the line in this time.
    std::this_thread::sleep_for(300ms);
    // All five copies still went out, so neither the refused poll nor the early collection
    // disturbed the resend schedule.
    EXPECT_EQ(sim.frameCount(0x30), 5u);
    EXPECT_EQ(sim.frameCount(0x00), 0u);
}

TEST_F(RequestModelOnLine, PendingPollIsDiscardedByTheNextRequest) {
    // Unlike a poll, which is refused with 1 while a request runs, another request waits for the
    // running transaction and then takes its place.
    sim.addFault({.command = 0x00, .silent = true});
    ASSERT_EQ(GWYCOM_PollRequest(), 0);
    const auto t0 = Clock::now();
    // Waits for the poll's transaction to end, then starts: never 1.
    EXPECT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    // The silent poll takes about 3 s for its three copies, and the start call blocks for that
    // long.
    EXPECT_GT(secondsBetween(t0, Clock::now()), 2.5);
    const Collected r = collect();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.data.size(), 16u);
    const auto frames = sim.frames();
    // Three poll copies and one status read; the poll's own time-out result is never collected.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames.back().command(), 0x30);
}

TEST_F(RequestModelOnLine, RunningRequestIsReplacedAfterItsTransaction) {
    // The answer comes after 400 ms, before a resend is due, so the replaced request leaves
    // exactly one frame on the line.
    sim.addFault({.command = 0x30, .delay = 400ms});
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    EXPECT_EQ(GWYCOM_CtlResetRequest(), 0);
    const Collected r = collect();
    EXPECT_EQ(r.status, 0);
    // One byte is the reset's answer; the replaced status read would have given 16.
    EXPECT_EQ(r.data, Bytes{0x00});
    EXPECT_EQ(sim.frameCount(0x30), 1u);
    EXPECT_EQ(sim.frameCount(0x01), 1u);
}

TEST_F(RequestModelOnLine, CollectingTwiceGivesTheSameAnswer) {
    ASSERT_EQ(GWYCOM_GetFatalEventRecordRequest(), 0);
    const Collected a = collect();
    uint8_t length = 0;
    const uint8_t* data = nullptr;
    EXPECT_EQ(GWYCOM_CommandResponse(&length, &data), 0);
    // Has to hold before the bytes are read through the pointer, which stays null if nothing was
    // handed out.
    ASSERT_EQ(length, 4);
    EXPECT_EQ(Bytes(data, data + length), a.data);
    EXPECT_EQ(a.data, (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST_F(RequestModelOnLine, LateAnswerIsNotTakenForTheNextRequest) {
    // The first poll copy is answered late, so the resent copy is answered too: one answer is
    // left over on the line.
    sim.addFault({.command = 0x00, .remaining = 1, .delay = 1400ms});
    const auto t0 = Clock::now();
    ASSERT_EQ(GWYCOM_PollRequest(), 0);
    EXPECT_EQ(collect().status, 0);
    // By 1.9 s both answers are due: the copies go out at about 0 and 1 s and the first is
    // answered at 1.4 s. The status read therefore starts with the spare poll answer already
    // waiting.
    std::this_thread::sleep_until(t0 + 1900ms);
    ASSERT_EQ(sim.frameCount(0x00), 2u);
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    const Collected r = collect();
    EXPECT_EQ(r.status, 0);
    // The leftover poll answer would have a single data byte.
    EXPECT_EQ(r.data.size(), 16u);
}

TEST_F(RequestModelOnLine, DeviceGoneDuringARequestGivesThreeThenFour) {
    sim.addFault({.command = 0x30, .closeLine = true});
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
    // The request that was running ends with 3; those started afterwards find no port and answer
    // 4.
    EXPECT_EQ(collect().status, 3);
    EXPECT_EQ(GWYCOM_MonReadStatusRequest(), 4);
    EXPECT_EQ(collect().status, 4);
    EXPECT_EQ(GWYCOM_PollRequest(), 4);
    // Nothing is left to close, since the lost port no longer counts as open.
    EXPECT_FALSE(GWYCOM_CloseComPort());
}

// Closing (or initialising again) while a request waits for an answer that never comes gives
// up the wait at once, whatever its time-out: the production test waits 29 s in all.
TEST(CloseDuringRequest, GivesUpTheAnswerWaitWithinATick) {
    struct Case {
        const char* name;
        int16_t (*start)();
        // Ends the wait by a second GWYCOM_Init instead of GWYCOM_Close.
        bool initAgain;
    };
    const std::vector<Case> cases = {
        {"production test", GWYCOM_MonProductionTestRequest, false},
        {"status read", GWYCOM_MonReadStatusRequest, false},
        {"poll", GWYCOM_PollRequest, false},
        {"production test, init again", GWYCOM_MonProductionTestRequest, true},
    };
    for (const auto& c : cases) {
        qel::sim::GatewaySimulator sim;
        ASSERT_TRUE(sim.start());
        // Names no command because the cases send different ones, and each must stay unanswered.
        sim.addFault({.silent = true});
        GWYCOM_Init(nullptr, 1);
        ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);
        ASSERT_EQ(c.start(), 0) << c.name;
        // Makes sure the first copy is out, so the close interrupts the wait for an answer and not
        // the start of the request.
        ASSERT_TRUE(sim.waitForFrames(1, 2s)) << c.name;
        std::this_thread::sleep_for(150ms); // well inside the wait
        const auto t0 = Clock::now();
        if (c.initAgain)
            GWYCOM_Init(nullptr, 0);
        else
            GWYCOM_Close();
        // Less than the second after which a poll or status read would be resent, and far from the
        // 29 s of the production test.
        EXPECT_LT(secondsBetween(t0, Clock::now()), 0.8) << c.name;
        EXPECT_EQ(sim.frameCount(), 1u) << c.name;
        if (c.initAgain) {
            // The new initialisation works: its requests are not taken for cancelled.
            sim.clearFaults();
            // The second initialisation closed the port, so it has to be opened again before a
            // request can run.
            ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);
            ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 0);
            EXPECT_EQ(collect().status, 0) << c.name;
            GWYCOM_Close();
        }
    }
}

} // namespace

namespace {

// Talks to the port directly, without the library's requests, so no resend or tick wait adds to
// the measured time.
TEST(SimulatedGateway, PacedAnswersTakeTheirLineTime) {
    qel::sim::GatewaySimulator sim;
    sim.setPacing(true);
    ASSERT_TRUE(sim.start());
    auto port = gwycom::SerialPort::open(sim.devicePath());
    ASSERT_NE(port, nullptr);
    const linktest::Bytes request = qel::sim::makeFrame(0x20, {0x00});
    const auto t0 = linktest::Clock::now();
    ASSERT_TRUE(port->write(request.data(), request.size()));
    linktest::Bytes answer;
    // The full answer is 3 header bytes, 255 data bytes and 2 CRC bytes. The two-second limit ends
    // the loop if some never come, and the size check below then fails.
    while (answer.size() < 260 && linktest::Clock::now() - t0 < std::chrono::seconds(2)) {
        const auto part = port->read();
        answer.insert(answer.end(), part.begin(), part.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 266 bytes at 260 us make 69.16 ms, just above the lower bound of 68 ms.
    const double took = linktest::secondsBetween(t0, linktest::Clock::now());
    ASSERT_EQ(answer.size(), 260u);
    // 6 request bytes and 260 answer bytes at 260 us each.
    EXPECT_GT(took, 0.068);
    // The upper bound is loose because the one-millisecond sleeps and the scheduler add to the
    // line time.
    EXPECT_LT(took, 0.5);
}

} // namespace
