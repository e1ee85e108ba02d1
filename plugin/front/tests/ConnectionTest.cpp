// Connecting and disconnecting, the reconnect after a lost link, the start options and the Ports
// menu, through the plug-in library as the host loads it and against simulated gateways.
#include "LinkTestSupport.h"

#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "platform/Settings.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/gwycfgDecl.h"

namespace kivfront {
namespace {

using qel::sim::FaultRule;

// The plug-in library with one or more gateways among its ports, the first one stored as the
// port in use.
class Connection : public LibraryFixture {
protected:
    explicit Connection(int count = 1) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            gateways.push_back(std::make_unique<Gateway>());
            list += (list.empty() ? "" : ":") + gateways.back()->path();
        }
        extraPorts = std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS", list);
        EXPECT_TRUE(qel::Settings::set(qel::Hive::CurrentUser, productKey("KIVVRNConfig\\1"),
                                       "ComPort", gateways.front()->path()));
        create();
        driver->start();
        std::string none;
        driver->action(-11, none);
    }
    ~Connection() override { driver.reset(); }

    Gateway& gateway(size_t i = 0) { return *gateways[i]; }
    // The Ports menu item of a port in the options document: its action index (0 when missing)
    // and whether it is marked.
    int32_t portAction(const std::string& path) const {
        const pugi::xml_node item = portItem(path);
        return item ? std::atoi(item.child_value("ActionIndex")) : 0;
    }
    bool portMarked(const std::string& path) const {
        return std::string(portItem(path).child_value("Checked")) == "True";
    }

    std::vector<std::unique_ptr<Gateway>> gateways;
    std::unique_ptr<qel::test::ScopedEnv> extraPorts;

private:
    pugi::xml_node portItem(const std::string& path) const {
        for (pugi::xpath_node x : driver->options->select_nodes("//*[@Type='PortsMenu']")) {
            if (path == x.node().attribute("Name").value()) {
                return x.node();
            }
        }
        return {};
    }
};

class TwoPorts : public Connection {
protected:
    TwoPorts() : Connection(2) {}
};

TEST_F(Connection, ConnectDisconnectAndReleaseOpenAndCloseTheLine) {
    Prompts prompts;
    EXPECT_EQ(resultOf(*driver, -42), "False") << "offline after the start options";
    EXPECT_TRUE(portIsFree(gateway().path()));

    EXPECT_EQ(replyOf(*driver, 58), "Node-1");
    EXPECT_EQ(resultOf(*driver, -42), "True");
    EXPECT_EQ(gateway().framesOf(0x30).size(), 1u);
    EXPECT_FALSE(portIsFree(gateway().path()));

    EXPECT_EQ(replyOf(*driver, 57), "Rebuild");
    EXPECT_EQ(resultOf(*driver, -42), "False");
    EXPECT_TRUE(portIsFree(gateway().path()));
    EXPECT_EQ(replyOf(*driver, -36), "Rebuild");
    EXPECT_EQ(resultOf(*driver, -44), "False") << "a disconnect is no lost link";

    replyOf(*driver, 58);
    ASSERT_EQ(resultOf(*driver, -42), "True");
    driver->release();
    EXPECT_TRUE(portIsFree(gateway().path())) << "the object's end closes the link library";
    EXPECT_TRUE(prompts.seen.empty());
}

TEST_F(Connection, ALostLinkIsReconnectedOnceTheGatewayAnswersAgain) {
    replyOf(*driver, 58);
    EXPECT_EQ(replyOf(*driver, -39), "Rebuild");
    gateway().sim.addFault(FaultRule{.silent = true});

    // The host saw the poll fail while the link was still open.
    EXPECT_EQ(replyOf(*driver, -36), "Rebuild");
    EXPECT_EQ(resultOf(*driver, -42), "False");
    EXPECT_EQ(resultOf(*driver, -44), "True");

    // The reconnect's own attempt finds no gateway: only the question, after the wait box.
    Prompts prompts;
    prompts.on(1257, qel::mb::Retry, [this] { gateway().sim.clearFaults(); });
    EXPECT_EQ(replyOf(*driver, -43), "Node-1");
    EXPECT_EQ(prompts.seen, (std::vector<std::string>{T(1257)}));
    EXPECT_TRUE(prompts.overWaitBox.empty());
    EXPECT_EQ(resultOf(*driver, -42), "True");
    EXPECT_EQ(resultOf(*driver, -44), "False");
    EXPECT_EQ(pollGateway(*driver), "Success");
    EXPECT_EQ(replyOf(*driver, -39), "Rebuild");
}

