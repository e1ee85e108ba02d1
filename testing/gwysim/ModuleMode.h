#pragma once
// The fieldbus module behind the gateway, for the module firmware download: framed commands 0x13
// (erase), 0x14 (erase run), 0x15 (header), 0x16 / 0x17 (block halves), 0x18 (end) and the reset
// 0x01. It stores the header and every block and checks order, block numbers and the program CRC.
//
//   auto module = ModuleMode::install(sim);
//   module->faults().refuse.insert(0x15);   // answer 0x15 with [01]
//   sim.addFault({.command = 0x13, .silent = true}); // silence and bad answers: the framed faults
//   module->header(); module->flash(); module->blocks(); module->errors();
#include "GatewaySimulator.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qel::sim {

class ModuleMode : public std::enable_shared_from_this<ModuleMode> {
public:
    static constexpr size_t FlashSize = 0x100000;

    struct Faults {
        std::set<uint8_t> refuse; // answer these commands with first data byte 1
    };

    // Installs the handlers of 0x13-0x18 and 0x01 on the simulator's framed mode.
    static std::shared_ptr<ModuleMode> install(GatewaySimulator& sim);

    Faults& faults() { return faults_; } // set before the download starts
    Bytes header() const;                // the 12 bytes of 0x15
    std::vector<uint8_t> flash() const;
    std::map<int, Bytes> blocks() const;   // block number -> its 256 bytes
    std::vector<uint8_t> commands() const; // commands in the order received
    bool endAccepted() const;              // 0x18 came with the right program CRC
    bool reset() const;                    // 0x01 came after the end
    std::vector<std::string> errors() const;

private:
    std::vector<Reply> handle(const ReceivedFrame& f);
    void error(std::string text);

    mutable std::mutex m_;
    Faults faults_;
    Bytes header_;
    Bytes flash_ = Bytes(FlashSize, 0xFF);
    std::map<int, Bytes> blocks_;
    std::vector<uint8_t> commands_;
    int pendingBlock_ = 0; // block number of the last 0x16, waiting for its 0x17
    Bytes pendingFirstHalf_;
    int lastBlock_ = 0;
    bool endAccepted_ = false;
    bool reset_ = false;
    std::vector<std::string> errors_;
};

} // namespace qel::sim
