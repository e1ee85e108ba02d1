/*
 * Plays the module's side of a firmware download: one handler per command feeds each frame to
 * handle(), which tracks the order, assembles the blocks into a flash image and checks the program
 * CRC at the end. The header from 0x15 sets the block count, base address and CRC that the later
 * commands are judged by. Deviations in order, size or block number are only collected as text,
 * while the answer still reports success. The accessors hand out copies under the mutex that
 * handle() holds.
 */
#include "ModuleMode.h"

#include "BootLoaderMode.h"

#include <cstdio>

namespace qel::sim {

std::shared_ptr<ModuleMode> ModuleMode::install(GatewaySimulator& sim) {
    auto mode = std::make_shared<ModuleMode>();
    // The handlers hold only a weak reference, so the caller must keep the returned pointer. Once
    // it is gone, these commands get no answer.
    std::weak_ptr<ModuleMode> weak = mode;
    for (uint8_t cmd : {0x01, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18})
        sim.setHandler(cmd, [weak](GatewaySimulator&, const ReceivedFrame& f) {
            if (auto m = weak.lock())
                return m->handle(f);
            return std::vector<Reply>{};
        });
    return mode;
}

// Expects m_ to be held already, as it is in handle(); the mutex is not recursive, so locking here
// would deadlock.
void ModuleMode::error(std::string text) {
    errors_.push_back(std::move(text));
}

std::vector<Reply> ModuleMode::handle(const ReceivedFrame& f) {
    std::lock_guard g(m_);
    const uint8_t cmd = f.command();
    const Bytes d = f.data();
    const uint8_t prev = commands_.empty() ? 0 : commands_.back();
    commands_.push_back(cmd);
    bool ok = true;
    auto expectAfter = [&](std::initializer_list<uint8_t> allowed) {
        for (uint8_t a : allowed)
            if (prev == a)
                return;
        char buf[48];
        std::snprintf(buf, sizeof buf, "command 0x%02X after 0x%02X", cmd, prev);
        error(buf);
    };
    // Until a 12-byte header has come the count is 0, so each block number is reported as an
    // error.
    const int blockCount = header_.size() == 12 ? (header_[0] << 8 | header_[1]) : 0;
    const uint32_t base = header_.size() == 12
                              ? static_cast<uint32_t>(header_[4] << 24 | header_[5] << 16 |
                                                      header_[6] << 8 | header_[7])
                              : 0;
    switch (cmd) {
    case 0x13:
        // A new download starts over.
        header_.clear();
        blocks_.clear();
        lastBlock_ = pendingBlock_ = 0;
        endAccepted_ = reset_ = false;
        // Blocks that are never sent read as 0xFF in the CRC check. The command and error lists
        // are kept across downloads.
        std::fill(flash_.begin(), flash_.end(), 0xFF);
        break;
    case 0x14:
        expectAfter({0x13});
        break;
    case 0x15:
        expectAfter({0x14});
        if (d.size() != 12)
            error("header of " + std::to_string(d.size()) + " bytes");
        header_ = d;
        break;
    case 0x16: {
        expectAfter({0x15, 0x17});
        if (d.size() != 130) {
            error("first half of " + std::to_string(d.size()) + " bytes");
            break;
        }
        const int b = d[0] << 8 | d[1];
        // Numbers start at 1 and must rise, but gaps are allowed: after block 3, block 7 passes
        // and block 3 is an error.
        if (b <= lastBlock_ || b < 1 || b > blockCount)
            error("block " + std::to_string(b) + " after block " + std::to_string(lastBlock_) +
                  " of " + std::to_string(blockCount));
        pendingBlock_ = lastBlock_ = b;
        pendingFirstHalf_.assign(d.begin() + 2, d.end());
        break;
    }
    case 0x17: {
        expectAfter({0x16});
        if (d.size() != 128) {
            error("second half of " + std::to_string(d.size()) + " bytes");
            break;
        }
        Bytes block = pendingFirstHalf_;
        block.insert(block.end(), d.begin(), d.end());
        // Computed in 64 bits so that a high base cannot wrap past the range check. With base
        // 0x6000, block 37 lands at 0x6000 + 36 * 256 = 0x8400.
        const uint64_t at = base + 256ull * (pendingBlock_ - 1);
        if (pendingBlock_ >= 1 && at + 256 <= FlashSize) {
            std::copy(block.begin(), block.end(), flash_.begin() + static_cast<long>(at));
            blocks_[pendingBlock_] = block;
        } else {
            error("block outside the flash");
        }
        break;
    }
    case 0x18: {
        expectAfter({0x17});
        if (header_.size() != 12) {
            ok = false;
            break;
        }
        const uint16_t crc = static_cast<uint16_t>(header_[2] << 8 | header_[3]);
        const uint32_t crcTop = static_cast<uint32_t>(header_[8] << 24 | header_[9] << 16 |
                                                      header_[10] << 8 | header_[11]);
        // The module's program starts at its block base, except in the area whose blocks start
        // below the program.
        const uint32_t start = base == 0x6000 ? 0x8400 : base;
        // The byte at start is left out and the one at crcTop is the last covered. The two
        // comparisons come first because they keep the length positive and the range inside
        // flash_.
        ok = crcTop > start && crcTop < FlashSize &&
             BootLoaderMode::programCrc(flash_.data() + start + 1, crcTop - start) == crc;
        if (!ok)
            error("program CRC does not match");
        endAccepted_ = ok;
        break;
    }
    case 0x01:
        reset_ = prev == 0x18;
        break;
    default:
        break;
    }
    // Applied after the switch, so a refused command has still changed the state: a refused 0x18
    // can leave endAccepted_ true.
    if (faults_.refuse.count(cmd))
        ok = false;
    return {Reply{makeFrame(cmd, {static_cast<uint8_t>(ok ? 0 : 1)})}};
}

Bytes ModuleMode::header() const {
    std::lock_guard g(m_);
    return header_;
}

std::vector<uint8_t> ModuleMode::flash() const {
    std::lock_guard g(m_);
    return flash_;
}

std::map<int, Bytes> ModuleMode::blocks() const {
    std::lock_guard g(m_);
    return blocks_;
}

std::vector<uint8_t> ModuleMode::commands() const {
    std::lock_guard g(m_);
    return commands_;
}

bool ModuleMode::endAccepted() const {
    std::lock_guard g(m_);
    return endAccepted_;
}

bool ModuleMode::reset() const {
    std::lock_guard g(m_);
    return reset_;
}

std::vector<std::string> ModuleMode::errors() const {
    std::lock_guard g(m_);
    return errors_;
}

} // namespace qel::sim
