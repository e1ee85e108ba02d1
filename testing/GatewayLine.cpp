/*
 * Joins a simulated gateway to the real link library for a test. start() must succeed before
 * goOnline(), which uses the link created there. dataOf() reads what arrived from the simulator's
 * frames, not from the link.
 */
#include "testing/GatewayLine.h"

#include "testing/TestFolders.h"

namespace qel::test {

bool GatewayLine::start(std::string& why) {
    if (!sim.start()) {
        why = sim.errorText();
        return false;
    }
    // Set before FindPorts below, so that the search already has the simulated port.
    extraPorts.emplace("QELCONFIG_EXTRA_PORTS", sim.devicePath());
    const std::string bin = binDir().string();
    lang.setPath(bin + "/lang");
    lang.setAppID(kPluginAppID);
    lang.setLCID(1033);
    link = std::make_unique<kiv::gwycfgDecl>([this](int32_t n) { return lang.GetString(n); });
    link->bindLibrary(bin + "/libgwycom.so");
    link->api().Init(nullptr, 0);
    link->SetOffline(true);
    link->setLinkLossReported(false);
    link->FindPorts(false);
    return true;
}

bool GatewayLine::goOnline(std::string& why) {
    link->setCurrentPort(sim.devicePath());
    link->SetOffline(false);
    if (link->IsOffline()) {
        why = "the link did not go online";
        return false;
    }
    return true;
}

// The link is still null when the simulator did not start, and then nothing is closed.
GatewayLine::~GatewayLine() {
    if (link) {
        link->api().Close();
    }
}

std::vector<sim::Bytes> GatewayLine::dataOf(uint8_t command) const {
    std::vector<sim::Bytes> out;
    for (const auto& f : sim.frames()) {
        if (f.command() == command) {
            out.push_back(f.data());
        }
    }
    return out;
}

} // namespace qel::test
