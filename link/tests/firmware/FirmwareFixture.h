#pragma once
// The library on the simulated gateway's pseudo-terminal, and firmware files in a temporary folder.
#include "FirmwareLink.h"
#include "GatewaySimulator.h"
#include "SRecord.h"
#include "SRecordText.h"
#include "gwycom.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

namespace fwtest {

class FirmwareLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.errorText();
        sim.setTimeScale(0.1);
        GWYCOM_Init(nullptr, 0);
        ASSERT_EQ(GWYCOM_OpenComPort(sim.devicePath().c_str()), 1);
    }
    void TearDown() override {
        GWYCOM_Close();
        sim.stop();
    }

    std::string file(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        writeFile(path, text);
        return path.string();
    }

    // The final status of the request that just ran.
    static int16_t collect() {
        uint8_t length = 0;
        const uint8_t* data = nullptr;
        int16_t status;
        while ((status = GWYCOM_CommandResponse(&length, &data)) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return status;
    }

    int16_t run(gwycom::FirmwareRequest kind, const std::string& path) {
        EXPECT_EQ(gwycom::startFirmwareRequest(kind, path.c_str(), timing), 0);
        return collect();
    }

    size_t framedCount(uint8_t cmd) const {
        size_t n = 0;
        for (const auto& f : sim.frames())
            if (f.bytes.size() < 290 && f.command() == cmd)
                ++n;
        return n;
    }

    qel::sim::GatewaySimulator sim;
    // A folder of the test's own, gone with it (a parameterised test's name holds a '/').
    qel::test::TempDir files;
    std::filesystem::path dir = files.path();
    // Every wait of the downloads ten times shorter; the serial transactions keep their timing.
    gwycom::FirmwareTiming timing = gwycom::FirmwareTiming::scaledDown(10);
};

} // namespace fwtest
