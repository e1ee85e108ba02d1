/*
 * Fills a function table with lambdas that log their name, store some of their arguments and
 * return scripted results. The lambdas capture nothing, so they reach their object through one
 * file-wide pointer, which the constructor sets and the destructor clears. A fake must therefore
 * be alive whenever an entry of its table is called. Requests return requestResult at once, while
 * the outcome of a request comes separately from the answers queue through CommandResponse.
 */
#include "FakeGwycom.h"

#include <algorithm>

namespace kivtest {
namespace {

FakeGwycom* fake = nullptr;

// Logs before returning, so a request that is refused through requestResult still counts as
// called.
int16_t request(const char* name) {
    fake->calls.emplace_back(name);
    return fake->requestResult;
}

} // namespace

FakeGwycom::FakeGwycom() {
    fake = this;
}
FakeGwycom::~FakeGwycom() {
    // Lifetimes must not overlap: a second fake takes over the pointer, and the end of either one
    // clears it.
    fake = nullptr;
}

size_t FakeGwycom::count(const std::string& name) const {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
}

// Counts by exclusion, so a new table entry that goes through request() is included without a
// change here.
size_t FakeGwycom::requestCalls() const {
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c != "CommandResponse" && c != "OpenComPort" && c != "CloseComPort";
    }));
}

kiv::GwycomTable FakeGwycom::table() const {
    kiv::GwycomTable t;
    t.OpenComPort = [](const char* name) -> uint8_t {
        fake->calls.emplace_back("OpenComPort");
        // The port name is kept even when openResult is 0, the value that makes the open fail.
        fake->openedPort = name;
        return fake->openResult;
    };
    t.CloseComPort = []() -> bool {
        fake->calls.emplace_back("CloseComPort");
        return true;
    };
    // The front answer is copied into current before it leaves the queue, because the returned
    // pointer refers to current's bytes. That pointer holds only until the next collection
    // overwrites current. The length is passed in 8 bits, so a scripted answer may have at most
    // 255 bytes.
    t.CommandResponse = [](uint8_t* length, const uint8_t** data) -> int16_t {
        fake->calls.emplace_back("CommandResponse");
        if (!fake->answers.empty()) {
            fake->current = fake->answers.front();
            fake->answers.pop_front();
        } else {
            // An exhausted script must not repeat the previous answer, so current is reset to
            // status 0 with no bytes.
            fake->current = FakeAnswer{};
        }
        *length = static_cast<uint8_t>(fake->current.data.size());
        *data = fake->current.data.data();
        return fake->current.status;
    };
    t.PasswordCfgRequest = [](const char* p1, const char* p2) -> int16_t {
        // Both texts are copied into strings, so a test can compare them after the caller's
        // buffers are gone.
        fake->password1 = p1;
        fake->password2 = p2;
        return request("PasswordCfgRequest");
    };
    t.MonStartListenRequest = [](uint8_t mode, int32_t length) -> int16_t {
        fake->listenMode = mode;
        fake->listenLength = length;
        return request("MonStartListenRequest");
    };
    t.MonStopListenRequest = [] { return request("MonStopListenRequest"); };
    t.UploadCfgRequest = [] { return request("UploadCfgRequest"); };
    t.DownloadCfgRequest = [] { return request("DownloadCfgRequest"); };
    t.FirmwareDownloadRequest = [](const char*) { return request("FirmwareDownloadRequest"); };
    t.FirmwareDownloadToKIVRequest = [](const char*) {
        return request("FirmwareDownloadToKIVRequest");
    };
    t.DownloadAllRequest = [](const char*) { return request("DownloadAllRequest"); };
    t.MonReadFbDataRequest = [](uint16_t, int32_t) { return request("MonReadFbDataRequest"); };
    t.MonWriteFbDataRequest = [](uint16_t, int32_t, const uint8_t*) {
        return request("MonWriteFbDataRequest");
    };
    t.BlockConfigurationRequest = [] { return request("BlockConfigurationRequest"); };
    t.GetFatalEventRecordRequest = [] { return request("GetFatalEventRecordRequest"); };
    t.MonProductionTestRequest = [] { return request("MonProductionTestRequest"); };
    t.MonTelegramSendRequest = [](int32_t, const uint8_t*) {
        return request("MonTelegramSendRequest");
    };
    t.CtlResetRequest = [] { return request("CtlResetRequest"); };
    t.MonStartNodeRequest = [](int32_t) { return request("MonStartNodeRequest"); };
    t.MonStopNodeRequest = [](int32_t) { return request("MonStopNodeRequest"); };
    t.MonStartNetRequest = [] { return request("MonStartNetRequest"); };
    t.MonStopNetRequest = [] { return request("MonStopNetRequest"); };
    t.MonReadStatusRequest = [] { return request("MonReadStatusRequest"); };
    t.MonReadInformationRequest = [] { return request("MonReadInformationRequest"); };
    t.PollRequest = [] { return request("PollRequest"); };
    return t;
}

} // namespace kivtest
