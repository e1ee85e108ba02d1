// The send step against the simulated gateway through the real link library.
#include "MonitorLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTimer>

#include "platform/Prompts.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/monitors/DPMonitor.h"
#include "plugin/monitors/ResponseMonitor.h"
#include "plugin/monitors/TelegramBuilder.h"
#include "plugin/monitors/TelegramSender.h"

using namespace kiv;
using Bytes = std::vector<uint8_t>;

namespace {

class SendTelegram : public kivmon::MonitorLink {
protected:
    void SetUp() override {
        MonitorLink::SetUp();
        ASSERT_TRUE(options.load_string(qel::test::areaOptions().c_str()));
        ASSERT_TRUE(configuration.load_string(kivmon::nodeConfig(3, {{10, 2}}).c_str()));
        monitor = std::make_unique<DPMonitor>(*link, [this](int32_t n) { return text(n); });
        monitor->Init(1, options, configuration);
        monitor->ConnectToNode("N1");
    }
    // A sender of scheme `scheme` whose frame is `objects`.
    std::unique_ptr<TelegramSender> sender(int scheme, std::vector<TelegramObject> objects) {
        frame.objects = std::move(objects);
        return std::make_unique<TelegramSender>(*link, *monitor, &response, scheme, [this] {
            return BuildTelegram(frame, link->api().CalculateChecksum);
        });
    }
    // Runs a send from the event loop to its end.
    void sendAndWait(TelegramSender& s) {
        bool done = false;
        QObject::connect(&s, &TelegramSender::sendFinished, [&done] { done = true; });
        s.RequestSend();
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(done) << "the send never ended";
    }
    QStringList answerShown() const {
        QStringList out;
        for (int c = 0; c < response.byteGrid()->columnCount(); ++c) {
            out << response.byteGrid()->item(0, c)->text();
        }
        return out;
    }