// A connection that was never made is not reported lost: the wait box goes, then the question
// whether to try again; a retry that finds the gateway answering connects.
TEST_F(Connection, ConnectingToASilentGatewayAsksAgainAfterTheWaitBox) {
    gateway().sim.addFault(FaultRule{.silent = true});
    Prompts prompts;
    prompts.on(1257, qel::mb::Retry, [this] { gateway().sim.clearFaults(); });
    replyOf(*driver, 58);
    EXPECT_EQ(prompts.seen, (std::vector<std::string>{T(1257)}));
    EXPECT_TRUE(prompts.overWaitBox.empty());
    EXPECT_EQ(resultOf(*driver, -42), "True");

    // The connection made is reported when it is lost.
    gateway().sim.addFault(FaultRule{.silent = true});
    EXPECT_EQ(pollGateway(*driver), "TimeOut");
    EXPECT_EQ(prompts.seen, (std::vector<std::string>{T(1257), T(1161)}));
}

TEST_F(Connection, ConnectingToASilentGatewayCanBeCancelled) {
    gateway().sim.addFault(FaultRule{.silent = true});
    Prompts prompts;
    prompts.on(1257, qel::mb::Cancel);
    replyOf(*driver, 58);
    EXPECT_EQ(prompts.seen, (std::vector<std::string>{T(1257)}));
    EXPECT_TRUE(prompts.overWaitBox.empty());
    EXPECT_EQ(resultOf(*driver, -42), "False");
    EXPECT_TRUE(portIsFree(gateway().path()));
    EXPECT_EQ(replyOf(*driver, -39), "Node-1") << "no rebuild while offline";
}

// A port that cannot be opened (its gateway is gone) is told once, by the box that names the
// port: no question whether the gateway answers follows for the same cause, and the link stays
// offline.
enum class GoneWhen { Connect, ReconnectAfterALostLink, ChosenOnline };

class GonePort : public TwoPorts, public ::testing::WithParamInterface<GoneWhen> {};

TEST_P(GonePort, IsOneMessageAndTheLinkStaysOffline) {
    const std::string gone = gateway(1).path();
    const int32_t goneChoice = portAction(gone);
    ASSERT_GE(goneChoice, 100);
    Prompts prompts;
    prompts.on(1183, qel::mb::OK).on(1257, qel::mb::Cancel);
    switch (GetParam()) {
    case GoneWhen::Connect:
        replyOf(*driver, goneChoice);
        gateways[1].reset();
        replyOf(*driver, 58);
        break;
    case GoneWhen::ReconnectAfterALostLink:
        replyOf(*driver, goneChoice);
        replyOf(*driver, 58);
        ASSERT_EQ(resultOf(*driver, -42), "True");
        gateways[1].reset();
        replyOf(*driver, -36);
        ASSERT_EQ(resultOf(*driver, -44), "True");
        replyOf(*driver, -43);
        break;
    case GoneWhen::ChosenOnline:
        replyOf(*driver, 58);
        ASSERT_EQ(resultOf(*driver, -42), "True");
        gateways[1].reset();
        replyOf(*driver, goneChoice);
        break;
    }
    EXPECT_EQ(prompts.seen, std::vector<std::string>{gone + " " + T(1183)});
    EXPECT_EQ(resultOf(*driver, -42), "False");
}

std::string nameOf(const ::testing::TestParamInfo<GoneWhen>& info) {
    switch (info.param) {
    case GoneWhen::Connect:
        return "Connect";
    case GoneWhen::ReconnectAfterALostLink:
        return "ReconnectAfterALostLink";
    case GoneWhen::ChosenOnline:
        return "ChosenOnline";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Connection, GonePort,
                         ::testing::Values(GoneWhen::Connect, GoneWhen::ReconnectAfterALostLink,
                                           GoneWhen::ChosenOnline),
                         nameOf);

TEST_F(TwoPorts, APortChosenOfflineIsOnlyRemembered) {
    const std::string other = gateway(1).path();
    const int32_t index = portAction(other);
    ASSERT_GE(index, 100);
    EXPECT_TRUE(portMarked(gateway(0).path()));

    EXPECT_EQ(replyOf(*driver, index), "Node-1");
    EXPECT_TRUE(portMarked(other));
    EXPECT_FALSE(portMarked(gateway(0).path()));
    EXPECT_EQ(resultOf(*driver, -42), "False");
    EXPECT_EQ(gateway(0).sim.frameCount() + gateway(1).sim.frameCount(), 0u);

    // Connecting uses it.
    replyOf(*driver, 58);
    EXPECT_EQ(resultOf(*driver, -42), "True");
    EXPECT_EQ(gateway(0).sim.frameCount(), 0u);
    EXPECT_EQ(gateway(1).framesOf(0x30).size(), 1u);
}

TEST_F(TwoPorts, APortChosenOnlineMovesTheLinkAndAsksWhileNoFieldbusAnswers) {
    replyOf(*driver, 58);
    ASSERT_EQ(resultOf(*driver, -42), "True");
    gateway(0).sim.clearFrames();

    Prompts prompts;
    replyOf(*driver, portAction(gateway(1).path()));
    EXPECT_EQ(resultOf(*driver, -42), "True");
    EXPECT_EQ(gateway(1).framesOf(0x30).size(), 1u);
    EXPECT_TRUE(portIsFree(gateway(0).path()));
    EXPECT_TRUE(prompts.seen.empty());

    // Fieldbus type 0: Retry or Cancel; Cancel leaves the link offline on the new port.
    {
        auto g = gateway(0).sim.lock();
        g->statusRecord[8] = 0;
        g->statusRecord[9] = 0;
    }
    prompts.on(1257, qel::mb::Cancel);
    replyOf(*driver, portAction(gateway(0).path()));
    EXPECT_EQ(prompts.seen, std::vector<std::string>{T(1257)});
    EXPECT_EQ(resultOf(*driver, -42), "False");
    EXPECT_TRUE(portMarked(gateway(0).path()));
    EXPECT_EQ(gateway(0).framesOf(0x30).size(), 1u);
}

// A silent gateway on the new port: no lost link is reported for a move never made; the
// question comes after the wait box.
TEST_F(TwoPorts, APortChosenOnlineWithASilentGatewayAsksAfterTheWaitBox) {
    replyOf(*driver, 58);
    ASSERT_EQ(resultOf(*driver, -42), "True");
    gateway(1).sim.addFault(FaultRule{.silent = true});
    Prompts prompts;
    prompts.on(1257, qel::mb::Cancel);
    replyOf(*driver, portAction(gateway(1).path()));
    EXPECT_EQ(prompts.seen, std::vector<std::string>{T(1257)});
    EXPECT_TRUE(prompts.overWaitBox.empty());
    EXPECT_EQ(resultOf(*driver, -42), "False");
    EXPECT_TRUE(portIsFree(gateway(1).path()));
}

TEST_F(TwoPorts, AnIndexPastThePortListIsNotRecognized) {
    // The machine's own ports may be listed besides the two gateways.
    const int32_t past =
        100 + static_cast<int32_t>(driver->options->select_nodes("//*[@Type='PortsMenu']").size());
    ASSERT_GE(past, 102);
    std::string key = "Node-1";
    try {
        driver->action(past, key);
        ADD_FAILURE() << "no error";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrAbort);
        EXPECT_EQ(e.description(), "Action Index " + std::to_string(past) + " not recognized");
    }
}

