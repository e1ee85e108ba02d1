// Every request export: the bytes it sends and the status and data it ends with, for a normal
// answer, an error answer and a silent gateway.
#include "LinkTestSupport.h"
#include "platform/Settings.h"
#include "testing/TestEnvironment.h"

#include <functional>

namespace {

using namespace linktest;
using qel::sim::FaultRule;
using qel::sim::makeFrame;
using qel::sim::Reply;

// The values index the name table in caseName, so the order here and there must match.
enum class Scenario { Normal, Error, Silent };

// One row of the table below. The rows are filled in by position, so moving or inserting a field
// means changing each row; returnsFinal stays last because its default lets rows leave it out.
struct ExportCase {
    const char* name;
    // Wrapped in a function so that the request is made in the test body, after the fixture has
    // opened the port, and not while the table is built.
    std::function<int16_t()> call;
    // A frame is 0x02, command, data length, data and two CRC bytes. Arguments can change on the
    // way: node 0x105 goes out as its low byte 05, the listen argument 100 as 0x01F4 = 500, and a
    // password is cut or padded with zeros to six bytes. Words such as 0x0123 go high byte first.
    std::vector<Bytes> request; // frames expected on the line in the normal case
    uint8_t answerCommand;      // command whose answer the case sets
    Bytes answer;               // its answer data in the normal case
    int16_t normalStatus;
    // Mostly the answer data unchanged. ReadInformation is an exception: bytes 18 to 23 arrive as
    // BCD and are collected as plain numbers, so 0x45 becomes 45 and 0x20 becomes 20.
    // StartListenComplete ends with status 9 and no data for the answer byte 0x02.
    Bytes normalData; // collected data in the normal case
    // Not compared for a row with returnsFinal, where the test expects normalStatus after an error
    // answer as well.
    int16_t errorStatus;
    int16_t silentStatus;
    // Differs by request: 3 copies for a poll, 1 for the password, production test and telegram
    // requests, 5 for the others in the table.
    size_t silentCopies;       // frames on the line with a silent gateway
    bool returnsFinal = false; // the export returns the final status itself
};

// Both arrays live at namespace scope, so the lambdas in the table can use them without a capture
// and they still exist when the calls are made. Their lengths must fit the counts passed there, 6
// and 2.
const uint8_t telegram[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
const uint8_t fbData[] = {0xAA, 0x55};

// Builds the table anew on each call. A telegram takes two commands: 0x31 carries it to the
// gateway and 0x32 fetches the reply, so its row lists two frames and sets the answer of 0x32. The
// ReadFbData answer holds 0x11, 0x13, 0x0D and 0x0A, which a terminal not in raw mode would
// swallow or translate, so the row also checks that the line passes bytes unchanged.
std::vector<ExportCase> cases() {
    return {
        {"Poll",
         [] { return GWYCOM_PollRequest(); },
         {{0x02, 0x00, 0x00, 0x01, 0xB0}},
         0x00,
         {0x00},
         0,
         {0x00},
         5,
         2,
         3},
        {"CtlReset",
         [] { return GWYCOM_CtlResetRequest(); },
         {{0x02, 0x01, 0x00, 0x00, 0x20}},
         0x01,
         {0x00},
         0,
         {0x00},
         5,
         2,
         5},
        {"PasswordShort",
         [] { return GWYCOM_PasswordCfgRequest("", "AB"); },
         {{0x02, 0x22, 0x06, 0x41, 0x42, 0x00, 0x00, 0x00, 0x00, 0xD2, 0xD4}},
         0x22,
         {0x01, 0x00},
         0,
         {0x01, 0x00},
         5,
         2,
         1},
        {"PasswordLong",
         [] { return GWYCOM_PasswordCfgRequest("ignored", "12345678"); },
         {{0x02, 0x22, 0x06, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x41, 0xE3}},
         0x22,
         {0x00, 0x00},
         0,
         {0x00, 0x00},
         5,
         2,
         1},
        {"ErasePassword",
         [] { return GWYCOM_ErasePswdRequest("QEL"); },
         {{0x02, 0x23, 0x00, 0x18, 0x80}},
         0x23,
         {0x00},
         0,
         {0x00},
         5,
         2,
         5},
        {"ReadStatus",
         [] { return GWYCOM_MonReadStatusRequest(); },
         {{0x02, 0x30, 0x00, 0x15, 0xB0}},
         0x30,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 2, 0, 3, 2, 0x10},
         0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 2, 0, 3, 2, 0x10},
         5,
         2,
         5},
        {"ReadInformation",
         [] { return GWYCOM_MonReadInformationRequest(); },
         {{0x02, 0x36, 0x00, 0x16, 0x10}},
         0x36,
         {0x00, 0x05, 0x00, 0x02, 0x00, 0x03, 0x02, 0x10, 0x00, 0x00, 0x00,
          0x00, 0x01, 0x0A, 0x12, 0x34, 0x00, 0x05, 0x20, 0x07, 0x12, 0x31,
          0x09, 0x45, 0,    0,    0,    0,    0,    0,    0,    0},
         0,
         {0x00, 0x05, 0x00, 0x02, 0x00, 0x03, 0x02, 0x10, 0x00, 0x00, 0x00,
          0x00, 0x01, 0x0A, 0x12, 0x34, 0x00, 0x05, 20,   7,    12,   31,
          9,    45,   0,    0,    0,    0,    0,    0,    0,    0},
         6,
         2,
         5},
        {"ReadFbData",
         [] { return GWYCOM_MonReadFbDataRequest(0x0123, 16); },
         {{0x02, 0x33, 0x04, 0x01, 0x23, 0x00, 0x10, 0x05, 0xE2}},
         0x33,
         {0x11, 0x13, 0x0D, 0x0A},
         0,
         {0x11, 0x13, 0x0D, 0x0A},
         5,
         2,
         5},
        {"WriteFbData",
         [] { return GWYCOM_MonWriteFbDataRequest(0x0010, 2, fbData); },
         {{0x02, 0x34, 0x06, 0x00, 0x10, 0x00, 0x02, 0xAA, 0x55, 0xFA, 0x70}},
         0x34,
         {0x00},
         0,
         {0x00},
         5,
         2,
         5},
        {"ProductionTest",
         [] { return GWYCOM_MonProductionTestRequest(); },
         {{0x02, 0x35, 0x00, 0x16, 0xE0}},
         0x35,
         {0x00},
         0,
         {0x00},
         5,
         2,
         1},
        {"StartListen",
         [] { return GWYCOM_MonStartListenRequest(1, 100); },
         {{0x02, 0x37, 0x03, 0x01, 0x01, 0xF4, 0x80, 0x57}},
         0x37,
         {0x00},
         0,
         {0x00},
         5,
         2,
         5},
        {"StartListenComplete",
         [] { return GWYCOM_MonStartListenRequest(1, 100); },
         {{0x02, 0x37, 0x03, 0x01, 0x01, 0xF4, 0x80, 0x57}},
         0x37,
         {0x02},
         9,
         {},
         5,
         2,
         5},
        {"StopListen",
         [] { return GWYCOM_MonStopListenRequest(); },
         {{0x02, 0x38, 0x00, 0x12, 0x70}},
         0x38,
         {0x11, 0x22, 0x33},
         0,
         {0x11, 0x22, 0x33},
         5,
         2,
         5},
        {"StartNode",
         [] { return GWYCOM_MonStartNodeRequest(0x105); },
         {{0x02, 0x40, 0x01, 0x05, 0xB1, 0x87}},
         0x40,
         {0x00},
         0,
         {0x00},
         5,
         2,
         5},
        {"StopNode",
         [] { return GWYCOM_MonStopNodeRequest(5); },
         {{0x02, 0x41, 0x01, 0x05, 0xE0, 0x47}},
         0x41,
         {0x00},
         0,
         {0x00},
         5,
         2,
         5},
        {"StartNet",
         [] { return GWYCOM_MonStartNetRequest(); },
         {{0x02, 0x42, 0x00, 0x31, 0x10}},
         0x42,
         {0x00},
         0,
         {0x00},
         5,
         2,
         5},
        {"StopNet",
         [] { return GWYCOM_MonStopNetRequest(); },
         {{0x02, 0x43, 0x00, 0x30, 0x80}},
         0x43,
         {0x00},
         0,
         {0x00},
         5,
         2,
         5},
        {"BlockConfiguration",
         [] { return GWYCOM_BlockConfigurationRequest(); },
         {{0x02, 0x50, 0x00, 0x3D, 0xB0}},
         0x50,
         {0x00},
         0,
         {0x00},
         5,
         2,
         5},
        {"FatalEventRecord",
         [] { return GWYCOM_GetFatalEventRecordRequest(); },
         {{0x02, 0x51, 0x00, 0x3C, 0x20}},
         0x51,
         {0xDE, 0xAD, 0xBE, 0xEF},
         0,
         {0xDE, 0xAD, 0xBE, 0xEF},
         5,
         2,
         5},
        {"ProdTestSetMode",
         [] { return GWYCOM_ProdTestSetRs232Rs422Rs485(0x102); },
         {{0x02, 0x60, 0x01, 0x02, 0xF1, 0x8F}},
         0x60,
         {0x00},
         0,
         {0x00},
         0,
         2,
         5,
         true},
        {"TelegramSend",
         [] { return GWYCOM_MonTelegramSendRequest(6, telegram); },
         {{0x02, 0x31, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0x21, 0x05},
          {0x02, 0x32, 0x00, 0x14, 0xD0}},
         0x32,
         {0x01, 0x03, 0x02, 0x12, 0x34},
         0,
         {0x01, 0x03, 0x02, 0x12, 0x34},
         5,
         2,
         1},
    };
}

