/*
 * Collects raw bytes into telegrams, checks each against the course of a download, copies block
 * data into a flash image and answers with the telegram's own header. onBytes() feeds handle(),
 * which does the checking, while onIdle() drops stale input and makes the delayed return to the
 * framed mode. Mistakes in order, numbering or addresses go to errors_ and do not change the
 * answer; a failed range or CRC check of the end message does. m_ guards what the simulator thread
 * shares with the getters.
 */
#include "BootLoaderMode.h"

#include <cstdio>

namespace qel::sim {

namespace {

// Big-endian: the bytes 0x12 0x34 give 0x1234. The caller makes sure that at + 1 lies inside b.
uint16_t word(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

uint32_t longWord(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(word(b, at)) << 16 | word(b, at + 2);
}

std::string kindName(BootLoaderMode::Kind k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "(0x%04X,%u)", k.first, k.second);
    return buf;
}

// After End nothing but another End is accepted, and received_ is not cleared, so a second
// download into the same object is logged as an order error.
bool follows(BootLoaderMode::Kind prev, BootLoaderMode::Kind next) {
    using B = BootLoaderMode;
    if (prev == next)
        return true; // a resend, or the next block
    if (prev == B::Erase1)
        return next == B::Erase2;
    if (prev == B::Erase2)
        return next == B::Erase3;
    if (prev == B::Erase3)
        return next == B::Begin;
    if (prev == B::Begin)
        return next == B::Block;
    if (prev == B::Block)
        return next == B::End;
    return false;
}

} // namespace

uint16_t BootLoaderMode::programCrc(const uint8_t* data, size_t size) {
    // Swapping turns a standard CRC of 0x1234 into 0x3412; the cast cuts off what the shift moves
    // above bit 15.
    const uint16_t standard = crc16Modbus(data, size);
    return static_cast<uint16_t>(standard << 8 | standard >> 8);
}

std::shared_ptr<BootLoaderMode> BootLoaderMode::install(GatewaySimulator& sim,
                                                        bool startInBootLoader) {
    auto mode = std::make_shared<BootLoaderMode>();
    // The handler stored in the simulator holds a weak pointer, so it does not keep the mode
    // alive. Once the mode is gone, 0x12 still gets no answer but changes nothing.
    std::weak_ptr<BootLoaderMode> weak = mode;
    sim.setHandler(0x12, [weak](GatewaySimulator& s, const ReceivedFrame&) {
        if (auto m = weak.lock())
            s.setMode(m);
        return std::vector<Reply>{};
    });
    if (startInBootLoader)
        sim.setMode(mode);
    return mode;
}

void BootLoaderMode::onBytes(GatewaySimulator& sim, const uint8_t* data, size_t size,
                             Clock::time_point now) {
    Bytes complete;
    {
        std::lock_guard g(m_);
        buf_.insert(buf_.end(), data, data + size);
        last_ = now;
    }
    // One read can complete several telegrams: 600 bytes give two and leave 20 in buf_. The lock
    // is released before handle(), which takes the same non-recursive mutex itself.
    for (;;) {
        {
            std::lock_guard g(m_);
            if (buf_.size() < TelegramSize)
                return;
            complete.assign(buf_.begin(), buf_.begin() + TelegramSize);
            buf_.erase(buf_.begin(), buf_.begin() + TelegramSize);
        }
        handle(sim, complete, now);
    }
}

void BootLoaderMode::onIdle(GatewaySimulator& sim, Clock::time_point now) {
    bool leave = false;
    {
        std::lock_guard g(m_);
        // A partial telegram followed by silence is dropped (also the 0x10 frame a client sends
        // before it finds the boot loader).
        if (!buf_.empty() && now - last_ > std::chrono::milliseconds(300))
            buf_.clear();
        // Looked at only on passes without input, so the switch waits until the client is quiet.
        if (backToFramed_ && now >= *backToFramed_) {
            backToFramed_.reset();
            leave = true;
        }
    }
    if (leave)
        sim.setMode(nullptr);
}

// The caller holds m_, as handle() does.
void BootLoaderMode::error(std::string text) {
    errors_.push_back(std::move(text));
}

void BootLoaderMode::handle(GatewaySimulator& sim, const Bytes& t, Clock::time_point now) {
    const uint16_t crc = crc16Modbus(t.data(), 288);
    ReceivedFrame frame;
    frame.at = now;
    frame.bytes = t;
    // The CRC covers the first 288 bytes and follows them high byte first, the reverse of the
    // order in makeFrame().
    frame.crcOk = t[288] == (crc >> 8) && t[289] == (crc & 0xFF);
    sim.record(frame);
    std::lock_guard g(m_);
    // A damaged telegram gets no answer and leaves the last message number alone, so its
    // repetition is handled as a new message.
    if (!frame.crcOk) {
        ++bad_;
        return;
    }
    const uint16_t number = word(t, 0);
    const uint16_t information = word(t, 2);
    // An information word of 0x4004 with command 2 becomes {0x0004, 2}, which is Block.
    const Kind kind{static_cast<uint16_t>(information & 0x3FFF), word(t, 4)};
    const uint16_t frameCount = word(t, 8);
    const uint16_t frameNumber = word(t, 10);
    const uint32_t offset = longWord(t, 12);
    // A repeated message number marks a resend. It is answered again, but the order check is
    // skipped and block data is not written a second time.
    const bool resend = anyMessage_ && number == lastMessageNumber_;
    if (!received_.empty() && !resend && !follows(received_.back(), kind))
        error("order: " + kindName(kind) + " after " + kindName(received_.back()));
    if (received_.empty() && kind != Erase1 && kind != Begin)
        error("order: download starts with " + kindName(kind));
    // Requests must have bit 14 set and bit 15 clear.
    if ((information & 0xC000) != 0x4000)
        error("information word " + std::to_string(information));
    received_.push_back(kind);
    anyMessage_ = true;
    lastMessageNumber_ = number;

    if (kind == Begin) {
        lastBlock_ = 0;
        blockStart_.reset();
    }
    bool answerOk = true;
    if (kind == Block && !resend) {
        if (word(t, 6) != 256)
            error("block data size " + std::to_string(word(t, 6)));
        // Numbers have to rise but may skip: block 5 after block 3 passes here, block 3 after
        // block 3 does not unless it is a resend.
        if (frameNumber <= lastBlock_)
            error("block " + std::to_string(frameNumber) + " after block " +
                  std::to_string(lastBlock_));
        if (frameCount_ != 0 && frameCount != frameCount_)
            error("frame count changed to " + std::to_string(frameCount));
        frameCount_ = frameCount;
        lastBlock_ = frameNumber;
        // Every block must sit 256 bytes per block number above the first block's start.
        const uint32_t start = offset - 256u * (frameNumber - 1u);
        // Block 3 at 0x10200 gives 0x10200 - 512 = 0x10000. The first block after Begin sets the
        // value that later blocks must reproduce.
        if (!blockStart_)
            blockStart_ = start;
        else if (*blockStart_ != start) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "block %u at 0x%X, expected 0x%X", frameNumber, offset,
                          *blockStart_ + 256u * (frameNumber - 1u));
            error(buf);
        }
        if (offset + 256 <= FlashSize) {
            std::copy(t.begin() + 32, t.begin() + 288, flash_.begin() + offset);
            written_.insert(offset);
        } else {
            error("block outside the flash");
        }
    }
    if (kind == End) {
        endCrc_ = word(t, 32);
        endStart_ = longWord(t, 34);
        endCrcTop_ = longWord(t, 38);
        updated_.clear();
        for (size_t i = 42; i < 42 + 29 && t[i] != 0; ++i)
            updated_ += static_cast<char>(t[i]);
        // Both ends are inclusive: 0x100 to 0x1FF is checked as 256 bytes. The range is tested
        // before the CRC is computed, so a bad one is refused without reading outside flash_.
        const bool rangeOk = endStart_ <= endCrcTop_ + 1 && endCrcTop_ < FlashSize;
        // Works once, and the flipped bit stays in flash_ until a block overwrites it.
        if (faults_.corruptFlash && rangeOk && endStart_ < FlashSize) {
            faults_.corruptFlash = false;
            flash_[endStart_] ^= 0x01;
        }
        answerOk =
            rangeOk && programCrc(flash_.data() + endStart_, endCrcTop_ + 1 - endStart_) == endCrc_;
        if (answerOk) {
            done_ = true;
            backToFramed_ = now + sim.scaled(std::chrono::milliseconds(1000));
        }
    }

    // Comes after the bookkeeping, so an unanswered message is still recorded and its block still
    // written, as when an answer gets lost.
    if (faults_.silent.count(kind) || (kind == Erase3 && !faults_.answerErase))
        return;
    if (kind == Block && faults_.closeLineAtBlock == frameNumber) {
        sim.closeLine();
        return;
    }
    // A request with 0x4004 is answered with 0x0004, or with 0x4004 when refused. Bit 15 reports
    // an end message whose range or CRC was wrong.
    uint16_t answerInformation = information & 0x3FFF;
    if (!answerOk)
        answerInformation |= 0x8000;
    auto refuse = faults_.refuse.find(kind);
    if (refuse != faults_.refuse.end() && refuse->second > 0) {
        --refuse->second;
        answerInformation |= 0x4000;
    }
    // The answer keeps the 32 header bytes, fills up to 288 with zeros and adds the CRC, which
    // makes 290 bytes again.
    Bytes answer(t.begin(), t.begin() + 32);
    answer[2] = static_cast<uint8_t>(answerInformation >> 8);
    answer[3] = static_cast<uint8_t>(answerInformation);
    answer.resize(288, 0);
    const uint16_t answerCrc = crc16Modbus(answer.data(), answer.size());
    answer.push_back(static_cast<uint8_t>(answerCrc >> 8));
    answer.push_back(static_cast<uint8_t>(answerCrc));
    // Each entry is used up by one answer. If no good answer follows, the client has to send the
    // block again to get one.
    auto bad = faults_.badCrcBlockAnswer.find(frameNumber);
    if (kind == Block && bad != faults_.badCrcBlockAnswer.end()) {
        const bool thenGood = bad->second;
        faults_.badCrcBlockAnswer.erase(bad);
        Bytes broken = answer;
        broken.back() ^= 0x01;
        sim.send(std::move(broken));
        if (thenGood)
            sim.send(std::move(answer), std::chrono::milliseconds(20));
        return;
    }
    // The noise comes after the CRC, so the first 290 bytes remain a valid answer.
    if (auto junk = faults_.trailingJunk.find(kind); junk != faults_.trailingJunk.end())
        answer.insert(answer.end(), junk->second, 0x5A);
    sim.send(std::move(answer));
}

