/*
 * Drives the link wrappers against a scripted fake library, so that statuses, prompts and the
 * order of library calls can be checked without a port. A test brings the link online or offline,
 * loads fake.answers with the collections to come, scripts the expected prompts and then calls a
 * wrapper. Requests and collections are separate steps: requestResult decides whether a request
 * starts, and the answers decide how it ends. Going offline from an open port makes a collection
 * too, so it uses up a scripted answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "FakeGwycom.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/model/gwycfgDecl.h"

using namespace kiv;
using namespace kivtest;

namespace {

// Turns a text number into a visible mark, such as 1162 into "<1162>", so the tests name the
// message itself and do not depend on any language.
std::string texts(int32_t n) {
    return "<" + std::to_string(n) + ">";
}

class LinkWrappers : public ::testing::Test {
protected:
    // The port is set here because going online opens the current port, and the tests compare the
    // name that reaches the fake.
    LinkWrappers() : link(texts, fake.table()) { link.setCurrentPort("/dev/ttyGW0"); }

    // Clears the call log last, so a test sees only the calls it makes itself and not the port
    // opening. openResult must not be 0, or the link stays offline and the assertion fails.
    void goOnline() {
        ASSERT_TRUE(link.IsOffline() || true);
        link.SetOffline(false);
        ASSERT_FALSE(link.IsOffline());
        fake.calls.clear();
    }
    // Closing an open port logs a collection and a close, which are cleared here. Load
    // fake.answers after this call, since that collection takes the front answer.
    void goOffline() {
        link.SetOffline(true);
        ASSERT_TRUE(link.IsOffline());
        fake.calls.clear();
    }
    // Can be called more than once on the same answerer: after it passes, a test may add further
    // expectations and check again.
    void expectScriptDone(const qel::ScriptedAnswerer& a) {
        EXPECT_TRUE(a.failures().empty()) << (a.failures().empty() ? "" : a.failures().front());
        EXPECT_EQ(a.pending(), 0u);
    }

    // Must stay declared before link. Members are built in this order, and link's constructor
    // takes the fake's table; they are destroyed in reverse, so the fake is still there while link
    // ends.
    FakeGwycom fake;
    gwycfgDecl link;
};

using Wrapper = std::function<int16_t(gwycfgDecl&)>;
const uint8_t kData[2] = {1, 2};

// Wrappers that ask whether to go online when the link is offline. Each name must equal the name
// the fake logs, because one test counts the calls by it. The arguments are all acceptable, so
// only the link state and the answer decide the result. PasswordCfg asks as well but has its own
// test, as its refusal gives 257 and not 2.
const std::vector<std::pair<const char*, Wrapper>> kAsking = {
    {"MonStartListenRequest", [](gwycfgDecl& l) { return l.MonStartListenRequest(1, 10); }},
    {"MonStopListenRequest", [](gwycfgDecl& l) { return l.MonStopListenRequest(); }},
    {"UploadCfgRequest", [](gwycfgDecl& l) { return l.UploadCfgRequest(); }},
    {"FirmwareDownloadRequest", [](gwycfgDecl& l) { return l.FirmwareDownloadRequest("/f.a37"); }},
    {"FirmwareDownloadToKIVRequest",
     [](gwycfgDecl& l) { return l.FirmwareDownloadToKIVRequest("/f.s"); }},
    {"DownloadAllRequest", [](gwycfgDecl& l) { return l.DownloadAllRequest("/f.a37"); }},
    {"MonWriteFbDataRequest", [](gwycfgDecl& l) { return l.MonWriteFbDataRequest(0, 2, kData); }},
    {"MonProductionTestRequest", [](gwycfgDecl& l) { return l.MonProductionTestRequest(); }},
    {"MonTelegramSendRequest", [](gwycfgDecl& l) { return l.MonTelegramSendRequest(2, kData); }},
    {"CtlResetRequest", [](gwycfgDecl& l) { return l.CtlResetRequest(); }},
    {"MonStartNodeRequest", [](gwycfgDecl& l) { return l.MonStartNodeRequest(3); }},
    {"MonStopNodeRequest", [](gwycfgDecl& l) { return l.MonStopNodeRequest(3); }},
    {"MonStartNetRequest", [](gwycfgDecl& l) { return l.MonStartNetRequest(); }},
    {"MonStopNetRequest", [](gwycfgDecl& l) { return l.MonStopNetRequest(); }},
    {"DownloadCfgRequest", [](gwycfgDecl& l) { return l.DownloadCfgRequest(); }},
};

// Wrappers that do not ask when offline. The third value is what they return then: 2 for those
// that read or block, but 0 for the poll, whose caller sees no error.
const std::vector<std::tuple<const char*, Wrapper, int16_t>> kSilent = {
    {"MonReadStatusRequest", [](gwycfgDecl& l) { return l.MonReadStatusRequest(); }, 2},
    {"MonReadInformationRequest", [](gwycfgDecl& l) { return l.MonReadInformationRequest(); }, 2},
    {"MonReadFbDataRequest", [](gwycfgDecl& l) { return l.MonReadFbDataRequest(0, 4); }, 2},
    {"BlockConfigurationRequest", [](gwycfgDecl& l) { return l.BlockConfigurationRequest(); }, 2},
    {"GetFatalEventRecordRequest", [](gwycfgDecl& l) { return l.GetFatalEventRecordRequest(); }, 2},
    {"PollRequest", [](gwycfgDecl& l) { return l.PollRequest(); }, 0},
};

} // namespace

TEST_F(LinkWrappers, OfflineAskingWrappersAskAndCallNothingOnNo) {
    goOffline();
    for (const auto& [name, call] : kAsking) {
        SCOPED_TRACE(name);
        // A new answerer for each wrapper keeps seen() to that wrapper's prompts, which the size
        // check of 1 relies on.
        qel::ScriptedAnswerer answers;
        answers.expectMessage("<1162>", qel::mb::No);
        EXPECT_EQ(call(link), 2);
        expectScriptDone(answers);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].title, "<1079>");
        // DefaultButton2 makes No the default of the Yes/No question, so pressing Enter does not
        // open the port.
        EXPECT_EQ(answers.seen()[0].style,
                  qel::mb::YesNo | qel::mb::Question | qel::mb::DefaultButton2);
    }
    // Checked once after the loop: nothing clears the log in between, so one stray call from any
    // wrapper would still be found.
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(link.IsOffline());
}

TEST_F(LinkWrappers, OfflineSilentWrappersNeitherAskNorCall) {
    goOffline();
    // One answerer with an empty script spans all the wrappers, so a prompt from any of them is a
    // failure.
    qel::ScriptedAnswerer answers; // no prompt expected
    for (const auto& [name, call, result] : kSilent) {
        EXPECT_EQ(call(link), result) << name;
    }
    expectScriptDone(answers);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(LinkWrappers, YesGoesOnlineAndReturnsTheExportsStatus) {
    for (const auto& [name, call] : kAsking) {
        SCOPED_TRACE(name);
        // Each Yes leaves the link online, so it has to be taken offline again before the next
        // wrapper can ask.
        goOffline();
        // A result of 1 differs from the fake's default 0, so the check below proves that the
        // library's own status is passed through.
        fake.requestResult = 1;
        qel::ScriptedAnswerer answers;
        answers.expectMessage("<1162>", qel::mb::Yes);
        EXPECT_EQ(call(link), 1);
        expectScriptDone(answers);
        EXPECT_FALSE(link.IsOffline());
        EXPECT_EQ(fake.openedPort, "/dev/ttyGW0");
        EXPECT_EQ(fake.count(name), 1u);
    }
}

TEST_F(LinkWrappers, SetOfflineOpensClosesAndReportsAPortThatWillNotOpen) {
    goOffline();
    link.SetOffline(true); // already offline: nothing at all
    EXPECT_TRUE(fake.calls.empty());

    link.setCurrentPort("COM3");
    // 0 is the open result for failure. The message must carry the newly set port name, and the
    // link must remain offline afterwards.
    fake.openResult = 0;
    {
        qel::ScriptedAnswerer answers;
        answers.expectMessage("COM3 <1183>");
        link.SetOffline(false);
        expectScriptDone(answers);
        EXPECT_EQ(answers.seen().at(0).title, "<1079>");
    }
    EXPECT_TRUE(link.IsOffline());

    fake.openResult = 1;
    link.SetOffline(false);
    EXPECT_FALSE(link.IsOffline());
    // Going offline first collects the running request, then closes the port.
    fake.calls.clear();
    link.SetOffline(true);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"CommandResponse", "CloseComPort"}));
}

// Which statuses each collection reports as a lost link.
TEST_F(LinkWrappers, LostLinkCodesPerCollection) {
    using Collect = int16_t (gwycfgDecl::*)(uint8_t&, const uint8_t*&);
    // Holding the collecting method as a member pointer lets one loop run the same checks on all
    // three variants. They differ in the code they let pass: GetResponseExcept2 does not report 2,
    // and GetResponseExcept3 does not report 3.
    struct Case {
        Collect collect;
        int16_t status;
        bool lost;
    };
    const std::vector<Case> cases = {
        {&gwycfgDecl::GetResponse, 2, true},         {&gwycfgDecl::GetResponse, 3, true},
        {&gwycfgDecl::GetResponse, 4, true},         {&gwycfgDecl::GetResponse, 5, false},
        {&gwycfgDecl::GetResponseExcept2, 2, false}, {&gwycfgDecl::GetResponseExcept2, 3, true},
        {&gwycfgDecl::GetResponseExcept2, 4, true},  {&gwycfgDecl::GetResponseExcept3, 2, true},
        {&gwycfgDecl::GetResponseExcept3, 3, false}, {&gwycfgDecl::GetResponseExcept3, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status);
        goOnline();
        // A loss in an earlier case leaves this flag set, and while it is set no further loss is
        // reported.
        link.setLinkLossReported(false);
        // Two copies are needed when the link is lost: one for the collection under test and one
        // for the collection that going offline makes. In the other cases the second stays unused
        // until the next case replaces the script.
        fake.answers = {{c.status, {}}, {c.status, {}}};
        qel::ScriptedAnswerer answers;
        if (c.lost) {
            answers.expectMessage("<1161>");
        }
        uint8_t length = 0;
        const uint8_t* data = nullptr;
        // The status comes back unchanged whether or not it was reported, so callers can still act
        // on it.
        EXPECT_EQ((link.*c.collect)(length, data), c.status);
        expectScriptDone(answers);
        EXPECT_EQ(link.IsOffline(), c.lost);
        EXPECT_EQ(link.LinkLossReported(), c.lost);
        if (link.IsOffline()) {
            link.SetOffline(false);
        }
    }
}

TEST_F(LinkWrappers, LostLinkIsReportedOnceUntilCleared) {
    goOnline();
    // The wait takes the first 4 and reports it; the closing of the port takes the second.
    fake.answers = {{4, {}}, {4, {}}};
    qel::ScriptedAnswerer answers;
    answers.expectMessage("<1161>");
    EXPECT_EQ(link.WaitResponse(), 4);
    EXPECT_TRUE(link.IsOffline());
    // Back online without clearing the flag: failures are returned, not reported.
    link.SetOffline(false);
    // One answer is enough here: with the flag still set, the link neither reports the loss nor
    // goes offline, so there is no closing collection.
    fake.answers = {{4, {}}};
    EXPECT_EQ(link.WaitResponseEvents(), 4);
    EXPECT_FALSE(link.IsOffline());
    expectScriptDone(answers);
    // Cleared by the front: the next loss is reported again.
    link.setLinkLossReported(false);
    fake.answers = {{2, {}}, {2, {}}};
    // The script is empty again at this point, so the same answerer takes the message for the
    // second report.
    answers.expectMessage("<1161>");
    EXPECT_EQ(link.WaitResponseLowest(), 2);
    expectScriptDone(answers);
}

// The question keeps quiet only the failure of the request it was asked for: the caller reports
// that one. A loss met by any later request is reported and takes the link offline.
TEST_F(LinkWrappers, GoingOnlineThroughTheQuestionKeepsOnlyTheNextFailureQuiet) {
    struct Case {
        const char* name;
        int16_t first; // the final status of the request the question was asked for
    };
    for (const Case c : {Case{"the request failed", 2}, Case{"the request went through", 0}}) {
        SCOPED_TRACE(c.name);
        goOffline();
        qel::ScriptedAnswerer answers;
        answers.expectMessage("<1162>", qel::mb::Yes);
        // Yes opens the port and the request starts with 0. From here the next failure is kept
        // quiet.
        EXPECT_EQ(link.CtlResetRequest(), 0);
        // Set after the request, so that nothing before the wait can use it up. The 1 makes the
        // wait go round once: with first = 2 it collects 1, then 2, and returns 2 without a
        // message.
        fake.answers = {{1, {}}, {c.first, {}}};
        EXPECT_EQ(link.WaitResponse(), c.first);
        expectScriptDone(answers);
        EXPECT_FALSE(link.IsOffline());
        // The flag is still false, so the silence did not come from marking the loss as reported.
        // It belongs to that one request, and a success ends it just as a failure does.
        EXPECT_FALSE(link.LinkLossReported());

        answers.expectMessage("<1161>");
        EXPECT_EQ(link.PollRequest(), 0);
        // The same status 2 is now reported, since the poll is a later request. The second 2 is
        // for the collection made while closing.
        fake.answers = {{2, {}}, {2, {}}};
        EXPECT_EQ(link.WaitResponseEvents(), 2);
        expectScriptDone(answers);
        EXPECT_TRUE(link.IsOffline());
    }
}

TEST_F(LinkWrappers, WaitsLoopWhileBusyAndReturnSixOnAnError) {
    goOnline();
    // Status 1 means busy, so the wait collects three times in vain and ends on the fourth answer.
    fake.answers = {{1, {}}, {1, {}}, {1, {}}, {0, {}}};
    EXPECT_EQ(link.WaitResponseExcept3(), 0);
    EXPECT_EQ(fake.count("CommandResponse"), 4u);

    // An error while the lost-link message is built ends the wait with 6.
    gwycfgDecl failing(
        [](int32_t) -> std::string { throw qel::AutomationError(5, "t", "no text"); },
        fake.table());
    failing.setCurrentPort("/dev/ttyGW0");
    failing.SetOffline(false);
    fake.answers = {{3, {}}};
    EXPECT_EQ(failing.WaitResponseEventsExcept3(), 3); // 3 is passed on, no message
    fake.answers = {{3, {}}};
    // Here 3 counts as a lost link, so the text is looked up and the lookup raises error 5. The
    // wait returns 6 in place of both that error and the status, and nothing is thrown to the
    // caller.
    EXPECT_EQ(failing.WaitResponseEvents(), 6);
}

TEST_F(LinkWrappers, StatusRecordFromAnswers) {
    struct Case {
        std::vector<uint8_t> answer;
        StatusRecord expected;
    };
    // Two-byte fields have the high byte first: 80 01 is fieldbus type 32769, 00 02 is interface 2
    // and 01 03 is protocol 259, followed by version 2.16. A value of 32769 also shows that the
    // field is not read as a signed 16-bit number.
    std::vector<uint8_t> full(16, 0);
    full[8] = 0x80, full[9] = 0x01, full[10] = 0x00, full[11] = 0x02, full[12] = 0x01;
    full[13] = 0x03, full[14] = 2, full[15] = 16;
    // Cut off just before byte 12, so the protocol type and both version numbers are absent and
    // count as 0 while the earlier fields are still read.
    std::vector<uint8_t> twelve(full.begin(), full.begin() + 12);
    const std::vector<Case> cases = {
        {full, {259, 2, 32769, 2, 16}},
        {twelve, {0, 2, 32769, 0, 0}}, // no version bytes: 0.0
        {{7}, {0, 0, 0, 0, 0}},        // fewer than 2 bytes: zeros
    };
    for (const Case& c : cases) {
        goOnline();
        // The busy answer in front shows that ReadStatus waits for the result itself and does not
        // take the first collection as final.
        fake.answers = {{1, {}}, {0, c.answer}};
        const StatusRecord r = link.ReadStatus();
        EXPECT_EQ(r.ProtocolType, c.expected.ProtocolType);
        EXPECT_EQ(r.PhysicalInterface, c.expected.PhysicalInterface);
        EXPECT_EQ(r.FieldbusType, c.expected.FieldbusType);
        EXPECT_EQ(r.SoftwareVersionHigh, c.expected.SoftwareVersionHigh);
        EXPECT_EQ(r.SoftwareVersionLow, c.expected.SoftwareVersionLow);
        EXPECT_EQ(link.LastWaitResult(), 0);
    }
    fake.answers = {{0, full}};
    // This reader makes its own request and collection, which is why the script is loaded again.
    EXPECT_EQ(link.ReadFieldbusType(), 32769);
}

TEST_F(LinkWrappers, InformationRecordSerialNumberIs48Bits) {
    std::vector<uint8_t> info(32, 0);
    // Each numeric field gets a different value where possible, so a shifted offset shows up.
    // Bytes 8 to 13 hold the serial number, and only the last two are set: 01 0A is 266.
    info[0] = 0x00, info[1] = 0x05, info[2] = 0x00, info[3] = 0x02, info[4] = 0x00, info[5] = 0x03;
    info[6] = 2, info[7] = 16;
    info[12] = 0x01, info[13] = 0x0A;
    info[14] = 0x12, info[15] = 0x34, info[16] = 0x00, info[17] = 0x05;
    info[18] = 20, info[19] = 7, info[20] = 12, info[21] = 31, info[22] = 9, info[23] = 45;
    // The product type ends with byte 25. The EE behind it would show in the result if the field
    // were read one byte too far.
    info[24] = 0x01, info[25] = 0x02, info[26] = 0xEE;
    goOnline();
    fake.answers = {{0, info}};
    const InformationRecord r = link.ReadInformation();
    EXPECT_EQ(r.FieldbusIdentifier, 5);
    EXPECT_EQ(r.SubNetworkType, 2);
    EXPECT_EQ(r.ProtocolType, 3);
    EXPECT_EQ(r.GatewaySoftwareVersionHigh, 2);
    EXPECT_EQ(r.GatewaySoftwareVersionLow, 16);
    EXPECT_EQ(r.SerialNumber, 266.0);
    EXPECT_EQ(r.VendorIdentifier, 0x1234);
    EXPECT_EQ(r.FieldbusType, 5);
    EXPECT_EQ(r.FieldbusSoftwareVersionHigh, 20);
    EXPECT_EQ(r.FieldbusSoftwareVersionLow, 7);
    EXPECT_EQ(r.BootLoaderVersionHigh, 12);
    EXPECT_EQ(r.BootLoaderVersionLow, 31);
    EXPECT_EQ(r.Byte22, 9);
    EXPECT_EQ(r.Byte23, 45);
    EXPECT_EQ(r.ProductType, 0x0102);

    // Six bytes of FF give the largest serial number, 2^48 - 1 = 281474976710655. A double holds
    // whole numbers exactly up to 2^53, so the comparison can be exact.
    std::fill(info.begin() + 8, info.begin() + 14, uint8_t{0xFF});
    EXPECT_EQ(InformationRecord::fromBytes(info).SerialNumber, std::ldexp(1.0, 48) - 1);
}

TEST_F(LinkWrappers, ReadersThatCannotStartLeaveLastWaitResult) {
    goOnline();
    // This request starts but its collection ends with 5. The reader then returns a single zero
    // byte and keeps the 5 as the last wait result.
    fake.answers = {{5, {}}};
    EXPECT_EQ(link.ReadFatalEventBytes(), (std::vector<uint8_t>{0}));
    EXPECT_EQ(link.LastWaitResult(), 5);
    goOffline();
    EXPECT_EQ(link.ReadStatusBytes(), (std::vector<uint8_t>{0}));
    // Still the 5 from the earlier read. A reader that never started leaves the value alone, so
    // LastWaitResult does not tell whether the latest read took place. The collection made while
    // going offline did not change it either.
    EXPECT_EQ(link.LastWaitResult(), 5);
    EXPECT_TRUE(fake.calls.empty());
    link.SetOffline(false);
    fake.requestResult = 1; // busy: the request does not start
    EXPECT_EQ(link.ReadInformationBytes(), (std::vector<uint8_t>{0}));
    EXPECT_EQ(link.LastWaitResult(), 5);
}

TEST_F(LinkWrappers, PasswordCfgResults) {
    struct Case {
        std::deque<FakeAnswer> answers;
        double result;
        int16_t lastWait;
    };
    // The answer is read low byte first, unlike the status and information records: result = byte
    // 0 + 256 * byte 1. So 01 00 gives 1 and 00 01 gives 256.
    const std::vector<Case> cases = {
        {{{1, {}}, {0, {0x01, 0x00}}}, 1, 0}, // download locked, upload free
        {{{0, {0x00, 0x01}}}, 256, 0},        // upload locked
        {{{0, {0x05}}}, 5, 0},                // one byte: the missing byte counts 0
        {{{2, {}}}, 0, 2},                    // no answer: 0, not reported (status 2 passes)
        {{{0, {}}}, 0, 0},                    // empty answer
    };
    for (const Case& c : cases) {
        goOnline();
        fake.answers = c.answers;
        qel::ScriptedAnswerer answers; // no prompt in any of these
        EXPECT_EQ(link.PasswordCfg("", "secret"), c.result);
        EXPECT_EQ(link.LastWaitResult(), c.lastWait);
        expectScriptDone(answers);
        // Matters most for the case with status 2: it yields result 0 with LastWaitResult 2, and
        // the link must stay online.
        EXPECT_FALSE(link.IsOffline());
    }
    // The password reaches the library as the second text.
    EXPECT_EQ(fake.password2, "secret");

    goOffline();
    {
        qel::ScriptedAnswerer answers;
        answers.expectMessage("<1162>", qel::mb::No);
        EXPECT_EQ(link.PasswordCfg("", "x"), 257);
        expectScriptDone(answers);
    }
    // A request that cannot start: one collection (its lost-link rule applies), then 257.
    link.SetOffline(false);
    // The request is refused with 4, so no password answer can follow. The single collection also
    // returns 4, which is reported and takes the link offline. The closing collection then finds
    // the script empty and gets status 0.
    fake.requestResult = 4;
    fake.answers = {{4, {}}};
    link.setLinkLossReported(false);
    qel::ScriptedAnswerer answers;
    answers.expectMessage("<1161>");
    EXPECT_EQ(link.PasswordCfg("", "x"), 257);
    expectScriptDone(answers);
    EXPECT_TRUE(link.IsOffline());
}

// Passwords go out in the code page the link is given (Windows-1252 until then); a letter that
// code page lacks is refused before anything is sent, not sent as "?".
TEST_F(LinkWrappers, PasswordsGoToTheGatewayInTheirCodePage) {
    struct Case {
        int codePage; // 0: none given
        const char* password;
        // The letters "ß" in 1252 and "Я" in 1251 both become the byte DF, so the result depends
        // on the code page and not just on the text. The expected literal for the Cyrillic
        // password is split before its "1", because a hex escape takes in every hex digit that
        // follows and would swallow it.
        const char* sent; // nullptr: refused
    } cases[] = {
        {0, "Paß", "Pa\xDF"},
        {1251, "дцЯ1",
         "\xE4\xF6\xDF"
         "1"},
        {1251, "Paß", nullptr},
        {1251, "plain", "plain"},
        {1252, "дцЯ1", nullptr},
    };
    goOnline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // An empty source stands for no code page given. The other branch captures the number by
        // value, so the stored function does not refer to the loop's case.
        link.setCodePageSource(c.codePage == 0 ? gwycfgDecl::CodePageSource()
                                               : [cp = c.codePage] { return cp; });
        fake.calls.clear();
        // Emptied for each case, so a password left by the case before cannot satisfy the
        // comparison.
        fake.password2.clear();
        if (c.sent != nullptr) {
            link.PasswordCfg("", c.password);
            EXPECT_EQ(fake.password2, std::string(c.sent));
            continue;
        }
        try {
            link.PasswordCfg("", c.password);
            ADD_FAILURE() << "sent";
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::kErrAbort);
            EXPECT_EQ(e.description(), "<1365>");
        }
        // The conversion has to fail before the request, so the log may contain no request at all
        // after the error.
        EXPECT_EQ(fake.requestCalls(), 0u);
    }
}

TEST_F(LinkWrappers, StartListenRangeErrorsComeBeforeTheCall) {
    goOnline();
    // 256 and -1 do not fit the 8-bit mode, and 40000 is above 32767, the largest signed 16-bit
    // number, although the table entry takes a 32-bit length. Each raises error 6.
    for (auto [mode, length] : {std::pair{256, 1}, std::pair{-1, 1}, std::pair{1, 40000}}) {
        try {
            link.MonStartListenRequest(mode, length);
            ADD_FAILURE() << "no error for " << mode << "/" << length;
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
    EXPECT_TRUE(fake.calls.empty());
    // 255 is the highest mode that fits. A negative length is within range and reaches the library
    // unchanged.
    EXPECT_EQ(link.MonStartListenRequest(255, -5), 0);
    EXPECT_EQ(fake.listenMode, 255);
    EXPECT_EQ(fake.listenLength, -5);
}

TEST(LinkBinding, MissingLibraryAndMissingEntryRaise) {
    try {
        gwycfgDecl link(texts);
        link.bindLibrary("/nonexistent/libgwycom.so");
        ADD_FAILURE() << "no error";
    } catch (const qel::AutomationError& e) {
        // A library file that cannot be loaded gives 53, while a library without the needed entry
        // gives 453, as checked further down.
        EXPECT_EQ(e.number(), 53);
    }
    // Never by a bare name that the loader would search for.
    EXPECT_THROW(GwycomLibrary("libgwycom.so"), qel::AutomationError);

    // A table with empty entries is accepted when the link is built. The error comes only when a
    // wrapper needs the missing entry.
    GwycomTable partial; // nothing bound
    gwycfgDecl link(texts, partial);
    try {
        link.PollRequest();
        ADD_FAILURE() << "no error";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), 453);
    }
}
