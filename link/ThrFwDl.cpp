#include "ThrFwDl.h"

#include "TFwDlForm.h"
#include "TFwDlKivForm.h"

#include <fstream>

namespace gwycom {

namespace {

const char* const CannotOpen = "The file can\xC2\xB4t be open!";

void logLine(FirmwareLink& link, const char* line) {
    if (link.logging())
        link.log(line);
}

// Closes the progress window on every way out.
struct ProgressWindow {
    FirmwareLink& link;
    ProgressWindow(FirmwareLink& l, const std::string& caption, int maximum) : link(l) {
        link.progressOpen(caption, maximum);
    }
    ~ProgressWindow() { link.progressClose(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
};

} // namespace

bool firmwareFileOpens(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

int16_t THR_FwDl::execute(FirmwareLink& link) {
    TFwDlForm form(link, timing_);
    if (!firmwareFileOpens(path_)) {
        link.errorBox(CannotOpen, "Error");
        return 6;
    }
    const int c = form.prepare(path_);
    if (c == 0)
        return 6;
    link.readPort();
    ProgressWindow progress(link, "Firmware Download", c + 100);
    int16_t status;
    link.send(0x10, {}, 1, 2);
    const int first = link.receive();
    if (first == TxTimeout) {
        // No answer: the gateway already sits in its boot loader.
        logLine(link, "Timeout 1st try");
        firmwarePause(link, form.cancel, timing_.firstTryPause, 1, false);
        status = !form.cancelled() && form.run(0) ? 0 : 2;
    } else if (first == TxFailed) {
        logLine(link, "ComErr 1st try");
        status = 3;
    } else if (first != TxOk) {
        logLine(link, "Other 1st try");
        status = 6;
    } else {
        link.send(0x11, {}, 1, 2);
        const int second = link.receive();
        if (second == TxTimeout) {
            logLine(link, "Timeout 2nd try");
            status = 2;
        } else if (second == TxFailed) {
            logLine(link, "ComErr 2nd try");
            status = 3;
        } else if (second != TxOk) {
            logLine(link, "Other 2nd try");
            status = 6;
        } else {
            link.send(0x12, {}, 1, 2);
            firmwarePause(link, form.cancel, timing_.erasePause, 100, true);
            status = !form.cancelled() && form.run(3) ? 0 : 6;
        }
    }
    // A download stopped by the library's close never counts as done.
    if (status != 0 && form.cancelled())
        status = 6;
    return status;
}

namespace {

// The firmware exchange, the pause and the configuration image download.
bool firmwareAndConfiguration(FirmwareLink& link, TFwDlForm& form, const FirmwareTiming& timing,
                              int initialStep) {
    if (form.cancelled() || !form.run(initialStep))
        return false;
    firmwarePause(link, form.cancel, timing.downloadAllPause, 50, true);
    if (form.cancelled())
        return false;
    return link.downloadImage();
}

} // namespace

int16_t THR_DlAll::execute(FirmwareLink& link) {
    TFwDlForm form(link, timing_);
    if (!firmwareFileOpens(path_)) {
        link.errorBox(CannotOpen, "Error");
        return 6;
    }
    const int c = form.prepare(path_);
    if (c == 0)
        return 6;
    link.readPort();
    ProgressWindow progress(link, "Download", c + 215);
    int16_t status;
    link.send(0x10, {}, 3, 1);
    const int first = link.receive();
    if (first == TxTimeout) {
        firmwarePause(link, form.cancel, timing_.firstTryPause, 1, false);
        status = firmwareAndConfiguration(link, form, timing_, 0) ? 0 : 3;
    } else if (first == TxFailed) {
        status = 3;
    } else if (first != TxOk) {
        status = 6;
    } else {
        link.send(0x11, {}, 3, 1);
        const int second = link.receive();
        if (second == TxTimeout) {
            status = 2;
        } else if (second == TxFailed) {
            status = 3;
        } else if (second != TxOk) {
            status = 6;
        } else {
            link.send(0x12, {}, 3, 1);
            firmwarePause(link, form.cancel, timing_.erasePause, 100, true);
            status = firmwareAndConfiguration(link, form, timing_, 3) ? 0 : 3;
        }
    }
    if (status != 0 && form.cancelled())
        status = 6;
    return status;
}

int16_t THR_FwDlKiv::execute(FirmwareLink& link) {
    TFwDlKivForm form(link, timing_);
    if (!firmwareFileOpens(path_)) {
        link.errorBox(CannotOpen, "Error");
        return 6;
    }
    const int blocks = form.prepare(path_);
    if (blocks == 0)
        return 6;
    {
        ProgressWindow progress(link, "Erasing Flash", 10);
        while (form.erasePhaseStep()) {
        }
    }
    // The transfer follows only an erase that ran to its end.
    if (form.phase() == 3) {
        ProgressWindow progress(link, "Firmware Download", blocks);
        while (form.transferPhaseStep()) {
        }
    }
    if (form.watchdogExpired())
        return 2;
    if (form.status() < 0)
        return 6; // every way out stores a final status
    if (form.status() != 0 && form.cancelled())
        return 6;
    return static_cast<int16_t>(form.status());
}

} // namespace gwycom
