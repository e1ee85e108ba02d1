// The node menu's monitor (action 18) against the simulated gateway: what the front hands the
// window, the status poll kept off while it is open, and nothing opened while a request other
// than the poll's still runs.
#include "LinkTestSupport.h"

#include "platform/AutomationError.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/CModbusCommands.h"

#include <functional>
#include <map>

namespace kivfront {
namespace {

using namespace std::chrono_literals;

class MonitorWindows : public kiv::FrontWindows {
public:
    struct Shown {
        std::map<std::string, bool> images; // key: a picture came
        kiv::gwycfgDecl* link;
        kiv::CModbusCommands* commands;
        int32_t scheme;
        std::string nodeKey;
    };
    std::vector<Shown> shown;
    // Runs while the window is "open".
    std::function<void()> whileOpen;

    void ShowNodeMonitor(const qel::PicturePtr& icon,
                         const std::map<std::string, qel::PicturePtr>& images,
                         kiv::gwycfgDecl& link, std::shared_ptr<kiv::CModbusCommands> commands,
                         const std::vector<std::string>&, const std::vector<std::string>&,
                         int32_t scheme, pugi::xml_node, pugi::xml_node, const std::string& nodeKey,
                         const std::function<int32_t()>&) override {
        Shown s{{}, &link, commands.get(), scheme, nodeKey};
        s.images["icon"] = icon && !icon->isNull();
        for (const auto& [key, picture] : images) {
            s.images[key] = picture && !picture->isNull();
        }
        shown.push_back(s);
        if (whileOpen) {
            whileOpen();
        }
    }
};

class NodeMonitorAction : public LinkFixture {
protected:
    NodeMonitorAction() {
        object->SetWindows(monitors);
        startLink();
        goOnline();
        driver->useConfiguration("<Config><Device Type=\"Sub-network\" Name=\"S\">"
                                 "<Node Type=\"Node\" Name=\"N\"/></Device></Config>");
        node = driver->keyAt("//*[@Type='Node']");
    }
    // Action 18 on the node; its caption ("" when it returned at once).
    std::string open() {
        std::string key = node;
        return driver->action(18, key);
    }

    std::shared_ptr<MonitorWindows> monitors = std::make_shared<MonitorWindows>();
    std::string node;
};

TEST_F(NodeMonitorAction, OpensOnTheNodeWithThePollKeptOff) {
    state().MessageScheme = 1;
    bool inhibited = false;
    size_t pollsWhileOpen = 1;
    monitors->whileOpen = [&] {
        inhibited = state().PollInhibit;
        replyOf(*driver, -18);
        pollsWhileOpen = gateway().sim.frameCount(0x00);
    };
    EXPECT_FALSE(open().empty()) << "the caption";
    ASSERT_EQ(monitors->shown.size(), 1u);
    const auto& s = monitors->shown[0];
    EXPECT_EQ(s.nodeKey, node);
    EXPECT_EQ(s.link, &state().Link());
    EXPECT_EQ(s.commands, state().Commands.get()) << "shared, not copied";
    EXPECT_EQ(s.scheme, 1);
    for (const char* key :
         {"icon", "Command", "Start", "Stop", "Send", "StartTimer", "StopTimer", "Refresh"}) {
        EXPECT_TRUE(s.images.count(key) && s.images.at(key)) << key;
    }
    EXPECT_TRUE(inhibited);
    EXPECT_EQ(pollsWhileOpen, 0u) << "no poll starts while the monitor is open";
    EXPECT_FALSE(state().PollInhibit);

    // A window that fails still lets the poll start again.
    monitors->whileOpen = [] { throw qel::AutomationError(5, "frmMonitorNode", "failed"); };
    EXPECT_THROW(open(), qel::AutomationError);
    EXPECT_FALSE(state().PollInhibit);
}

TEST_F(NodeMonitorAction, NothingOpensWhileAnotherRequestRuns) {
    gateway().sim.addFault(qel::sim::FaultRule{.command = 0x33, .delay = 400ms});
    ASSERT_EQ(state().Link().MonReadFbDataRequest(10, 2), 0);
    EXPECT_EQ(open(), "") << "returns at once";
    EXPECT_TRUE(monitors->shown.empty());
    EXPECT_FALSE(state().PollInhibit);
    state().Link().WaitResponse();

    // The request that runs is the status poll's: the monitor opens.
    gateway().sim.addFault(qel::sim::FaultRule{.command = 0x00, .delay = 400ms});
    replyOf(*driver, -18);
    ASSERT_TRUE(state().PollPending);
    open();
    EXPECT_EQ(monitors->shown.size(), 1u);
}

} // namespace
} // namespace kivfront