    pugi::xml_document options;
    pugi::xml_document configuration;
    std::unique_ptr<DPMonitor> monitor;
    ResponseMonitor response;
    TelegramFrame frame;
};

std::vector<TelegramObject> readRegisters() {
    return {{kind::Byte, {"17"}, {}},
            {kind::Byte, {"3"}, {}},
            {kind::Word, {"107"}, {}},
            {kind::Word, {"3"}, {}},
            {kind::Checksum, {"1", "0"}, {}}};
}

TEST_F(SendTelegram, SendsTheTelegramAndShowsTheNodesAnswer) {
    monitor->StartTimer();
    response.AddResponse({0xEE}); // an earlier answer, replaced
    auto s = sender(1, readRegisters());
    sendAndWait(*s);
    EXPECT_EQ(dataOf(0x31), (std::vector<Bytes>{{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87}}));
    // Registers 0x6B to 0x6D hold their own numbers, then the line's CRC.
    const Bytes answer = qel::sim::MonitorGateway::answerTelegram(dataOf(0x31).front());
    QStringList want;
    for (uint8_t b : answer) {
        want << QString::asprintf("%02X", b);
    }
    EXPECT_EQ(answerShown(), want);
    EXPECT_EQ(answerShown().mid(0, 5), (QStringList{"11", "03", "06", "00", "6B"}));
    EXPECT_FALSE(s->Sending());
    EXPECT_TRUE(monitor->Running()) << "the data monitor was not resumed";
    monitor->StopTimer();
}

TEST_F(SendTelegram, LongTelegramsGoOutInPiecesAndAFailedPieceEndsTheSend) {
    std::vector<TelegramObject> big(300, TelegramObject{kind::Byte, {"1"}, {}});
    auto s = sender(1, big);
    sendAndWait(*s);
    auto sizes = [this] {
        std::vector<size_t> out;
        for (const Bytes& d : dataOf(0x31)) {
            out.push_back(d.size());
        }
        return out;
    };
    EXPECT_EQ(sizes(), (std::vector<size_t>{255, 45}));

    sim.clearFrames();
    qel::sim::FaultRule refused;
    refused.command = 0x32; // the gateway refuses to hand out the node's answer to the first
    refused.errorCode = 0x05;
    refused.remaining = 1;
    sim.addFault(refused);
    response.AddResponse({0xEE});
    sendAndWait(*s);
    EXPECT_EQ(sizes(), (std::vector<size_t>{255})) << "the rest went out after a failed piece";
    EXPECT_EQ(answerShown(), (QStringList{"EE"})) << "the earlier answer stays in view";
    EXPECT_FALSE(link->IsOffline());
}

TEST_F(SendTelegram, OtherSchemesShowNothingAndRefusedValuesSendNothing) {
    auto quiet = sender(2, readRegisters());
    sendAndWait(*quiet);
    EXPECT_EQ(dataOf(0x31).size(), 1u);
    EXPECT_EQ(response.byteGrid()->columnCount(), 0);

    // A value that does not fit, a checksum range starting before the telegram.
    auto badStart = readRegisters();
    badStart.back().values[1] = "-1";
    for (const auto& objects : {std::vector<TelegramObject>{{kind::Byte, {"256"}, {}}}, badStart}) {
        sim.clearFrames();
        monitor->StartTimer();
        auto refused = sender(1, objects);
        sendAndWait(*refused);
        EXPECT_TRUE(dataOf(0x31).empty());
        EXPECT_FALSE(refused->Sending());
        EXPECT_TRUE(monitor->Running());
        monitor->StopTimer();
    }
}

// Sends asked for one after the other while the frame is edited between them: each request sends
// the telegram the frame gave when it was made, whatever the frame holds when its turn comes, and
// a request whose frame gives none sends nothing.
TEST_F(SendTelegram, EachRequestSendsTheTelegramOfItsMoment) {
    auto s = sender(1, readRegisters());
    auto withStart = [this](const char* start) {
        frame.objects[2].values = {start};
        return BuildTelegram(frame, link->api().CalculateChecksum).value_or(Bytes{});
    };
    const Bytes first = withStart("107");
    const Bytes second = withStart("108");
    int ended = 0;
    QObject::connect(s.get(), &TelegramSender::sendFinished, [&ended] { ++ended; });
    withStart("107");
    s->RequestSend();
    s->RequestSend();
    withStart("108");
    s->RequestSend();
    withStart("70000"); // no Word
    s->RequestSend();
    withStart("109");
    QElapsedTimer waited;
    waited.start();
    while (ended < 4 && waited.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(ended, 4) << "the sends never ended";
    EXPECT_EQ(dataOf(0x31), (std::vector<Bytes>{first, first, second}));
}

// The go-online question of an offline link fails inside the send step: the step ends without a
// further message, the window may close again and the data monitor reads on.
TEST_F(SendTelegram, AnErrorInsideTheSendEndsTheStepAndClearsSending) {
    link->SetOffline(true);
    std::vector<std::string> asked;
    qel::setPromptHandler([&asked](const qel::Prompt& prompt) -> qel::PromptAnswer {
        asked.push_back(prompt.text);
        throw std::runtime_error("the question could not be shown");
    });
    struct Restore {
        ~Restore() { qel::setPromptHandler({}); }
    } restore;
    monitor->StartTimer();
    auto s = sender(1, readRegisters());
    sendAndWait(*s);
    EXPECT_FALSE(s->Sending());
    EXPECT_TRUE(monitor->Running()) << "the data monitor was not resumed";
    monitor->StopTimer();
    ASSERT_EQ(asked.size(), 1u) << "a message besides the question";
    EXPECT_EQ(asked.front(), text(1162));
    EXPECT_TRUE(dataOf(0x31).empty());
}

// A gateway that fails the send: the lost-link message once, the link offline, the send over
// and the data monitor resumed; the view cleared for the answer shows none.
struct SendFault {
    const char* name;
    void (*set)(qel::sim::FaultRule&);
};

class SendFaults : public SendTelegram, public ::testing::WithParamInterface<SendFault> {};

TEST_P(SendFaults, EndTheSendWithTheLinkOffline) {
    qel::sim::FaultRule fault;
    fault.command = 0x31;
    GetParam().set(fault);
    sim.addFault(fault);
    monitor->StartTimer();
    response.AddResponse({0xEE});
    qel::ScriptedAnswerer answers;
    answers.expectMessage(text(1161).substr(0, 20));
    auto s = sender(1, readRegisters());
    sendAndWait(*s);
    EXPECT_TRUE(link->IsOffline());
    EXPECT_EQ(response.byteGrid()->columnCount(), 0);
    EXPECT_FALSE(s->Sending());
    EXPECT_TRUE(monitor->Running());
    monitor->StopTimer();
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    EXPECT_EQ(answers.seen().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Gateway, SendFaults,
    ::testing::Values(SendFault{"silent", [](qel::sim::FaultRule& r) { r.silent = true; }},
                      SendFault{"garbage",
                                [](qel::sim::FaultRule& r) { r.rawAnswer = Bytes{0x55}; }},
                      SendFault{"vanishes", [](qel::sim::FaultRule& r) { r.closeLine = true; }}),
    [](const ::testing::TestParamInfo<SendFault>& info) { return std::string(info.param.name); });

} // namespace
