/*
 * Sends gateway firmware as a chain of mailbox messages, each step moving on only after a good
 * answer. prepare() loads the S-record file, picks the flash area by execution address and sets up
 * the message builder; run() needs that builder and then drives the exchange. Within run(),
 * sendStep() builds and writes the message for step_, receiveStep() collects the answer and sets
 * answerReceived_, and advanceStep() moves step_ or, during step 4, position_. One watchdog bounds
 * the waiting, and cancelled() is polled throughout. The file reading, CRC and pause helpers at
 * namespace level also serve the fieldbus module download.
 */
#include "TFwDlForm.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace gwycom {

FirmwareTiming FirmwareTiming::scaledDown(int divisor) {
    FirmwareTiming t;
    // Integer division could bring a short time down to zero, so 1 ms is the floor: 500 ms with
    // divisor 1000 gives 1 ms. A divisor below 1 counts as 1 and leaves the default times as they
    // are.
    auto scale = [divisor](ms& v) { v = std::max(ms(1), v / std::max(divisor, 1)); };
    scale(t.exchangeWatchdog);
    scale(t.lastBlockWatchdog);
    scale(t.erasePause);
    scale(t.firstTryPause);
    scale(t.downloadAllPause);
    scale(t.moduleWatchdog);
    scale(t.moduleSecond);
    return t;
}

void Watchdog::restart(std::chrono::milliseconds after) {
    deadline_ = link_.now() + after;
}

bool Watchdog::expired() const {
    // A watchdog that was never started, or was stopped, has no deadline and so does not expire.
    return deadline_ && link_.now() >= *deadline_;
}

namespace {

// Why a file that opened is still no firmware file at all; empty when it reads as S-records.
std::string unreadableBecause(FirmwareLink& link, S19& s19, const std::string& path) {
    if (!s19.load(path))
        return "it cannot be read (" + s19.loadError() + ")";
    const bool read = s19.read([&link](const std::string& line) {
        if (link.logging())
            link.log(line);
    });
    if (!read)
        return "line " + std::to_string(s19.failedLine()) + " is not a valid S-record";
    const auto& lines = s19.lines();
    // all_of is also true for an empty list, so a file without a single line is reported here as
    // well.
    if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); }))
        return "it is empty";
    // Lines of hex digits alone pass the line checks, but only records carry firmware.
    if (std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
            return !l.empty() && (l[0] == 'S' || l[0] == 's');
        }))
        return "it holds no S-records";
    return {};
}

} // namespace

bool readFirmwareFile(FirmwareLink& link, S19& s19, const std::string& path) {
    const std::string why = unreadableBecause(link, s19, path);
    if (why.empty())
        return true;
    link.errorBox("The file \"" + path + "\" cannot be read as a firmware file: " + why + ".",
                  "Error");
    return false;
}

bool holdsProgram(FirmwareLink& link, const S19& s19, uint32_t minTop, uint32_t base) {
    // The second test protects the callers' unsigned arithmetic: they subtract the base from the
    // top to count blocks, and a top below the base would wrap to a huge number.
    if (s19.top() < minTop || s19.top() <= base) {
        link.errorBox("This is not an QEL firmware file", "Error");
        return false;
    }
    return true;
}

uint16_t programAreaCrc(FirmwareLink& link, S19& s19, uint32_t start) {
    const uint32_t crcTop = s19.crcTop();
    // Covers the bytes from start + 1 through crcTop inclusive: with start 0x4400 and crcTop
    // 0x4410 that is 16 bytes, 0x4401 to 0x4410. When crcTop does not lie above start, the CRC is
    // taken over no data instead of a wrapped length.
    s19.programCrc = crcTop > start ? link.crc(s19.image().data() + start + 1, crcTop - start)
                                    : link.crc(nullptr, 0);
    if (link.logging()) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "CONFIG: Program CRC: %04x", s19.programCrc);
        link.log(buf);
    }
    return s19.programCrc;
}

TFwDlForm::TFwDlForm(FirmwareLink& link, const FirmwareTiming& timing)
    : link_(link), timing_(timing), watchdog_(link) {}

