/*
 * Registers handlers on a simulator that answer commands from run states, live memory and a
 * responder. No timer drives the live memory: advance() works out from the clock what growth is
 * due when a memory read or a start or stop request comes in. The handlers use the state through
 * stateUnlocked(), while the public methods that touch the same members take the simulator's lock
 * first.
 */
#include "MonitorGateway.h"

#include <algorithm>

namespace qel::sim {

namespace {

std::vector<Reply> answer(uint8_t cmd, Bytes data) {
    return {Reply{makeFrame(cmd, std::move(data))}};
}

} // namespace

MonitorGateway::MonitorGateway(GatewaySimulator& sim) : sim_(sim) {
    auto node = [this](bool run) {
        return [this, run](GatewaySimulator& s, const ReceivedFrame& f) {
            const Bytes d = f.data();
            if (d.size() != 1) {
                // A refusal carries the command with its top bit set, so 0x40 is refused as 0xC0.
                return answer(static_cast<uint8_t>(f.command() | 0x80), {0x02});
            }
            // Growth up to now must be settled under the old run state; switching first would
            // credit or drop the time before the request.
            advance(s.stateUnlocked(), Clock::now());
            nodes_[d[0]] = run;
            return answer(f.command(), {0});
        };
    };
    auto network = [this](bool run) {
        return [this, run](GatewaySimulator& s, const ReceivedFrame& f) {
            advance(s.stateUnlocked(), Clock::now());
            network_ = run;
            return answer(f.command(), {0});
        };
    };
    sim_.setHandler(0x40, node(true));
    sim_.setHandler(0x41, node(false));
    sim_.setHandler(0x42, network(true));
    sim_.setHandler(0x43, network(false));
    sim_.setHandler(0x32, [this](GatewaySimulator& s, const ReceivedFrame&) {
        const GatewayState& st = s.stateUnlocked();
        // A fixed answer in the state takes precedence over the responder.
        return answer(0x32, st.telegramAnswer ? *st.telegramAnswer : responder_(st.lastTelegram));
    });
    sim_.setHandler(0x33, [this](GatewaySimulator& s, const ReceivedFrame& f) {
        advance(s.stateUnlocked(), Clock::now());
        const Bytes d = f.data();
        if (d.size() != 4) {
            return answer(0xB3, {0x02});
        }
        const auto& mem = s.stateUnlocked().fieldbusMemory;
        // The offset is big-endian and wraps at the memory's size, as does each byte read after
        // it.
        const size_t off = (size_t(d[0]) << 8 | d[1]) % mem.size();
        Bytes out;
        for (size_t i = 0; i < d[3]; ++i) {
            out.push_back(mem[(off + i) % mem.size()]);
        }
        return answer(0x33, out);
    });
}

MonitorGateway::~MonitorGateway() {
    // The handlers refer to this object: the commands go unanswered from now on.
    for (uint8_t cmd : {0x32, 0x33, 0x40, 0x41, 0x42, 0x43}) {
        sim_.removeHandler(cmd);
    }
}

void MonitorGateway::addLiveRange(uint8_t node, int address, int length,
                                  std::chrono::milliseconds period) {
    auto locked = sim_.lock();
    ranges_.push_back({node, address, length, period, Clock::now()});
}

bool MonitorGateway::nodeRunning(uint8_t node) const {
    auto locked = sim_.lock();
    const auto it = nodes_.find(node);
    return it == nodes_.end() || it->second;
}

bool MonitorGateway::networkRunning() const {
    auto locked = sim_.lock();
    return network_;
}

void MonitorGateway::setResponder(Responder responder) {
    auto locked = sim_.lock();
    responder_ = std::move(responder);
}

void MonitorGateway::advance(GatewayState& state, Clock::time_point now) {
    for (LiveRange& r : ranges_) {
        const auto it = nodes_.find(r.node);
        const bool running = network_ && (it == nodes_.end() || it->second);
        // Whole periods only: 250 ms at a period of 100 ms gives 2, and the remaining 50 ms count
        // next time. A period of zero or less never grows.
        const auto periods = r.period.count() > 0 ? (now - r.since) / r.period : 0;
        // Moves on even while stopped, so that a restart does not catch up on the time stood
        // still.
        r.since += r.period * periods;
        if (!running || periods == 0) {
            continue;
        }
        for (int i = 0; i < r.length; ++i) {
            auto& b = state.fieldbusMemory[static_cast<size_t>(r.address + i) %
                                           state.fieldbusMemory.size()];
            b = static_cast<uint8_t>(b + periods);
        }
    }
}

Bytes MonitorGateway::answerTelegram(const Bytes& telegram) {
    if (telegram.size() < 6 || telegram[1] != 0x03) {
        return telegram;
    }
    const int first = telegram[2] << 8 | telegram[3];
    // At most 125 registers, so that the byte count, 250, fits in its single byte.
    const int count = std::min(telegram[4] << 8 | telegram[5], 125);
    Bytes out = {telegram[0], 0x03, static_cast<uint8_t>(2 * count)};
    for (int i = 0; i < count; ++i) {
        const int reg = first + i;
        out.push_back(static_cast<uint8_t>(reg >> 8));
        out.push_back(static_cast<uint8_t>(reg));
    }
    // The CRC covers everything before it and goes out low byte first.
    const uint16_t crc = crc16Modbus(out);
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return out;
}

} // namespace qel::sim