TEST_F(Connection, RefreshFindsANewPortForThePortsMenu) {
    Gateway added;
    ASSERT_EQ(portAction(added.path()), 0);
    extraPorts.reset(); // puts the variable back first
    extraPorts = std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS",
                                                        gateway().path() + ":" + added.path());
    EXPECT_EQ(resultOf(*driver, -50), "");
    const int32_t index = portAction(added.path());
    ASSERT_GE(index, 100);
    replyOf(*driver, index);
    EXPECT_TRUE(portMarked(added.path()));
}

// The start options, on the object made in the test program to see the switches' effect.
using StartOptions = LinkFixture;

TEST_F(StartOptions, SwitchesCountOnlyAsWholeArgumentsInTheirLetterCase) {
    struct Case {
        const char* options;
        bool useRegistry;
        bool portListing;      // the "dev" switch, exactly so
        bool listingOnRefresh; // ... in any letter case, for the refresh of the ports
    };
    const Case cases[] = {
        {"", false, false, false},
        {"dev", false, true, true},
        {"DEV useREGISTRY", true, false, true},
        {"/dev/ttyS0 UseRegistryX devel", false, false, false},
        {"x\tdev\tUseRegistry", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        driver.reset();
        object.reset();
        object = qel::makeObject<kiv::CQELGenericXMLConfig>(nullptr);
        driver = std::make_unique<qel::test::PluginDriver>(
            qel::ComPtr<qel::IQELGenericXMLConfig>(object.get()));
        driver->start();
        startLink(c.options);
        EXPECT_EQ(state().StartOptions, c.options);
        EXPECT_EQ(state().UseRegistry, c.useRegistry);
        EXPECT_EQ(state().Link().portListing() != nullptr, c.portListing);
        EXPECT_EQ(resultOf(*driver, -50), "");
        EXPECT_EQ(state().Link().portListing() != nullptr, c.listingOnRefresh);
        EXPECT_TRUE(state().LinkInitialised);
        EXPECT_EQ(resultOf(*driver, -42), "False");
    }
}

TEST_F(StartOptions, WithoutAnySerialPortTheErrorIsShownAndTheStartGoesOn) {
    driver.reset();
    object.reset();
    object = qel::makeObject<kiv::CQELGenericXMLConfig>(nullptr);
    state().Link().setPortSource([] { return std::vector<kiv::SerialPortEntry>{}; });
    driver = std::make_unique<qel::test::PluginDriver>(
        qel::ComPtr<qel::IQELGenericXMLConfig>(object.get()));
    driver->start();
    ASSERT_EQ(state().Link().PortCount(), 0);
    std::string key = "UseRegistry";
    try {
        driver->action(-11, key);
        ADD_FAILURE() << "no error";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), qel::kErrShowAndGoOn);
        EXPECT_EQ(e.description(), T(1057));
    }
    EXPECT_TRUE(state().UseRegistry);
    EXPECT_TRUE(state().LinkInitialised);
    EXPECT_EQ(resultOf(*driver, -42), "False");
}

} // namespace
} // namespace kivfront
