#pragma once
// For tests and benchmarks that talk to a gateway through the real serial code: the simulated
// gateway on a pseudo-terminal, listed among the machine's ports, and the plug-in's link wrappers
// bound to the real link library with the shipped language texts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GatewaySimulator.h"
#include "language/Parlance.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/TestEnvironment.h"

namespace qel::test {

class GatewayLine {
public:
    GatewayLine() = default;
    ~GatewayLine();
    GatewayLine(const GatewayLine&) = delete;
    GatewayLine& operator=(const GatewayLine&) = delete;

    // Starts the gateway and sets the link up as the plug-in does at its link initialisation:
    // offline, the ports listed. False with a reason when it cannot.
    bool start(std::string& why);
    // Takes the link online on the gateway; false with a reason when it stays offline.
    bool goOnline(std::string& why);
    // The data of every frame with this command byte the gateway received, in order.
    std::vector<sim::Bytes> dataOf(uint8_t command) const;
    std::string text(int32_t n) { return lang.GetString(n); }

    sim::GatewaySimulator sim;
    std::optional<ScopedEnv> extraPorts;
    Parlance lang;
    std::unique_ptr<kiv::gwycfgDecl> link;
};

} // namespace qel::test
