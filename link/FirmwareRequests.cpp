// The firmware request exports and the binding of the downloads to the library's own serial
// transaction, port, log and progress window.
#include "ConfigImage.h"
#include "CrcCalculator.h"
#include "FirmwareLink.h"
#include "LinkState.h"
#include "RequestModel.h"
#include "ThrFwDl.h"
#include "gwycom.h"

#include "Prompts.h"
#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace gwycom {

// Turns each C export into work for the request thread: startFirmwareRequest copies the path,
// downloadWork wraps it in a closure, and that closure calls runFirmwareRequest with the GwyCom it
// receives. There the kind selects a download class, which runs against a LinkFirmwareAdapter and
// so reaches port, clock, log and progress through the FirmwareLink interface. The adapter keeps
// no state of its own: answers live in GwyCom, while the cancel flag and the configuration image
// live in the shared Library object. The assertion ties StFileRefused to the public constant,
// because statuses leave through the exports as plain numbers.
static_assert(StFileRefused == GWYCOM_FILE_REFUSED);

namespace {

void firmwareErrorBox(const std::string& text, const std::string& caption) {
    // Both strings are captured by value, since a queued call runs after this function has
    // returned.
    const auto show = [text, caption] {
        qel::msgBox(text, qel::mb::OKOnly | qel::mb::Critical, caption);
    };
    QCoreApplication* app = QCoreApplication::instance();
    // A box belongs to the GUI thread; the download goes on without waiting for the user.
    if (app && !qel::onGuiThread())
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    else
        show();
}

// Holds only a reference, so the GwyCom must outlive it. send and receive belong together: receive
// waits by the resend schedule the last send stored, then responseCode and responseData read the
// record it filled.
class LinkFirmwareAdapter : public FirmwareLink {
public:
    explicit LinkFirmwareAdapter(GwyCom& g) : g_(g) {}

    void send(uint8_t command, const std::vector<uint8_t>& data, int n, int t) override {
        g_.sendFrame(command, data.data(), data.size(), static_cast<uint8_t>(n),
                     static_cast<uint8_t>(t));
    }
    int receive() override { return g_.receiveAnswer(); }
    uint8_t responseCode() const override { return g_.response.code; }
    std::vector<uint8_t> responseData() const override {
        return std::vector<uint8_t>(g_.response.data, g_.response.data + g_.response.length);
    }
    bool portOpen() const override { return g_.hasPort(); }
    std::vector<uint8_t> readPort() override { return g_.readRaw(); }
    bool writePort(const std::vector<uint8_t>& bytes) override {
        return g_.writeRaw(bytes.data(), bytes.size());
    }
    uint16_t crc(const uint8_t* data, size_t size) const override {
        return CrcCalculator::tables().calculate(data, size);
    }
    bool logging() const override { return loggingOn(); }
    // The qualified name matters: a plain log(line) would find this member and recurse without
    // end.
    void log(const std::string& line) override { gwycom::log(line); }
    void progressOpen(const std::string& caption, int maximum) override {
        if (lib().config)
            lib().config->progress.open(caption, maximum);
    }
    void progressStep() override {
        if (lib().config)
            lib().config->progress.step();
    }
    void progressClose() override {
        if (lib().config)
            lib().config->progress.close();
    }
    void errorBox(const std::string& text, const std::string& caption) override {
        firmwareErrorBox(text, caption);
    }
    bool downloadImage() override {
        // A status other than StDone becomes false, and so does a missing configuration object,
        // which the left operand tests before it is dereferenced.
        return lib().config && gwycom::downloadImage(g_, *lib().config) == StDone;
    }
    bool closing() const override { return lib().cancelRequested; }
    std::chrono::steady_clock::time_point now() const override { return g_.clock().now(); }
    void sleep(std::chrono::microseconds duration) override { g_.clock().sleep(duration); }

private:
    GwyCom& g_;
};

// The request thread's work.
Work downloadWork(FirmwareRequest kind, std::string file, FirmwareTiming timing) {
    // The closure owns its copy of the path, because it may run after the caller's string is gone.
    return [kind, file = std::move(file), timing](GwyCom& g) -> int16_t {
        return runFirmwareRequest(kind, file, timing, g);
    };
}

} // namespace

int16_t runFirmwareRequest(FirmwareRequest kind, const std::string& path,
                           const FirmwareTiming& timing, GwyCom& g) {
    LinkFirmwareAdapter link(g);
    switch (kind) {
    case FirmwareRequest::Gateway:
        return THR_FwDl(path, timing).execute(link);
    case FirmwareRequest::GatewayAndConfiguration:
        return THR_DlAll(path, timing).execute(link);
    case FirmwareRequest::Module:
        return THR_FwDlKiv(path, timing).execute(link);
    }
    // Reached just when kind matches none of the cases, such as a number cast to the enum.
    return StOther;
}

int16_t startFirmwareRequest(FirmwareRequest kind, const char* path, const FirmwareTiming& timing) {
    // The hourglass shows on the client's thread while it waits.
    qel::WaitCursor hourglass;
    // A std::string must not be built from a null pointer, so null becomes an empty name here; the
    // calls below still test the pointer itself where null has to be told apart.
    std::string file = path ? path : "";
    switch (kind) {
    case FirmwareRequest::Gateway:
        return startRequestChecked("CONFIG: FWDL thread started.", Wait::Blocking, path != nullptr,
                                   downloadWork(kind, file, timing));
    case FirmwareRequest::GatewayAndConfiguration:
        // A missing path ends like a file that does not open.
        return startRequest("CONFIG: DlAll thread started.", Wait::Blocking,
                            downloadWork(kind, file, timing));
    case FirmwareRequest::Module:
        return startRequestChecked("CONFIG: FWDL KIV thread started.", Wait::Blocking,
                                   path != nullptr, downloadWork(kind, file, timing));
    }
    return StOther;
}

} // namespace gwycom

extern "C" {

int16_t GWYCOM_FirmwareDownloadRequest(const char* path) {
    return gwycom::startFirmwareRequest(gwycom::FirmwareRequest::Gateway, path,
                                        gwycom::FirmwareTiming{});
}

int16_t GWYCOM_DownloadAllRequest(const char* path) {
    return gwycom::startFirmwareRequest(gwycom::FirmwareRequest::GatewayAndConfiguration, path,
                                        gwycom::FirmwareTiming{});
}

int16_t GWYCOM_FirmwareDownloadToKIVRequest(const char* path) {
    return gwycom::startFirmwareRequest(gwycom::FirmwareRequest::Module, path,
                                        gwycom::FirmwareTiming{});
}

} // extern "C"
