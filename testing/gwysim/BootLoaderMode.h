#pragma once
// The gateway's boot loader for the firmware download: 290-byte mailbox telegrams instead of STX
// frames. Entered when the framed mode receives 0x12, or from the start ("already in the boot
// loader"). It answers each message with its header (information AND 0x3FFF) and checks what it
// receives: message order, block numbers and addresses, and the program CRC of the end message.
//
//   auto boot = BootLoaderMode::install(sim);        // 0x12 enters it
//   auto boot = BootLoaderMode::install(sim, true);  // the gateway starts in its boot loader
//   boot->faults().refuse[{0x4004, 2}] = 6;          // refuse block messages six times
//   boot->done(); boot->flash(); boot->errors();      // after the download
#include "GatewaySimulator.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel::sim {

class BootLoaderMode : public Mode, public std::enable_shared_from_this<BootLoaderMode> {
public:
    static constexpr size_t TelegramSize = 290;
    static constexpr size_t FlashSize = 0x100000;

    // (information word without bits 14/15, command word) of a message.
    using Kind = std::pair<uint16_t, uint16_t>;
    static constexpr Kind Erase1{0x0006, 1}, Erase2{0x0006, 2}, Erase3{0x0006, 3};
    static constexpr Kind Begin{0x0004, 1}, Block{0x0004, 2}, End{0x0004, 3};

    struct Faults {
        std::map<Kind, int> refuse; // answer with bit 14 set this many times
        std::set<Kind> silent;      // never answer these
        bool answerErase = false;   // answer the erase message (a real gateway does not)
        // Block number -> whether a good answer follows the one with a bad CRC.
        std::map<int, bool> badCrcBlockAnswer;
        bool corruptFlash = false; // a flash byte flips before the end message's CRC check
        std::map<Kind, size_t> trailingJunk; // bytes of noise sent right after the answer
        int closeLineAtBlock = 0; // > 0: the line goes away instead of this block's answer
    };

    // Installs the 0x12 handler (enters this mode, no answer); `startInBootLoader` also sets the
    // mode at once. The mode goes back to the framed mode one second after a good end message.
    static std::shared_ptr<BootLoaderMode> install(GatewaySimulator& sim,
                                                   bool startInBootLoader = false);

    void onBytes(GatewaySimulator& sim, const uint8_t* data, size_t size,
                 Clock::time_point now) override;
    void onIdle(GatewaySimulator& sim, Clock::time_point now) override;

    // Everything below is safe from any thread.
    Faults& faults() { return faults_; } // set before the download starts
    bool done() const;                   // an end message with the right CRC came
    std::vector<uint8_t> flash() const;
    std::set<uint32_t> writtenBlocks() const; // addresses of the blocks written
    uint16_t endCrc() const;                  // program CRC of the end message
    uint32_t endStart() const;                // start + 1 of the end message
    uint32_t endCrcTop() const;
    std::string updatedText() const;
    std::vector<Kind> received() const; // good telegrams in order (resends included)
    std::vector<std::string> errors() const;
    int badTelegrams() const;

    // The calculator's CRC (the standard CRC-16/MODBUS with its bytes swapped).
    static uint16_t programCrc(const uint8_t* data, size_t size);

private:
    void handle(GatewaySimulator& sim, const Bytes& t, Clock::time_point now);
    void error(std::string text);

    mutable std::mutex m_;
    Faults faults_;
    Bytes buf_;
    Clock::time_point last_{};
    Bytes flash_ = Bytes(FlashSize, 0xFF);
    std::set<uint32_t> written_;
    std::vector<Kind> received_;
    std::vector<std::string> errors_;
    int bad_ = 0;
    bool done_ = false;
    std::optional<Clock::time_point> backToFramed_;
    uint16_t lastMessageNumber_ = 0;
    bool anyMessage_ = false;
    int lastBlock_ = 0;
    int frameCount_ = 0;
    std::optional<uint32_t> blockStart_;
    uint16_t endCrc_ = 0;
    uint32_t endStart_ = 0, endCrcTop_ = 0;
    std::string updated_;
};

} // namespace qel::sim
