#pragma once
// The gateway firmware download's message exchange `TFwDlForm`: preparation from the S-record
// file and the step machine of mailbox messages, with its watchdog. Never shown.
#include "FirmwareLink.h"
#include "MailboxMessage.h"
#include "SRecord.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace gwycom {

// A download's own cancel flag (the library's close reaches it through FirmwareLink::closing()).
class FirmwareCancelFlag {
public:
    void set() { flag_ = true; }
    bool isSet() const { return flag_; }

private:
    std::atomic<bool> flag_{false};
};

// A restartable deadline on the link's clock.
class Watchdog {
public:
    explicit Watchdog(const FirmwareLink& link) : link_(link) {}
    void restart(std::chrono::milliseconds after);
    void stop() { deadline_.reset(); }
    bool expired() const;

private:
    const FirmwareLink& link_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// Waits `total` in `steps` equal slices, stepping the progress bar after each when asked; ends
// early once `cancel` is set or the library closes.
void firmwarePause(FirmwareLink& link, const FirmwareCancelFlag& cancel,
                   std::chrono::milliseconds total, int steps, bool stepProgress);

// The preparation both downloads share. Loads and reads the S-record file into `s19`, logging
// what the reader reports. False, after an error box that names the file and says why, when the
// file cannot be read as a firmware file: it cannot be read, a line is no valid S-record, or it
// holds no S-record at all.
bool readFirmwareFile(FirmwareLink& link, S19& s19, const std::string& path);
// False, after an error box, when the file's top lies below `minTop` or leaves nothing above
// `base`.
bool holdsProgram(FirmwareLink& link, const S19& s19, uint32_t minTop, uint32_t base);
// The CRC over the program from `start` up to the file's CRC top; stored in `s19` and logged.
uint16_t programAreaCrc(FirmwareLink& link, S19& s19, uint32_t start);

class TFwDlForm {
public:
    TFwDlForm(FirmwareLink& link, const FirmwareTiming& timing);

    // Reads the file and works out the program area; the progress count C, or 0 when the file
    // is refused (an error box has then said why).
    int prepare(const std::string& path);
    // The message exchange from `initialStep` (0 or 3); true when the gateway took the firmware.
    bool run(int initialStep);

    FirmwareCancelFlag cancel;
    bool cancelled() const { return cancel.isSet() || link_.closing(); }

    // What preparation found (for the threads and the tests).
    uint32_t start() const { return start_; }
    uint32_t top() const { return top_; }
    uint32_t crcTop() const { return crcTop_; }
    uint16_t frameCount() const { return frameCount_; }
    uint16_t programCrc() const { return programCrc_; }
    const S19* image() const { return s19_.get(); }
    MailboxMessageBuilder* builder() { return mbm_.get(); }

private:
    enum class Sent { Out, Empty, Failed };
    Sent sendStep();
    Sent resend();
    bool advanceStep();
    void receiveStep();
    void discardInput();
    bool waitForAnswer();

    FirmwareLink& link_;
    FirmwareTiming timing_;
    std::string path_;
    std::unique_ptr<S19> s19_;
    std::unique_ptr<MailboxMessageBuilder> mbm_;
    uint32_t start_ = 0, minTop_ = 0, top_ = 0, flashEnd_ = 0, crcTop_ = 0;
    uint16_t frameCount_ = 0;
    uint16_t programCrc_ = 0;
    uint32_t position_ = 0;
    int step_ = 0;
    bool answerReceived_ = false;
    bool skipWait_ = false;
    bool running_ = false;
    Watchdog watchdog_;
    std::array<uint8_t, MailboxTelegramSize> rx_{};
    size_t rxFill_ = 0;
    std::deque<uint8_t> pending_; // bytes read beyond a complete telegram
    std::array<uint8_t, MailboxHeaderSize> answerHeader_{};
};

} // namespace gwycom
