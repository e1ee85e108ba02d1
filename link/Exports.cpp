// Set-up, shut-down and the serial port exports.
#include "ConfigImage.h"
#include "CrcCalculator.h"
#include "DebugForm.h"
#include "LinkState.h"
#include "RequestModel.h"
#include "SerialPort.h"
#include "gwycom.h"

namespace gwycom {

void initLibrary(void* owner, int32_t debug, std::unique_ptr<LinkClock> clock) {
    Library& l = lib();
    // No thread of the previous initialisation may outlive the state it updates; a request that
    // still runs gives up its wait.
    l.cancelRequested = true;
    if (l.link)
        l.link->shutdown();
    l.debug.reset();
    l.debug = std::make_unique<TDebugForm>(owner);
    if (debug == 1)
        l.debug->switchLoggingOn();
    l.link.reset();
    l.cancelRequested = false;
    l.link = std::make_unique<GwyCom>(std::move(clock)); // logs the timer line
    l.config = std::make_unique<ConfigImage>();
    l.crc = std::make_unique<CrcCalculator>();
    // A port left open by an earlier initialisation is closed, not forgotten: it would otherwise
    // stay held exclusively until the process ends.
    if (portRef().take())
        log("GWYCOM: Closing current comport.");
}

} // namespace gwycom

using namespace gwycom;

extern "C" {

void GWYCOM_Init(void* owner, int32_t debug) {
    if (insideBlockingWait()) {
        log("GWYCOM: Init refused while a request is waited for.");
        return;
    }
    initLibrary(owner, debug, std::make_unique<TickThread>());
}

void GWYCOM_Close(void) {
    Library& l = lib();
    if (insideBlockingWait()) {
        // The waiting export still uses the state; it closes the library once its wait is over.
        // The running request gives up its wait at once, so that close comes within a tick.
        l.closeDeferred = true;
        l.cancelRequested = true;
        return;
    }
    log("GWYCOM: Closing DLL.");
    l.cancelRequested = true;
    if (l.link) {
        l.link->shutdown();
        l.link.reset();
    }
    l.config.reset();
    l.crc.reset();
    portRef().take();
    l.debug.reset();
}

uint8_t GWYCOM_OpenComPort(const char* portName) {
    log("GWYCOM: Open comport");
    if (insideBlockingWait())
        return 0;
    portRef().take(); // the previous port is closed first, also when the new one fails
    if (!portName)
        return 0;
    std::string why;
    std::shared_ptr<SerialPort> port = SerialPort::open(portName, &why);
    if (!port) {
        logf("GWYCOM: Cannot open %s: %s", portName, why.c_str());
        return 0;
    }
    portRef().set(std::move(port));
    return 1;
}

bool GWYCOM_CloseComPort(void) {
    log("GWYCOM: Closing current comport.");
    if (insideBlockingWait())
        return false;
    return portRef().take() != nullptr;
}

} // extern "C"
