/*
 * Downloads firmware to the fieldbus module as a sequence of numbered phases, each a request
 * followed by its answer. After prepare() has accepted a file, the caller repeats erasePhaseStep()
 * until it returns false, and goes on to transferPhaseStep() only if phase_ has then reached 3.
 * The phases share phase_, the watchdog and status_: a failure stores its status through fail()
 * and returns false, which ends the caller's loop. Silence from the module is met by listening on,
 * not by sending again, until the watchdog expires or the download is cancelled.
 */
#include "TFwDlKivForm.h"

#include <algorithm>

namespace gwycom {

TFwDlKivForm::TFwDlKivForm(FirmwareLink& link, const FirmwareTiming& timing)
    : link_(link), timing_(timing), watchdog_(link) {}

int TFwDlKivForm::prepare(const std::string& path) {
    watchdog_.stop();
    watchdogExpired_ = false;
    status_ = -1;
    s19_ = std::make_unique<S19>();
    if (!readFirmwareFile(link_, *s19_, path))
        return 0;
    // start_ is where the CRC begins and blockBase_ where sending begins. They are equal in the
    // first two branches, but the last one sends from 0x6000 while its CRC starts at 0x8400.
    const uint32_t e = s19_->executionAddress();
    if (e > 0x10000) {
        start_ = 0x10400;
        minTop_ = 0x10000;
        blockBase_ = 0x10400;
    } else if (e >= 0x4000 && e < 0x10000) {
        start_ = 0x4400;
        minTop_ = 0x4000;
        blockBase_ = 0x4400;
    } else {
        start_ = 0x8400;
        minTop_ = 0x6000;
        blockBase_ = 0x6000;
    }
    top_ = s19_->top();
    crcTop_ = s19_->crcTop();
    // A top at or below the block base would give a wrapped block count and nothing to send.
    if (!holdsProgram(link_, *s19_, minTop_, blockBase_))
        return 0;
    programCrc_ = programAreaCrc(link_, *s19_, start_);
    // The byte at top_ itself is included: from base 0x4400, a top of 0x44FF gives 1 block and
    // 0x4500 gives 2.
    blockCount_ = static_cast<uint16_t>((top_ - blockBase_) / 256 + 1);
    position_ = blockBase_;
    phase_ = 0;
    return blockCount_;
}

std::vector<uint8_t> TFwDlKivForm::header() const {
    // Every field goes high byte first: a block base of 0x10400 becomes 00 01 04 00.
    return {static_cast<uint8_t>(blockCount_ >> 8), static_cast<uint8_t>(blockCount_),
            static_cast<uint8_t>(programCrc_ >> 8), static_cast<uint8_t>(programCrc_),
            static_cast<uint8_t>(blockBase_ >> 24), static_cast<uint8_t>(blockBase_ >> 16),
            static_cast<uint8_t>(blockBase_ >> 8),  static_cast<uint8_t>(blockBase_),
            static_cast<uint8_t>(crcTop_ >> 24),    static_cast<uint8_t>(crcTop_ >> 16),
            static_cast<uint8_t>(crcTop_ >> 8),     static_cast<uint8_t>(crcTop_)};
}

// Returns false so that a phase can store its final status and stop in one statement.
bool TFwDlKivForm::fail(int status) {
    status_ = status;
    return false;
}

void TFwDlKivForm::restartWatchdog() {
    watchdog_.restart(timing_.moduleWatchdog);
}

void TFwDlKivForm::second() {
    firmwarePause(link_, cancel, timing_.moduleSecond, 1, false);
}

bool TFwDlKivForm::answeredZero() const {
    const std::vector<uint8_t> data = link_.responseData();
    // An answer without data does not count as zero.
    return !data.empty() && data[0] == 0;
}

// After a receive with result `result`: true once an answer is there; listens on (without sending
// again) while the module is silent and the watchdog has not expired.
bool TFwDlKivForm::listen(bool receiveFirst, int result) {
    for (;;) {
        // A caller that already holds a receive result passes false, and that result is judged
        // first; later rounds receive for themselves. Only TxTimeout keeps the loop going.
        if (receiveFirst)
            result = link_.receive();
        receiveFirst = true;
        if (result == TxOk)
            return true;
        if (result == TxFailed) {
            if (link_.logging())
                link_.log("ComErr 1st try");
            return fail(StFailed);
        }
        if (result != TxTimeout)
            return fail(StOther);
        if (!keepListening())
            return false;
    }
}

bool TFwDlKivForm::keepListening() {
    if (link_.logging())
        link_.log("Timeout 1st try");
    // Checked before the cancel, so the status is a time-out when both apply. THR_FwDlKiv reports
    // StTimeout whenever watchdogExpired_ is set, whatever status is stored.
    if (watchdog_.expired()) {
        watchdogExpired_ = true;
        return fail(StTimeout);
    }
    if (cancelled())
        return fail(StOther);
    return true;
}

bool TFwDlKivForm::awaitAnswer() {
    return listen(true, TxTimeout);
}

bool TFwDlKivForm::erasePhaseStep() {
    switch (phase_) {
    case 0: {
        restartWatchdog();
        link_.send(0x13, {}, 1, 1);
        // The first result is kept across the pause and judged only afterwards; if it was a
        // time-out, listen() goes on receiving.
        const int first = link_.receive();
        second();
        if (!listen(false, first))
            return false;
        if (!answeredZero())
            return fail(StOther);
        phase_ = 1;
        return true;
    }
    case 1: {
        if (cancelled())
            return fail(StOther);
        link_.send(0x14, {}, 1, 1);
        // The erase gets eleven pauses before its answer is read. Restarting the watchdog after
        // each means its time runs from the last pause, not from the request.
        for (int i = 0; i < 11; ++i) {
            second();
            restartWatchdog();
            link_.progressStep();
            if (cancelled())
                return fail(StOther);
        }
        // Any answer, even a bad one, ends the erase run.
        while (link_.receive() == TxTimeout) {
            if (!keepListening())
                return false;
        }
        phase_ = 2;
        return true;
    }
    case 2:
        // This false is not a failure: phase 3 tells the caller that the erase ran to its end and
        // the transfer may start.
        phase_ = 3;
        return false;
    default:
        return false;
    }
}

bool TFwDlKivForm::sendBlock(uint16_t number, const uint8_t* block) {
    // Sized once and filled in place: growing a two-byte vector by insert trips g++ 12's bounds
    // analysis at -O2.
    std::vector<uint8_t> first(2 + 128);
    // The block number leads, high byte first, followed by the first 128 bytes of the block; the
    // second half goes out with 0x17 once this request is answered.
    first[0] = static_cast<uint8_t>(number >> 8);
    first[1] = static_cast<uint8_t>(number);
    std::copy(block, block + 128, first.begin() + 2);
    restartWatchdog();
    link_.send(0x16, first, 1, 1);
    if (!awaitAnswer())
        return false;
    if (cancelled())
        return fail(StOther);
    restartWatchdog();
    link_.send(0x17, std::vector<uint8_t>(block + 128, block + 256), 1, 1);
    return awaitAnswer();
}

bool TFwDlKivForm::transferPhaseStep() {
    // Phase 6 is left out: by then the firmware has been accepted, and the closing request still
    // goes out after a cancel.
    if (cancelled() && phase_ >= 3 && phase_ <= 5)
        return fail(StOther);
    switch (phase_) {
    case 3:
        restartWatchdog();
        link_.send(0x15, header(), 1, 1);
        if (!awaitAnswer())
            return false;
        if (!answeredZero())
            return fail(StOther);
        phase_ = 4;
        return true;
    case 4: {
        const auto& image = s19_->image();
        for (int b = 1; b <= blockCount_; ++b) {
            if (cancelled())
                return fail(StOther);
            if (position_ + 256 > image.size())
                return fail(StOther);
            const uint8_t* block = image.data() + position_;
            // Moves on for skipped blocks too, keeping address and block number in step: from base
            // 0x4400, block 3 starts at 0x4600.
            position_ += 256;
            // A block of nothing but 0xFF is what erased flash already holds, so it need not be
            // sent. Skipped blocks still move the progress bar.
            const bool erased =
                std::all_of(block, block + 256, [](uint8_t v) { return v == 0xFF; });
            // The last two blocks always go.
            if ((!erased || b >= blockCount_ - 1) && !sendBlock(static_cast<uint16_t>(b), block))
                return false;
            link_.progressStep();
        }
        phase_ = 5;
        return true;
    }
    case 5:
        restartWatchdog();
        link_.send(0x18, {}, 1, 1);
        if (!awaitAnswer())
            return false;
        if (!answeredZero())
            return fail(StOther);
        // Done: a slow reset answer must not turn the finished download into a time-out.
        watchdog_.stop();
        phase_ = 6;
        return true;
    case 6:
        link_.send(0x01, {}, 1, 1);
        // The result is ignored on purpose: the download counts as done whether or not this last
        // request is answered.
        link_.receive();
        status_ = StDone;
        return false;
    default:
        return false;
    }
}

} // namespace gwycom
