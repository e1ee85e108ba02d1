/*
 * Drives the gateway's log through the link held in the plug-in state, with each request followed
 * by a wait for its final status. Starting takes a mode from the user and repeats the request
 * while the gateway refuses the length and the user keeps changing it. Stopping clears the log
 * state first, then gathers the log piece by piece and hands it to the monitor window. LogMode and
 * LogLength in the shared state carry the outcome between these steps.
 */
#include "plugin/front/LogCommands.h"

#include "platform/AutomationError.h"
#include "platform/EventPump.h"
#include "platform/Prompts.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/FrontWindows.h"
#include "plugin/model/gwycfgDecl.h"

#include <vector>

namespace kiv {
namespace {

constexpr int32_t kTextLogTitle = 1079;
constexpr int32_t kTextLogGatewayError = 1220;
constexpr int32_t kTextNoLog = 1234;
constexpr int16_t kLogBusy = 1;
constexpr int16_t kGatewayError = 5;
constexpr int16_t kLogOther = 6;
constexpr int16_t kLengthRefused = 9;

} // namespace

// Only the status leaves this function; the answer's bytes and length are dropped.
int16_t GetCommandResponse(gwycfgDecl& link) {
    uint8_t length = 0;
    const uint8_t* data = nullptr;
    const int16_t status = link.GetResponse(length, data);
    if (status == kLogOther) {
        throw qel::AutomationError(qel::kErrAbort, "GetResponse", "GWYCOM Other Error");
    }
    return status;
}

void ReadModuleLog(FrontContext& front) {
    PluginState& state = front.state;
    gwycfgDecl& link = state.Link();
    std::vector<uint8_t> log;
    // The limit is tested before each request, not after each piece: at 10239 bytes one more piece
    // of up to 255 is still taken, so the log can end slightly above 10240.
    while (log.size() < kLogReadLimit) {
        int16_t status = 0;
        // Another request still running: ask again once it has ended.
        qel::waitUntil([&] { return (status = link.MonStopListenRequest()) != kLogBusy; },
                       qel::WaitEvents::Run);
        qel::pumpEvents();
        // A failed status leaves at once and drops the pieces already gathered, whereas the empty
        // answer below breaks out of the loop so that they are shown.
        if (status != 0) {
            return;
        }
        uint8_t length = 0;
        const uint8_t* data = nullptr;
        qel::waitUntil([&] { return (status = link.GetResponse(length, data)) != kLogBusy; },
                       qel::WaitEvents::Run);
        if (status != 0) {
            return;
        }
        if (length == 0 || data == nullptr) {
            break;
        }
        // The answer is valid only until the next request: copied at once.
        log.insert(log.end(), data, data + length);
    }
    if (log.empty()) {
        qel::msgBox(state.Text(kTextNoLog), qel::mb::OKOnly | qel::mb::Information,
                    state.Text(kTextLogTitle));
        return;
    }
    front.windows->ShowLogMonitor(front.windowIcon(), log, state.LogLength, state.VendorName);
}

void EditLogLength(FrontContext& front, bool toBig) {
    // LogLength goes in by reference, so a confirmed value lands directly in the state, where
    // StartLog looks for a change.
    front.windows->ChangeLength(front.windowIcon(), front.state.LogLength, toBig);
}

void StartLog(FrontContext& front, ActionCall& call) {
    PluginState& state = front.state;
    gwycfgDecl& link = state.Link();
    // A mode window that fails starts nothing, as its Cancel does.
    int32_t mode = kNoLogMode;
    call.Run([&] { mode = front.windows->SelectMode(front.windowIcon()); });
    if (mode != kNoLogMode) {
        // LogMode is overwritten as soon as a request is accepted, before its final status is
        // known, so the earlier mode is kept for the refused-length exit.
        const int32_t modeBefore = state.LogMode;
        for (;;) {
            if (!call.Run([&] {
                    if (link.MonStartListenRequest(mode, state.LogLength) == 0) {
                        state.LogMode = mode;
                    }
                })) {
                break;
            }
            const int16_t final = link.WaitResponseEvents();
            if (final == kGatewayError) {
                state.LogMode = kNoLogMode;
                call.Record(qel::kErrAbort, state.Text(kTextLogGatewayError));
                break;
            }
            if (final != kLengthRefused) {
                break;
            }
            // The gateway refused the length: the user may change it. A length left as it was
            // would be refused again for ever, so it ends the start without a log.
            const int32_t lengthBefore = state.LogLength;
            call.Run([&] { EditLogLength(front, true); });
            // With 512 refused, confirming 256 sends the request again with 256, while Cancel or
            // confirming 512 again ends the loop.
            if (state.LogLength == lengthBefore) {
                state.LogMode = modeBefore;
                break;
            }
        }
    }
    state.Connected = true;
}

void StopLog(FrontContext& front, ActionCall& call, std::string& nodeKey) {
    // Cleared before the read, so the log counts as ended even when reading or the monitor window
    // fails.
    front.state.LogMode = kNoLogMode;
    front.state.LogEventPending = false;
    call.Run([&] { ReadModuleLog(front); });
    nodeKey = "Rebuild";
}

} // namespace kiv
