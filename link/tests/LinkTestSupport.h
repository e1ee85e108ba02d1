#pragma once
// Shared set-up for the link tests: the library initialised (log on), a simulated gateway on a
// pseudo-terminal with the library's port open on it, and result collection as the plug-in does.
#include "DebugForm.h"
#include "GatewaySimulator.h"
#include "LinkState.h"
#include "gwycom.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace linktest {

using namespace std::chrono_literals;
using qel::sim::Bytes;
using Clock = std::chrono::steady_clock;

struct Collected {
    int16_t status = -1;
    Bytes data;
};

// Polls GWYCOM_CommandResponse until it stops answering busy; copies the answer at once.
inline Collected collect(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto until = Clock::now() + limit;
    Collected c;
    for (;;) {
        uint8_t length = 0;
        const uint8_t* data = nullptr;
        c.status = GWYCOM_CommandResponse(&length, &data);
        if (c.status != 1) {
            if (length && data)
                c.data.assign(data, data + length);
            return c;
        }
        if (Clock::now() > until) {
            ADD_FAILURE() << "request did not end";
            return c;
        }
        std::this_thread::sleep_for(2ms);
    }
}

inline std::string logText() {
    auto& d = gwycom::lib().debug;
    return d ? d->text() : std::string();
}

inline double secondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.errorText();
        GWYCOM_Init(nullptr, 1);
        ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);
    }
    void TearDown() override { GWYCOM_Close(); }

    qel::sim::GatewaySimulator sim;
};

} // namespace linktest