// The parameter is a row number in cases() and a scenario, not the row itself.
class RequestExports : public LinkFixture,
                       public ::testing::WithParamInterface<std::tuple<size_t, Scenario>> {};

// Sets the simulator's answer for the row, adds the scenario's fault, makes the call, then
// compares the result and the frames seen on the line. Handler and faults must be in place before
// the call, since the request may go out at once.
TEST_P(RequestExports, SendTheirBytesAndEndWithTheirStatus) {
    const ExportCase c = cases()[std::get<0>(GetParam())];
    const Scenario scenario = std::get<1>(GetParam());
    // Command and answer are captured by value: the simulator belongs to the fixture and outlives
    // the local row.
    sim.setHandler(c.answerCommand, [cmd = c.answerCommand, a = c.answer](auto&, auto&) {
        return std::vector<Reply>{{makeFrame(cmd, a)}};
    });
    sim.lock()->productionTestDelay = 0ms;
    // A telegram's silence is tested on its first part, which then ends the request.
    const uint8_t faulted = std::string(c.name) == "TelegramSend" && scenario == Scenario::Silent
                                ? 0x31
                                : c.answerCommand;
    // For a telegram the error comes on 0x32, so its first part is answered normally and the
    // request fails while fetching the reply.
    if (scenario == Scenario::Error)
        sim.addFault({.command = faulted, .errorCode = 0x02});
    if (scenario == Scenario::Silent)
        sim.addFault({.command = faulted, .silent = true});

    const int16_t started = c.call();
    Collected r;
    if (c.returnsFinal) {
        // The status is already known from the call; collect() is still needed for the answer
        // data, and the status it returns is dropped.
        r.data = collect().data;
        r.status = started;
    } else {
        // 0 means only that the request was started. Anything else ends the test here, as there
        // would be no result of this request to collect.
        ASSERT_EQ(started, 0);
        r = collect();
    }
    // Gives a surplus frame time to arrive, so that the exact counts below would catch it.
    std::this_thread::sleep_for(100ms);
    const auto frames = sim.frames();
    switch (scenario) {
    case Scenario::Normal:
        EXPECT_EQ(r.status, c.normalStatus);
        EXPECT_EQ(r.data, c.normalData);
        // Must be fatal: the loop indexes the expected frames by the number received, and a
        // surplus frame would read past them.
        ASSERT_EQ(frames.size(), c.request.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].bytes, c.request[i]) << "frame " << i;
        break;
    case Scenario::Error:
        // An error answer does not change what a returnsFinal export gives: ProdTestSetMode still
        // returns 0. The number of frames is not checked in this scenario.
        EXPECT_EQ(r.status, c.returnsFinal ? c.normalStatus : c.errorStatus);
        break;
    case Scenario::Silent:
        EXPECT_EQ(r.status, c.silentStatus);
        EXPECT_EQ(frames.size(), c.silentCopies);
        // Copies must be identical to the first frame. For a telegram this also shows that 0x32 is
        // not sent once 0x31 has gone unanswered.
        for (const auto& f : frames)
            EXPECT_EQ(f.bytes, c.request[0]);
        break;
    }
}

