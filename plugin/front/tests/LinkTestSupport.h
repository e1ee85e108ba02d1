#pragma once
// What the tests of the link actions share: a simulated gateway on a pseudo-terminal that the
// plug-in lists among its serial ports, log windows that record what the front hands them, a
// prompt answerer that records every prompt and can act on the gateway before it answers, and
// the poll as the host runs it.
#include "FrontTestSupport.h"

#include "GatewaySimulator.h"
#include "platform/Prompts.h"
#include "plugin/model/CModbusCommands.h"

#include <functional>
#include <memory>
#include <vector>

namespace kivfront {

// Log windows answering as the test sets them.
class LogWindows : public kiv::FrontWindows {
public:
    int32_t modeAnswer = 99;
    int modeAsked = 0;
    // Lengths the length dialog sets, one per opening; past the end it leaves the length alone.
    std::vector<int32_t> lengthAnswers;
    std::vector<bool> lengthOpenedTooBig;
    struct Shown {
        std::vector<uint8_t> data;
        int32_t logLength;
        std::string vendor;
    };
    std::vector<Shown> monitors;
    // The command list answers with the first command of this name; the kind of command it was
    // asked for is kept (-99: not asked).
    std::string commandAnswer;
    int32_t commandTypeAsked = -99;

    int32_t SelectCommand(const qel::PicturePtr&, kiv::CModbusCommands& commands,
                          const std::vector<std::string>&, const std::vector<std::string>&, int32_t,
                          bool, int32_t typeOfCommand, const std::string&, const std::string&,
                          pugi::xml_node) override {
        commandTypeAsked = typeOfCommand;
        for (int32_t i = 1; i <= commands.Count(); ++i) {
            if (commands.Name(i) == commandAnswer) {
                return i;
            }
        }
        return 0;
    }

    int32_t SelectMode(const qel::PicturePtr&) override {
        ++modeAsked;
        return modeAnswer;
    }
    void ChangeLength(const qel::PicturePtr&, int32_t& length, bool toBig) override {
        if (lengthOpenedTooBig.size() < lengthAnswers.size()) {
            length = lengthAnswers[lengthOpenedTooBig.size()];
        }
        lengthOpenedTooBig.push_back(toBig);
    }
    void ShowLogMonitor(const qel::PicturePtr&, const std::vector<uint8_t>& data, int32_t logLength,
                        const std::string& vendor) override {
        monitors.push_back({data, logLength, vendor});
    }
};

// Answers every prompt: the first rule whose text number appears in the prompt's text acts and
// answers; a prompt without a rule takes its default button. Every prompt's text is kept, and
// whether a please-wait box was showing.
class Prompts {
public:
    Prompts();
    ~Prompts();
    Prompts(const Prompts&) = delete;
    Prompts& operator=(const Prompts&) = delete;
    // Answers the message with text number n by button, after running act (if any).
    Prompts& on(int n, int button, std::function<void()> act = {});
    // The texts of the prompts seen, in order.
    std::vector<std::string> seen;
    // The texts of those that came while a please-wait box was on the screen (it would cover them).
    std::vector<std::string> overWaitBox;

private:
    struct Rule {
        std::string text;
        int button;
        std::function<void()> act;
    };
    std::vector<Rule> rules_;
};

// A simulated gateway the plug-in finds among its ports (QELCONFIG_EXTRA_PORTS).
class Gateway {
public:
    Gateway();
    qel::sim::GatewaySimulator sim;
    const std::string& path() const { return sim.devicePath(); }
    // The frames received with this command byte.
    std::vector<qel::sim::ReceivedFrame> framesOf(uint8_t command) const;
};

// The reply words of one action (the host's node key in, the words out).
std::string replyOf(qel::test::PluginDriver& driver, int32_t index, std::string key = "Node-1");
// A query's result (the actions that answer at once).
std::string resultOf(qel::test::PluginDriver& driver, int32_t index);
// Starts a created object as a host does (its start options, -11) and connects it (58): true when
// it then reports itself online.
bool startOnline(qel::test::PluginDriver& driver);
// The host's poll: -18, then -19 until the answer is no longer "Busy" (10 s at most).
std::string pollGateway(qel::test::PluginDriver& driver, const std::string& key = "Node-1");
// Whether a serial device can be opened exclusively now (nobody holds it).
bool portIsFree(const std::string& path);

// The plug-in object made in the test program with recording log windows, its port list taken
// from the gateways the test started; `startLink` gives the start options (-11) and `goOnline`
// connects (58).
class LinkFixture : public ::testing::Test {
protected:
    explicit LinkFixture(int gateways = 1);
    ~LinkFixture() override;
    void startLink(const std::string& options = "");
    void goOnline();
    kiv::PluginState& state() { return object->State(); }

    std::vector<std::unique_ptr<Gateway>> gateways;
    Gateway& gateway() { return *gateways.front(); }
    qel::test::IsolatedUserDirs dirs;
    qel::test::PluginFolder folder;
    std::unique_ptr<qel::test::ScopedEnv> extraPorts;
    std::shared_ptr<LogWindows> windows = std::make_shared<LogWindows>();
    qel::ComPtr<kiv::CQELGenericXMLConfig> object;
    std::unique_ptr<qel::test::PluginDriver> driver;
};

} // namespace kivfront
