/*
 * Turns the link's poll answers into the reply words the host reads from nodeKey, and keeps the
 * connection and log flags in PluginState in step. StartPoll sends a request and marks it pending;
 * CollectPoll fetches the answer and remembers its status, so a collection without a new poll
 * repeats the last result. LinkWentDown and LinkCameUp adjust the same flags when the host reports
 * a change.
 */
#include "plugin/front/PollActions.h"

#include "platform/Prompts.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/LogCommands.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {
namespace {

constexpr int32_t kTextPollTitle = 1079;
constexpr int32_t kTextLogActive = 1242;
constexpr int32_t kContinuousLog = 2;

// Link statuses of a collected poll.
constexpr int16_t kDone = 0;
constexpr int16_t kBusy = 1;
constexpr int16_t kNoAnswer = 2;
constexpr int16_t kTransferFailed = 3;
constexpr int16_t kNoPort = 4;
constexpr int16_t kOther = 6;
constexpr int16_t kLogComplete = 7;
constexpr int16_t kLogActive = 8;

} // namespace

void StartPoll(FrontContext& front) {
    PluginState& state = front.state;
    if (state.PollInhibit) {
        return;
    }
    state.Link().PollRequest();
    // Set after the request, so a request that throws doesn't mark a new poll as pending.
    state.PollPending = true;
}

void CollectPoll(FrontContext& front, ActionCall& call, std::string& nodeKey) {
    PluginState& state = front.state;
    int16_t status = state.LastPollStatus;
    if (state.PollPending) {
        try {
            status = GetCommandResponse(state.Link());
        } catch (...) {
            // The poll is over; the host's words stay as they came and the error goes to it.
            state.PollPending = false;
            // The throw skips the assignment at the end of the function, so the status is stored
            // here. A repeated collection then takes the default branch and leaves nodeKey alone.
            state.LastPollStatus = kOther;
            throw;
        }
    }
    switch (status) {
    case kDone:
        state.Connected = true;
        state.PollPending = false;
        nodeKey = reply::Success;
        // An earlier poll found a log active and this one answers plain 0, so the log has ended:
        // the mode is cleared and the reply carries Rebuild as well as Success.
        if (state.LogEventPending) {
            state.LogMode = kNoLogMode;
            state.LogEventPending = false;
            nodeKey += reply::Rebuild;
        }
        break;
    // PollPending stays true, so the next collection asks the link again.
    case kBusy:
        nodeKey = reply::Busy;
        break;
    case kNoAnswer:
    case kTransferFailed:
    case kNoPort:
        state.PollPending = false;
        nodeKey = reply::TimeOut;
        break;
    case kLogComplete:
        state.LogMode = kNoLogMode;
        state.LogEventPending = false;
        call.Run([&] { ReadModuleLog(front); });
        state.PollPending = false;
        state.Connected = true;
        // Stored as done in place of 7, so collecting again without a new poll doesn't read the
        // log a second time.
        status = kDone;
        nodeKey = std::string(reply::Success) + reply::Rebuild;
        break;
    case kLogActive: {
        state.LogEventPending = true;
        const bool wasConnected = state.Connected;
        // The user is asked only on the first answer after a disconnection; later polls that find
        // the log active keep the chosen mode and reply Success without Rebuild.
        if (!wasConnected) {
            const int answer =
                qel::msgBox(state.Text(kTextLogActive), qel::mb::YesNo | qel::mb::Question,
                            state.Text(kTextPollTitle));
            if (answer == qel::mb::Yes) {
                state.LogMode = kContinuousLog;
            } else {
                call.Run([&] { state.Link().MonStopListenRequest(); });
                state.LogMode = kNoLogMode;
                state.LogEventPending = false;
            }
        }
        state.PollPending = false;
        state.Connected = true;
        status = kDone;
        nodeKey = wasConnected ? std::string(reply::Success)
                               : std::string(reply::Success) + reply::Rebuild;
        break;
    }
    // Statuses without a case, such as 5 or 6, end the poll but leave nodeKey and Connected
    // unchanged.
    default:
        state.PollPending = false;
        break;
    }
    state.LastPollStatus = status;
}

void LinkWentDown(FrontContext& front, ActionCall& call, std::string& nodeKey) {
    PluginState& state = front.state;
    state.Connected = false;
    // A link that was offline already has nothing to reconnect, so no reconnect is left pending.
    if (state.Link().IsOffline()) {
        nodeKey = reply::Rebuild;
        state.ReconnectPending = false;
        return;
    }
    call.Run([&] { state.Link().SetOffline(true); });
    nodeKey = reply::Rebuild;
    state.ReconnectPending = true;
    state.LogEventPending = false;
    state.LogMode = kNoLogMode;
}

void LinkCameUp(FrontContext& front, std::string& nodeKey) {
    front.state.ReconnectPending = false;
    // While the link is still offline, nodeKey stays as it came; the pending reconnect is dropped
    // either way.
    if (!front.state.Link().IsOffline()) {
        nodeKey = reply::Rebuild;
    }
}

} // namespace kiv