// Joins row name and scenario, for example PollNormal. GoogleTest accepts only letters, digits and
// underscores here and needs each name to be unique, which binds the names in the table too.
std::string caseName(const ::testing::TestParamInfo<std::tuple<size_t, Scenario>>& info) {
    static const char* scenarios[] = {"Normal", "Error", "Silent"};
    return std::string(cases()[std::get<0>(info.param)].name) +
           scenarios[static_cast<int>(std::get<1>(info.param))];
}

// Runs each row in each scenario, 21 * 3 = 63 tests at present. The range follows the table's
// size, so a new row is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Table, RequestExports,
                         ::testing::Combine(::testing::Range<size_t>(0, cases().size()),
                                            ::testing::Values(Scenario::Normal, Scenario::Error,
                                                              Scenario::Silent)),
                         caseName);

using AccessWord = LinkFixture;

// The word must match exactly: other case, shorter, longer, empty and null are all refused. The
// export itself still returns 0, and the refusal, status 6, comes through GWYCOM_CommandResponse.
TEST_F(AccessWord, WrongWordSendsNothing) {
    for (const char* word : {"qel", "QE", "QELX", ""}) {
        ASSERT_EQ(GWYCOM_ErasePswdRequest(word), 0);
        EXPECT_EQ(collect().status, 6) << word;
    }
    ASSERT_EQ(GWYCOM_ErasePswdRequest(nullptr), 0);
    EXPECT_EQ(collect().status, 6);
    // Waits before counting, so that a frame sent late would still be seen.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sim.frameCount(), 0u);
}

