#include "RequestModel.h"

#include "SerialPort.h"
#include "platform/EventPump.h"

#include <chrono>

extern "C" void GWYCOM_Close(void);

namespace gwycom {

using namespace std::chrono_literals;

RequestThread::RequestThread(std::function<void()> body) : thread_(std::move(body)) {}

RequestThread::~RequestThread() {
    if (thread_.joinable())
        thread_.join();
}

bool insideBlockingWait() {
    return lib().blockingWaitDepth > 0;
}

namespace {

// Joins and drops the last request thread, saying so in the log.
void deleteRequestThread(GwyCom& g) {
    if (g.requestThread) {
        log("CONFIG: thread deleted.");
        g.releaseRequestThread();
    }
}

void launch(GwyCom& g, const char* startLine, Work work) {
    g.requestStatus.store(StBusy, std::memory_order_release);
    log(startLine);
    // The thread keeps the default priority: priority changes are no-ops here, as Linux does not
    // let a normal process raise a lowered priority again.
    g.requestThread = std::make_unique<RequestThread>([&g, work = std::move(work)] {
        int16_t status = StOther;
        try {
            status = work(g);
        } catch (...) {
            status = StOther; // every path ends with a final status
        }
        if (status == StBusy)
            status = StOther;
        g.requestStatus.store(status, std::memory_order_release);
        qel::wakeWaits(); // whoever waits on the status sees it now, not at its next check
    });
}

int16_t waitForEnd(GwyCom& g, Wait wait) {
    if (wait == Wait::None)
        return StDone;
    Library& l = lib();
    ++l.blockingWaitDepth;
    // The blocking waits let events run too, but look at the status less often when not woken.
    qel::waitUntil([&g] { return g.requestStatus.load(std::memory_order_acquire) != StBusy; },
                   qel::WaitEvents::Run, wait == Wait::EventsOnly ? 50ms : 100ms);
    --l.blockingWaitDepth;
    // Window work the request queued last (closing its progress window) is done before returning.
    qel::pumpEvents();
    const int16_t final = g.requestStatus.load(std::memory_order_acquire);
    if (l.blockingWaitDepth == 0 && l.closeDeferred) {
        // The client asked to close the library from an event run during the wait.
        l.closeDeferred = false;
        GWYCOM_Close();
    }
    return wait == Wait::ReturnFinal ? final : int16_t{StDone};
}

int16_t start(const char* startLine, Wait wait, bool precondition, Work work) {
    Library& l = lib();
    if (!l.link)
        return StOther;
    if (!precondition)
        return StOther;
    GwyCom& g = *l.link;
    // A request started from an event that runs during a blocking wait would pull the state out
    // from under that wait: refuse it as busy.
    if (insideBlockingWait())
        return StBusy;
    if (!g.hasPort()) {
        deleteRequestThread(g);
        g.pollFlag = false;
        g.requestStatus.store(StNoPort, std::memory_order_release);
        return StNoPort;
    }
    if (g.pollFlag) {
        g.releaseRequestThread(); // the poll's answer is discarded
        g.pollFlag = false;
        g.requestStatus.store(StDone, std::memory_order_release);
    }
    deleteRequestThread(g);
    if (g.requestStatus.load(std::memory_order_acquire) == StBusy)
        return StBusy;
    launch(g, startLine, std::move(work));
    return waitForEnd(g, wait);
}

} // namespace

int16_t startRequest(const char* startLine, Wait wait, Work work) {
    return start(startLine, wait, true, std::move(work));
}

int16_t startRequestChecked(const char* startLine, Wait wait, bool precondition, Work work) {
    return start(startLine, wait, precondition, std::move(work));
}

int16_t startPoll(Work work) {
    Library& l = lib();
    if (!l.link)
        return StOther;
    GwyCom& g = *l.link;
    // A poll never disturbs a running request.
    if (g.requestStatus.load(std::memory_order_acquire) == StBusy)
        return StBusy;
    if (!g.hasPort()) {
        g.releaseRequestThread();
        g.requestStatus.store(StNoPort, std::memory_order_release);
        return StNoPort;
    }
    g.pollFlag = true;
    deleteRequestThread(g);
    launch(g, "CONFIG: Polling thread started.", std::move(work));
    return StDone;
}

namespace {
const char* errorCodeLine(uint8_t code) {
    switch (code & 0x7F) {
    case 1:
        return "CONFIG: Error code: ERROR_ILLEGAL_COMMAND";
    case 2:
        return "CONFIG: Error code: ERROR_ILLEGAL_DATA_SIZE";
    case 3:
        return "CONFIG: Error code: ERROR_ILLEGAL_STATE";
    case 4:
        return "CONFIG: Error code: ERROR_CONFIGURATION_NOT_AVAILABLE";
    case 5:
        return "CONFIG: Error code: ERROR_ILLEGAL_OPERATION";
    case 15:
        return "CONFIG: Error code: ERROR_ILLEGAL_OTHER";
    default:
        return "CONFIG: Error code: default";
    }
}
} // namespace

int16_t commandResponse(uint8_t* outLength, const uint8_t** outData) {
    if (outLength)
        *outLength = 0;
    Library& l = lib();
    if (!l.link)
        return StOther;
    GwyCom& g = *l.link;
    if (g.requestStatus.load(std::memory_order_acquire) == StBusy)
        return StBusy;
    g.pollFlag = false;
    logf("CONFIG: CommandResponse %d", g.requestStatus.load());
    if (g.requestStatus.load(std::memory_order_acquire) == StDone) {
        const ResponseRecord& r = g.response;
        if (outLength)
            *outLength = r.length;
        if (r.code & 0x80) {
            // An error answer is never a success, with or without its error byte.
            log(errorCodeLine(r.length ? r.data[0] : 0));
            g.requestStatus.store(StGatewayError, std::memory_order_release);
        } else if (r.length != 0 && r.code == 0x30 && loggingOn()) {
            log("CONFIG: Status codes:");
            logf("0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x 0x%x ",
                 r.data[0], r.data[1], r.data[2], r.data[3], r.data[4], r.data[5], r.data[6],
                 r.data[7], r.data[8], r.data[9], r.data[10], r.data[11], r.data[12], r.data[13],
                 r.data[14], r.data[15]);
        }
        if (r.length != 0 && outData)
            *outData = r.data;
    }
    const int16_t result = g.requestStatus.load(std::memory_order_acquire);
    deleteRequestThread(g);
    return result;
}

} // namespace gwycom
