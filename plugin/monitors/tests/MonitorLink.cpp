/*
 * Builds the one-node configuration to monitor, takes the link offline before the gateway is
 * destroyed, and picks the memory reads out of the recorded frames.
 */
#include "MonitorLink.h"

namespace kivmon {

std::string nodeConfig(int handshake, const std::vector<std::pair<int, int>>& data, int debug,
                       const std::string& extra) {
    return "<Configuration>" + qel::test::gatewayElement(handshake, debug) +
           "<Device Type=\"Node\" Name=\"Pump\" NodeKey=\"N1\">"
           "<Property Name=\"[SlaveAddress]\" Value=\"17\"/>" +
           extra + "<Device Type=\"Transaction\" Name=\"T1\">" + qel::test::dataObjects(data) +
           "</Device></Device></Configuration>";
}

OnlineLink::~OnlineLink() {
    if (link) {
        link->SetOffline(true);
    }
}

std::vector<std::pair<int, int>> OnlineLink::memoryReads() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& f : sim.frames()) {
        if (f.command() == 0x33) {
            const auto d = f.data();
            // The offset is two bytes, high byte first: 0x02 and 0x58 give 512 + 88 = 600. The
            // length is the fourth byte; the third is skipped.
            out.emplace_back(d[0] << 8 | d[1], d[3]);
        }
    }
    return out;
}

} // namespace kivmon
