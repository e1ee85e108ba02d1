#pragma once
// The one request model every request export follows: start (busy, discard, replace), the request
// thread, the blocking wait, the poll and the collection of results.
//
// A request export is written as
//     return gwycom::startRequest("CONFIG: ... thread started.", gwycom::Wait::None,
//                                 [copies of the arguments](gwycom::GwyCom& g) -> int16_t {
//                                     ...transactions on g...; return finalStatus; });
// The work runs on the request thread; its return value is stored as the final RequestStatus
// after everything else it wrote (an exception stores 6). It must not touch the caller's buffers.
#include "LinkState.h"

#include <functional>

namespace gwycom {

class RequestThread {
public:
    explicit RequestThread(std::function<void()> body);
    ~RequestThread(); // waits for the body to end
    RequestThread(const RequestThread&) = delete;
    RequestThread& operator=(const RequestThread&) = delete;

private:
    std::thread thread_;
};

enum class Wait {
    None,        // returns 0 once the thread has started
    Blocking,    // waits letting window events run (status checked when woken, at least every
                 // 100 ms), then returns 0
    EventsOnly,  // the same, the status checked at least every 50 ms
    ReturnFinal, // waits like Blocking and returns the final status
};

using Work = std::function<int16_t(GwyCom&)>;

// Runs the request start: 6 before GWYCOM_Init, 1 from inside a blocking export's wait, 4 without
// a port; discards a pending poll; releases a finished or running request (waiting for it);
// then logs the start line and starts the work on a new request thread.
int16_t startRequest(const char* startLine, Wait wait, Work work);
// Same, but answers 6 when `precondition` is false (a required argument is missing), right after
// the "not initialised" check.
int16_t startRequestChecked(const char* startLine, Wait wait, bool precondition, Work work);

// The poll start (busy answers 1 and touches nothing).
int16_t startPoll(Work work);

// GWYCOM_CommandResponse.
int16_t commandResponse(uint8_t* outLength, const uint8_t** outData);

// True while a blocking export waits on the client thread.
bool insideBlockingWait();

} // namespace gwycom
