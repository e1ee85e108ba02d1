#pragma once
// The simulated gateway with what it does for the monitors, and the link online on it; and a
// small configuration to monitor.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MonitorGateway.h"
#include "testing/AreaOptions.h"
#include "testing/GatewayLine.h"

namespace kivmon {

// The gateway and the link online on it (also used by the benchmarks).
class OnlineLink : public qel::test::GatewayLine {
public:
    ~OnlineLink();
    // Starts the gateway and takes the link online; false with a reason when it cannot.
    bool start(std::string& why) { return GatewayLine::start(why) && goOnline(why); }
    // The (offset, length) of every 0x33 request the gateway received, in order.
    std::vector<std::pair<int, int>> memoryReads() const;

    qel::sim::MonitorGateway gateway{sim};
};

class MonitorLink : public ::testing::Test, public OnlineLink {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(start(why)) << why;
    }
};

// The gateway element with the handshake and debug settings, and one node "N1" with slave address
// 17 whose transaction holds the given data objects (address, length).
std::string nodeConfig(int handshake, const std::vector<std::pair<int, int>>& data, int debug = 0,
                       const std::string& extra = {});

} // namespace kivmon
