#pragma once
// The fieldbus module firmware download `TFwDlKivForm`: preparation, the erase phases and the
// transfer phases with the 10-second watchdog. Never shown.
#include "FirmwareLink.h"
#include "SRecord.h"
#include "TFwDlForm.h"

#include <memory>

namespace gwycom {

class TFwDlKivForm {
public:
    TFwDlKivForm(FirmwareLink& link, const FirmwareTiming& timing);

    // Reads the file and works out the module area; the block count B, or 0 when the file is
    // refused (an error box has then said why).
    int prepare(const std::string& path);
    // Each call does the current phase and says whether to call again.
    bool erasePhaseStep();
    bool transferPhaseStep();

    // The 12-byte header sent with 0x15.
    std::vector<uint8_t> header() const;

    FirmwareCancelFlag cancel;
    bool cancelled() const { return cancel.isSet() || link_.closing(); }

    int phase() const { return phase_; }
    // The final status stored by the phases; -1 while none is stored.
    int status() const { return status_; }
    bool watchdogExpired() const { return watchdogExpired_; }
    uint32_t blockBase() const { return blockBase_; }
    uint16_t blockCount() const { return blockCount_; }
    uint16_t programCrc() const { return programCrc_; }
    uint32_t crcTop() const { return crcTop_; }

private:
    bool awaitAnswer();
    bool listen(bool afterFirstReceive, int firstResult);
    // After a silent receive: false (with the final status stored) once the watchdog expired or
    // the download was cancelled.
    bool keepListening();
    bool answeredZero() const;
    bool fail(int status);
    bool sendBlock(uint16_t number, const uint8_t* block);
    void restartWatchdog();
    void second();

    FirmwareLink& link_;
    FirmwareTiming timing_;
    std::unique_ptr<S19> s19_;
    uint32_t start_ = 0, minTop_ = 0, top_ = 0, crcTop_ = 0, blockBase_ = 0;
    uint16_t programCrc_ = 0;
    uint16_t blockCount_ = 0;
    uint32_t position_ = 0;
    int phase_ = 0;
    int status_ = -1;
    bool watchdogExpired_ = false;
    Watchdog watchdog_;
};

} // namespace gwycom
