// The resend schedules and answer assembly on a scripted port and a stepped clock: the whole
// schedule of a request runs at once, so even the production test's 29-second wait is checked.
#include "ScriptedLink.h"
#include "LinkTestSupport.h"

namespace {

using namespace linktest;
using linkscript::Answer;
using qel::sim::makeFrame;

double secondsOn(std::chrono::microseconds at) {
    return std::chrono::duration<double>(at).count();
}

TEST(ScriptedLink, SilentGatewayGetsEachRequestsResendSchedule) {
    struct Case {
        const char* name;
        int16_t (*start)();
        std::vector<double> copiesAt; // seconds after the first copy
        double givesUpAfter;
    };
    const std::vector<Case> cases = {
        {"poll", GWYCOM_PollRequest, {0, 1, 2}, 3},
        {"status read", GWYCOM_MonReadStatusRequest, {0, 1, 2, 3, 4}, 5},
        // The first resend would come after 30 s, later than the 29 s the request waits in all.
        {"production test", GWYCOM_MonProductionTestRequest, {0}, 29},
    };
    for (const auto& c : cases) {
        const auto link = linkscript::initScripted({});
        ASSERT_EQ(c.start(), 0) << c.name;
        EXPECT_EQ(collect().status, 2) << c.name;
        const auto written = link.port->written();
        ASSERT_EQ(written.size(), c.copiesAt.size()) << c.name;
        const double first = secondsOn(written[0].at);
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].bytes, written[0].bytes) << c.name;
            // Each copy waits for the next tick first: within a tick of its place.
            EXPECT_NEAR(secondsOn(written[i].at) - first, c.copiesAt[i], 0.11) << c.name << i;
        }
        EXPECT_NEAR(secondsOn(link.clock->elapsed()) - first, c.givesUpAfter, 0.11) << c.name;
        GWYCOM_Close();
    }
}

TEST(ScriptedLink, AnswerInPiecesWithGapsIsAssembledAndABadOneResent) {
    Bytes good = makeFrame(0x51, {0xDE, 0xAD, 0xBE, 0xEF});
    Bytes bad = good;
    bad.back() ^= 0xFF;
    // The first copy's answer has a bad CRC; the resent copy's comes a byte at a time with
    // looks at an empty port between.
    Answer pieces;
    for (uint8_t b : good) {
        pieces.push_back({b});
        pieces.push_back({});
    }
    const auto link = linkscript::initScripted({{bad}, pieces});
    ASSERT_EQ(GWYCOM_GetFatalEventRecordRequest(), 0);
    const Collected r = collect();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.data, (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    const auto written = link.port->written();
    ASSERT_EQ(written.size(), 2u);
    // Resent a second after the bad answer.
    EXPECT_NEAR(secondsOn(written[1].at - written[0].at), 1.0, 0.11);
    GWYCOM_Close();
}

} // namespace