int TFwDlForm::prepare(const std::string& path) {
    watchdog_.stop();
    path_ = path;
    s19_ = std::make_unique<S19>();
    if (!readFirmwareFile(link_, *s19_, path))
        return 0;
    // The execution address selects the area: up to and including 0x10000 the lower one, above it
    // the upper one. flashEnd_ only bounds the logged checksum below.
    if (s19_->executionAddress() <= 0x10000) {
        start_ = 0x4400;
        minTop_ = 0x4000;
        flashEnd_ = 0x1FFFF;
    } else {
        start_ = 0x10400;
        minTop_ = 0x10000;
        flashEnd_ = 0x7FFFF;
    }
    top_ = s19_->top();
    crcTop_ = s19_->crcTop();
    // A top at or below the start leaves no block to send: no firmware for this area either.
    if (!holdsProgram(link_, *s19_, minTop_, start_))
        return 0;
    programCrc_ = programAreaCrc(link_, *s19_, start_);
    if (link_.logging()) {
        const auto& image = s19_->image();
        uint16_t sum = 0;
        // A plain byte sum modulo 65536 over the image from address 0 through flashEnd_, made for
        // the log alone.
        for (uint32_t a = 0; a <= flashEnd_; ++a)
            sum = static_cast<uint16_t>(sum + image[a]);
        char buf[64];
        std::snprintf(buf, sizeof buf, "CONFIG: FLASH checksum: %04x", sum);
        link_.log(buf);
    }
    // Rounds up to whole 256-byte blocks: a distance of 256 from start to top gives 255 / 256 + 1
    // = 1 block, 257 gives 2. holdsProgram() has made sure top_ is above start_, so the
    // subtraction cannot wrap.
    frameCount_ = static_cast<uint16_t>((top_ - start_ - 1) / 256 + 1);
    mbm_ = std::make_unique<MailboxMessageBuilder>(
        MailboxMessageBuilder::Area{start_, frameCount_, programCrc_, crcTop_});
    // This is the progress count, not the frame count: for a distance of 256 it is 2 while
    // frameCount_ is 1. It is at least 1, which keeps 0 free to mean a refused file.
    return static_cast<int>((top_ - start_) / 256 + 1);
}

bool TFwDlForm::run(int initialStep) {
    // The builder is made only at the end of a prepare() that accepted its file.
    if (!mbm_)
        return false;
    // The cancel flag is never cleared here: a close during the preparation must still stop us.
    step_ = initialStep;
    position_ = start_;
    mbm_->badAnswers = 0;
    running_ = true;
    // Clears running_ on every return below, so no exit has to remember it.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } runningGuard{running_};

    answerReceived_ = skipWait_ = false;
    int retries = 0;
    watchdog_.restart(timing_.exchangeWatchdog);
    // A late answer to the preparation commands must not pass for the first message's answer.
    discardInput();
    if (sendStep() == Sent::Failed)
        return false;
    for (;;) {
        waitForAnswer();
        if (cancelled())
            return false;
        if (!answerReceived_ && !skipWait_)
            return false; // watchdog expired
        // One flag is used up per round. After the erase pause skipWait_ stands in for an answer,
        // and the header zeroed in the round before carries no old error bits into the check
        // below.
        if (skipWait_)
            skipWait_ = false;
        else
            answerReceived_ = false;
        if (link_.logging())
            link_.log("FWDL: Retrigger timer");
        watchdog_.restart(timing_.exchangeWatchdog);

        const MailboxHeader answer = MailboxHeader::parse(answerHeader_.data());
        answerHeader_.fill(0);
        if (link_.logging()) {
            link_.log("FWDL: Fix mail header");
            link_.log("FWDL: MailboxMessage Rx");
        }
        // Either of the top two bits marks a refused message: 0x4001 & 0xC000 is 0x4000, so the
        // same message goes out again. Five resends are allowed; the sixth refusal in a row shows
        // the value and ends the download. A good answer sets the count back to 0.
        if (answer.information & 0xC000) {
            if (retries == 5) {
                link_.errorBox(std::to_string(static_cast<int16_t>(answer.information)),
                               "InHeader value");
                return false;
            }
            ++retries;
            if (resend() == Sent::Failed)
                return false;
            continue;
        }
        if (link_.logging())
            link_.log("FWDL: Packet correct");
        retries = 0;
        if (!advanceStep())
            return false;
        // Step 6 has no message of its own; reaching it means step 5 was answered.
        if (step_ == 6)
            return true;
        Sent sent = sendStep();
        // An empty block is not transmitted, so no answer will come for it. The loop moves
        // straight on until a message really goes out or the exchange fails.
        while (sent == Sent::Empty) {
            if (link_.logging())
                link_.log("FWDL: Packet empty");
            retries = 0;
            if (!advanceStep())
                return false;
            watchdog_.restart(timing_.exchangeWatchdog);
            sent = sendStep();
        }
        if (sent == Sent::Failed)
            return false;
        // Step 2 has just sent the erase command. The pause moves the progress bar 100 steps, and
        // the watchdog is restarted afterwards so that the pause does not count against the next
        // exchange.
        if (step_ == 2) {
            if (link_.logging())
                link_.log("FWDL: Erasing FLASH...");
            firmwarePause(link_, cancel, timing_.erasePause, 100, true);
            if (cancelled())
                return false;
            watchdog_.restart(timing_.exchangeWatchdog);
            // The erase command's own answer is not waited for; one that came anyway must not be
            // taken for the answer to the next message.
            discardInput();
            answerReceived_ = false;
            skipWait_ = true;
        }
    }
}

