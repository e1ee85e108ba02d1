#pragma once
// A simulated gateway on a pseudo-terminal and the plug-in's link wrappers bound to the real link
// library, online on it, with the shipped language texts; and a small configuration to monitor.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "GatewaySimulator.h"
#include "MonitorGateway.h"
#include "language/Parlance.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/TestEnvironment.h"

namespace kivmon {

// The gateway and the link online on it (also used by the benchmarks).
class OnlineLink {
public:
    OnlineLink() = default;
    ~OnlineLink();
    OnlineLink(const OnlineLink&) = delete;
    OnlineLink& operator=(const OnlineLink&) = delete;
    // Starts the gateway and takes the link online; false with a reason when it cannot.
    bool start(std::string& why);
    // The (offset, length) of every 0x33 request the gateway received, in order.
    std::vector<std::pair<int, int>> memoryReads() const;
    // The data of every frame with this command byte the gateway received, in order.
    std::vector<qel::sim::Bytes> dataOf(uint8_t command) const;
    std::string text(int32_t n) { return lang.GetString(n); }

    qel::sim::GatewaySimulator sim;
    qel::sim::MonitorGateway gateway{sim};
    std::optional<qel::test::ScopedEnv> extraPorts;
    qel::Parlance lang;
    std::unique_ptr<kiv::gwycfgDecl> link;
};

class MonitorLink : public ::testing::Test, public OnlineLink {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(start(why)) << why;
    }
};

// Definitions the monitors read, with their defaults.
extern const char* const kOptions;
// A gateway element (handshake, debug counters) and one node "N1" with slave address 17 whose
// transaction holds the given data objects (address, length).
std::string nodeConfig(int handshake, const std::vector<std::pair<int, int>>& data, int debug = 0,
                       const std::string& extra = {});

} // namespace kivmon
