#pragma once
// What the gateway does for the online monitors, added to a simulator: the run states of the
// sub-network's nodes and of the network itself (0x40 to 0x43), live I/O memory whose ranges
// change at a set rate while their node and the network run and stand still while either is
// stopped, and telegram answers (0x32) computed from the telegram the last 0x31 brought.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "GatewaySimulator.h"

namespace qel::sim {

class MonitorGateway {
public:
    // Computes a node's answer from a telegram.
    using Responder = std::function<Bytes(const Bytes& telegram)>;

    // Installs the handlers on sim; they leave with this object.
    explicit MonitorGateway(GatewaySimulator& sim);
    ~MonitorGateway();
    MonitorGateway(const MonitorGateway&) = delete;
    MonitorGateway& operator=(const MonitorGateway&) = delete;

    // Every `period` while `node` and the network run, each byte of address..address+length-1
    // grows by one (wrapping at 256).
    void addLiveRange(uint8_t node, int address, int length, std::chrono::milliseconds period);
    // Run states as the start and stop requests left them: every node and the network run until
    // stopped.
    bool nodeRunning(uint8_t node) const;
    bool networkRunning() const;
    // Replaces the node's answer; the default answers a register read (function 3) with the
    // registers' numbers as their values and echoes anything else, both with the CRC of the line.
    void setResponder(Responder responder);

    // The default responder.
    static Bytes answerTelegram(const Bytes& telegram);

private:
    struct LiveRange {
        uint8_t node;
        int address;
        int length;
        std::chrono::milliseconds period;
        Clock::time_point since; // the last whole period counted
    };
    // Brings the live ranges up to `now` (under the simulator's lock).
    void advance(GatewayState& state, Clock::time_point now);

    GatewaySimulator& sim_;
    std::vector<LiveRange> ranges_;
    std::map<uint8_t, bool> nodes_;
    bool network_ = true;
    Responder responder_ = &MonitorGateway::answerTelegram;
};

} // namespace qel::sim