bool BootLoaderMode::done() const {
    std::lock_guard g(m_);
    return done_;
}

// Hands out a copy of the whole image, so the caller can inspect it while the simulator thread
// goes on writing.
std::vector<uint8_t> BootLoaderMode::flash() const {
    std::lock_guard g(m_);
    return flash_;
}

std::set<uint32_t> BootLoaderMode::writtenBlocks() const {
    std::lock_guard g(m_);
    return written_;
}

// The end message's fields are kept even when its check failed, so a test can see what was sent;
// use done() to learn whether it passed.
uint16_t BootLoaderMode::endCrc() const {
    std::lock_guard g(m_);
    return endCrc_;
}

uint32_t BootLoaderMode::endStart() const {
    std::lock_guard g(m_);
    return endStart_;
}

uint32_t BootLoaderMode::endCrcTop() const {
    std::lock_guard g(m_);
    return endCrcTop_;
}

std::string BootLoaderMode::updatedText() const {
    std::lock_guard g(m_);
    return updated_;
}

std::vector<BootLoaderMode::Kind> BootLoaderMode::received() const {
    std::lock_guard g(m_);
    return received_;
}

std::vector<std::string> BootLoaderMode::errors() const {
    std::lock_guard g(m_);
    return errors_;
}

int BootLoaderMode::badTelegrams() const {
    std::lock_guard g(m_);
    return bad_;
}

} // namespace qel::sim