bool TFwDlForm::advanceStep() {
    if (step_ == 4) {
        // Step 4 repeats for each block; once the builder's block number reaches frameCount_, step
        // 5 follows with its own, separate watchdog time.
        if (mbm_->blockNumber() >= frameCount_) {
            watchdog_.restart(timing_.lastBlockWatchdog);
            step_ = 5;
        } else {
            link_.progressStep();
            position_ += 256;
            // sendStep() hands the builder a bare pointer into the image, so a block reaching past
            // the image's end must stop the download here.
            if (position_ + MailboxDataSize > S19::ImageSize)
                return false;
        }
        return true;
    }
    ++step_;
    return true;
}

TFwDlForm::Sent TFwDlForm::sendStep() {
    // Only step 4 carries firmware data; the other steps pass a null block.
    const uint8_t* block = step_ == 4 ? s19_->image().data() + position_ : nullptr;
    const bool notEmpty = mbm_->build(step_, block);
    if (link_.logging())
        link_.log("FWDL: MailboxMessage Tx");
    if (!notEmpty)
        return Sent::Empty;
    return resend();
}

// Writes whatever message the builder holds, so it serves both the first sending and a repeat
// after a refusal, without building anew.
TFwDlForm::Sent TFwDlForm::resend() {
    // A message that cannot go out is a failure, never an empty block.
    if (!link_.portOpen())
        return Sent::Failed;
    link_.sleep(std::chrono::milliseconds(2));
    return link_.writePort(mbm_->message().telegram(link_)) ? Sent::Out : Sent::Failed;
}

void TFwDlForm::discardInput() {
    // All three places must be emptied together: the port's queue, the bytes already read, and the
    // partly filled telegram. A leftover rxFill_ would shift the boundaries of the following
    // telegrams, which are found by length alone.
    link_.readPort();
    pending_.clear();
    rxFill_ = 0;
}

void TFwDlForm::receiveStep() {
    const std::vector<uint8_t> bytes = link_.readPort();
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    // A gateway that floods the line cannot make us hold more than a few telegrams.
    while (pending_.size() > 4 * MailboxTelegramSize)
        pending_.pop_front();
    // At most one telegram per step; bytes beyond it start the next one.
    while (!pending_.empty() && rxFill_ < MailboxTelegramSize) {
        rx_[rxFill_++] = pending_.front();
        pending_.pop_front();
    }
    if (rxFill_ < MailboxTelegramSize)
        return;
    // Reset before the CRC is checked, so the next telegram starts at the front of rx_ whether
    // this one is good or bad.
    rxFill_ = 0;
    const uint16_t computed = link_.crc(rx_.data(), MailboxMessageSize);
    // The received CRC comes low byte first: 0x34 then 0x12 reads as 0x1234.
    const uint16_t received = static_cast<uint16_t>(rx_[288] | rx_[289] << 8);
    if (link_.logging()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "FWDL: Beräknad> %x", computed);
        link_.log(buf);
        std::snprintf(buf, sizeof buf, "FWDL: Mottagen> %4x", received);
        link_.log(buf);
    }
    if (computed == received) {
        if (link_.logging())
            link_.log("FWDL: Correct telegram CRC");
        std::copy(rx_.begin(), rx_.begin() + MailboxHeaderSize, answerHeader_.begin());
        answerReceived_ = true;
    } else {
        if (link_.logging())
            link_.log("FW_DL: CRC doesn't match");
        // A damaged telegram is counted but triggers no resend; waiting goes on until a good one
        // arrives or the watchdog expires.
        ++mbm_->badAnswers;
    }
}

bool TFwDlForm::waitForAnswer() {
    for (;;) {
        // Input is looked at before the watchdog, so an answer already waiting still counts at the
        // deadline.
        receiveStep();
        if (answerReceived_ || skipWait_)
            return true;
        if (watchdog_.expired() || cancelled())
            return false;
        link_.sleep(std::chrono::milliseconds(1));
    }
}

void firmwarePause(FirmwareLink& link, const FirmwareCancelFlag& cancel,
                   std::chrono::milliseconds total, int steps, bool stepProgress) {
    const auto stopped = [&] { return cancel.isSet() || link.closing(); };
    // Microseconds keep short pauses from rounding to nothing: 5 ms in 100 steps makes slices of
    // 50 µs, where milliseconds would give 0. steps must not be 0.
    const auto slice = std::chrono::duration_cast<std::chrono::microseconds>(total) / steps;
    // A slice can be a whole second: it is slept in short pieces so a close is seen at once.
    constexpr std::chrono::microseconds piece = std::chrono::milliseconds(10);
    for (int i = 0; i < steps && !stopped(); ++i) {
        // The last piece is whatever remains: a 25 ms slice sleeps 10, 10 and 5 ms.
        for (auto left = slice; left.count() > 0 && !stopped(); left -= piece)
            link.sleep(std::min(left, piece));
        if (stepProgress)
            link.progressStep();
    }
}

} // namespace gwycom
