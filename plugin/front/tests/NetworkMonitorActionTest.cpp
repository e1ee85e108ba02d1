// The sub-network menu's network monitor (action 26): what the front hands the window.
#include "FrontTestSupport.h"

#include "plugin/model/CModbusCommands.h"

namespace kivfront {
namespace {

// Stands a recorder in for the front's windows, so that action 26 can be fired without opening
// one: the fixture installs it before the test body runs, and the test then compares the recorded
// arguments with the state it set.
class NetworkMonitorWindows : public kiv::FrontWindows {
public:
    struct Shown {
        bool icons;
        // Kept as an address, so the test can tell the state's own link from a copy.
        kiv::gwycfgDecl* link;
        pugi::xml_node config;
        int32_t scheme;
        std::string inName, outName;
    };
    std::vector<Shown> shown;
    void ShowNetworkMonitor(const qel::PicturePtr& icon, const qel::PicturePtr& start,
                            const qel::PicturePtr& stop, kiv::gwycfgDecl& link, pugi::xml_node,
                            pugi::xml_node config, int32_t scheme, const std::string& inName,
                            const std::string& outName) override {
        // The null checks come first because the pixel comparison dereferences both images;
        // differing pixels at (8, 8) rule out one image passed twice.
        shown.push_back({icon && start && stop && !start->isNull() && !stop->isNull() &&
                             start->pixelColor(8, 8) != stop->pixelColor(8, 8),
                         &link, config, scheme, inName, outName});
    }
};

class NetworkMonitorAction : public InProcessFixture {
protected:
    NetworkMonitorAction() {
        useProtocol(1, 1);
        useNewConfiguration();
        windows = std::make_shared<NetworkMonitorWindows>();
        object->SetWindows(windows);
    }
    std::shared_ptr<NetworkMonitorWindows> windows;
};

TEST_F(NetworkMonitorAction, OpensTheMonitorWithTheCommandNames) {
    state().MessageScheme = 3;
    ASSERT_TRUE(state().Commands);
    state().Commands->InName = "Rx";
    state().Commands->OutName = "Tx";
    std::string key = driver->keyAt("//*[@Type='Node']");
    // The action can write its reply into key, hence the copy.
    const std::string before = key;
    driver->action(26, key);
    ASSERT_EQ(windows->shown.size(), 1u);
    const auto& s = windows->shown[0];
    EXPECT_TRUE(s.icons) << "window icon and the Start and Stop images";
    EXPECT_EQ(s.link, &state().Link());
    // The leading // searches from the document root, whichever of its nodes was passed.
    EXPECT_TRUE(s.config.select_node("//*[@Type='Node']"));
    EXPECT_EQ(s.scheme, 3);
    EXPECT_EQ(s.inName, "Rx");
    EXPECT_EQ(s.outName, "Tx");
    EXPECT_EQ(key, before) << "no reply words";
}

} // namespace
} // namespace kivfront
