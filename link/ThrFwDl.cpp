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

// Opens the progress window and closes it on every way out.
struct ProgressScope {
    FirmwareLink& link;
    ProgressScope(FirmwareLink& l, const std::string& caption, int maximum) : link(l) {
        link.progressOpen(caption, maximum);
    }
    ~ProgressScope() { link.progressClose(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

// How the gateway answered the requests that move it into its boot loader.
enum class BootEntry {
    AlreadyInBootLoader, // 0x10 went unanswered; the first-try pause has passed
    ComError,
    OtherError,
    SecondUnanswered,
    Erased, // 0x12 sent and the erase pause has passed
};

// Opens the file and prepares the download; the form's count, or 0 when the file was refused
// with an error box that says why.
template <class Form> int prepareDownload(FirmwareLink& link, Form& form, const std::string& path) {
    if (!firmwareFileOpens(path)) {
        link.errorBox(CannotOpen, "Error");
        return 0;
    }
    return form.prepare(path);
}

// Sends 0x10, 0x11 and 0x12 as far as the gateway answers them (each `n` times, resent after `t`
// seconds). Only the firmware download logs the answers it missed.
BootEntry enterBootLoader(FirmwareLink& link, TFwDlForm& form, const FirmwareTiming& timing, int n,
                          int t, bool logMisses) {
    const auto miss = [&](const char* line) {
        if (logMisses)
            logLine(link, line);
    };
    link.send(0x10, {}, n, t);
    const int first = link.receive();
    if (first == TxTimeout) {
        // No answer: the gateway already sits in its boot loader.
        miss("Timeout 1st try");
        firmwarePause(link, form.cancel, timing.firstTryPause, 1, false);
        return BootEntry::AlreadyInBootLoader;
    }
    if (first == TxFailed) {
        miss("ComErr 1st try");
        return BootEntry::ComError;
    }
    if (first != TxOk) {
        miss("Other 1st try");
        return BootEntry::OtherError;
    }
    link.send(0x11, {}, n, t);
    const int second = link.receive();
    if (second == TxTimeout) {
        miss("Timeout 2nd try");
        return BootEntry::SecondUnanswered;
    }
    if (second == TxFailed) {
        miss("ComErr 2nd try");
        return BootEntry::ComError;
    }
    if (second != TxOk) {
        miss("Other 2nd try");
        return BootEntry::OtherError;
    }
    link.send(0x12, {}, n, t);
    firmwarePause(link, form.cancel, timing.erasePause, 100, true);
    return BootEntry::Erased;
}

// The status for a boot loader that was not reached.
int16_t entryFailure(BootEntry entry) {
    switch (entry) {
    case BootEntry::ComError:
        return StFailed;
    case BootEntry::SecondUnanswered:
        return StTimeout;
    default:
        return StOther;
    }
}

// A download stopped by the library's close never counts as done.
int16_t finalStatus(const TFwDlForm& form, int16_t status) {
    return status != StDone && form.cancelled() ? int16_t{StOther} : status;
}

// How a download through the boot loader goes: its progress caption and the steps it adds to the
// file's, how often and how far apart each boot loader request is sent, whether the answers it
// missed are logged, whether the configuration image follows the firmware, and the statuses when
// the transfer fails with the gateway already in its boot loader or after the erase.
struct BootDownload {
    const char* caption;
    int extraSteps;
    int tries;
    int resendSeconds;
    bool logMisses;
    bool withImage;
    int16_t failedInBootLoader;
    int16_t failedAfterErase;
};

constexpr BootDownload kFirmwareOnly{.caption = "Firmware Download",
                                     .extraSteps = 100,
                                     .tries = 1,
                                     .resendSeconds = 2,
                                     .logMisses = true,
                                     .withImage = false,
                                     .failedInBootLoader = StTimeout,
                                     .failedAfterErase = StOther};
constexpr BootDownload kFirmwareAndImage{.caption = "Download",
                                         .extraSteps = 215,
                                         .tries = 3,
                                         .resendSeconds = 1,
                                         .logMisses = false,
                                         .withImage = true,
                                         .failedInBootLoader = StFailed,
                                         .failedAfterErase = StFailed};

// The firmware exchange from the form's step, then with the image the pause and the
// configuration image download.
bool transferFrom(FirmwareLink& link, TFwDlForm& form, const FirmwareTiming& timing,
                  const BootDownload& how, int step) {
    if (form.cancelled() || !form.run(step))
        return false;
    if (!how.withImage)
        return true;
    firmwarePause(link, form.cancel, timing.downloadAllPause, 50, true);
    if (form.cancelled())
        return false;
    return link.downloadImage();
}

int16_t downloadThroughBootLoader(FirmwareLink& link, const std::string& path,
                                  const FirmwareTiming& timing, const BootDownload& how) {
    TFwDlForm form(link, timing);
    const int c = prepareDownload(link, form, path);
    if (c == 0)
        return StFileRefused;
    link.readPort();
    ProgressScope progress(link, how.caption, c + how.extraSteps);
    int16_t status;
    switch (const BootEntry entry =
                enterBootLoader(link, form, timing, how.tries, how.resendSeconds, how.logMisses)) {
    case BootEntry::AlreadyInBootLoader:
        status =
            transferFrom(link, form, timing, how, 0) ? int16_t{StDone} : how.failedInBootLoader;
        break;
    case BootEntry::Erased:
        status = transferFrom(link, form, timing, how, 3) ? int16_t{StDone} : how.failedAfterErase;
        break;
    default:
        status = entryFailure(entry);
    }
    return finalStatus(form, status);
}

} // namespace

bool firmwareFileOpens(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

int16_t THR_FwDl::execute(FirmwareLink& link) {
    return downloadThroughBootLoader(link, path_, timing_, kFirmwareOnly);
}

int16_t THR_DlAll::execute(FirmwareLink& link) {
    return downloadThroughBootLoader(link, path_, timing_, kFirmwareAndImage);
}

int16_t THR_FwDlKiv::execute(FirmwareLink& link) {
    TFwDlKivForm form(link, timing_);
    const int blocks = prepareDownload(link, form, path_);
    if (blocks == 0)
        return StFileRefused;
    {
        ProgressScope progress(link, "Erasing Flash", 10);
        while (form.erasePhaseStep()) {
        }
    }
    // The transfer follows only an erase that ran to its end.
    if (form.phase() == 3) {
        ProgressScope progress(link, "Firmware Download", blocks);
        while (form.transferPhaseStep()) {
        }
    }
    if (form.watchdogExpired())
        return StTimeout;
    if (form.status() < 0)
        return StOther; // every way out stores a final status
    if (form.status() != StDone && form.cancelled())
        return StOther;
    return static_cast<int16_t>(form.status());
}

} // namespace gwycom