TEST_F(AccessWord, ComesFromTheSettings) {
    const qel::test::TempDir home;
    // Points the settings at a temporary folder, so the user's own are not touched. It is declared
    // after the folder and so destroyed before it.
    const qel::test::ScopedEnv config("XDG_CONFIG_HOME", home.path().string());
    ASSERT_TRUE(qel::Settings::set(qel::Hive::CurrentUser, "Software\\gwycom\\Service",
                                   "AccessWord", "ABC"));
    // The fixture ran GWYCOM_Init before the setting was written, so this passes only if the word
    // is looked up later than that. The configured word replaces the default, which is now
    // refused.
    ASSERT_EQ(GWYCOM_ErasePswdRequest("QEL"), 0);
    EXPECT_EQ(collect().status, 6);
    ASSERT_EQ(GWYCOM_ErasePswdRequest("ABC"), 0);
    EXPECT_EQ(collect().status, 0);
    // Just the accepted request reached the line; the refused one sent nothing.
    EXPECT_EQ(sim.frameCount(0x23), 1u);
}

} // namespace

namespace {

using namespace linktest;
using Secrets = LinkFixture;

TEST_F(Secrets, PasswordGoesOnTheWireButNeverIntoTheLog) {
    ASSERT_EQ(GWYCOM_PasswordCfgRequest("", "S3cr7t"), 0);
    EXPECT_EQ(collect().status, 0);
    // Fatal, because the next line takes the first frame without looking whether there is one.
    ASSERT_EQ(sim.frameCount(0x22), 1u);
    EXPECT_EQ(sim.frames()[0].data(), (Bytes{'S', '3', 'c', 'r', '7', 't'}));
    const std::string log = logText();
    // Shows that logging was on and the request was logged; without this the two searches below
    // would also pass on an empty log.
    EXPECT_NE(log.find("CONFIG: Password Cfg thread started.\n"), std::string::npos);
    EXPECT_EQ(log.find("S3cr7t"), std::string::npos);
    // The log could also hold the frame as hex bytes; 0x53 0x33 are the first two characters of
    // the password.
    EXPECT_EQ(log.find("0x53 0x33"), std::string::npos);
}

} // namespace
