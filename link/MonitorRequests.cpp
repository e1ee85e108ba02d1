// Monitor and service requests: one framed command each, with the rule that turns its answer into
// the final status; and the checksum export.
#include "CrcCalculator.h"
#include "LinkState.h"
#include "RequestModel.h"
#include "gwycom.h"
#include "platform/Settings.h"

#include <chrono>
#include <cstring>
#include <vector>

using namespace gwycom;
using Bytes = std::vector<uint8_t>;

namespace {

// Standard rule: the transaction's result as status; an error answer stays 0 here and becomes 5
// when it is collected.
Work standard(uint8_t command, Bytes data, uint8_t n, uint8_t t) {
    return [command, data = std::move(data), n, t](GwyCom& g) {
        return statusOf(g.transact(command, data.data(), data.size(), n, t));
    };
}

int16_t standardRequest(const char* startLine, uint8_t command, Bytes data = {}, uint8_t n = 5,
                        uint8_t t = 1, Wait wait = Wait::None) {
    return startRequest(startLine, wait, standard(command, std::move(data), n, t));
}

// Poll rule: the gateway's one status byte decides; an error answer is left for the collection
// to report as 5 (its error byte is no status byte).
int16_t pollRule(GwyCom& g) {
    const int result = g.transact(0x00, nullptr, 0, 3, 1);
    if (result != TxOk)
        return statusOf(result);
    if (g.response.code & 0x80)
        return StDone;
    if (g.response.length != 1)
        return StFailed;
    const uint8_t s = g.response.data[0];
    if (s & 0x80)
        return StPollBit7;
    if (s & 0x40)
        return StPollBit6;
    return StDone;
}

uint8_t fromPackedDecimal(uint8_t b) {
    const int hi = b >> 4;
    const int lo = b & 0x0F;
    // A nibble above 9 is no decimal digit: it counts with its own value so the byte stays
    // distinguishable instead of failing the whole request.
    return static_cast<uint8_t>(hi * 10 + lo);
}

// The head of the field bus data requests: offset (high byte first), 0, byte count.
Bytes fbDataHead(uint16_t offset, int32_t length) {
    return {static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset & 0xFF), 0,
            static_cast<uint8_t>(length)};
}

const char* accessWordKey = "Software\\gwycom\\Service";

// The erase-password request is allowed only with the service access word. It is kept in the
// settings store (default "QEL"), never compiled in as the only possible value.
std::string accessWord() {
    return qel::Settings::get(qel::Hive::CurrentUser, accessWordKey, "AccessWord", "QEL");
}

bool sameText(const std::string& a, const char* b) {
    const size_t lb = std::strlen(b);
    unsigned diff = a.size() != lb ? 1u : 0u;
    // Compare every byte whatever the first difference is.
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned>(a[i] ^ (i < lb ? b[i] : 0));
    return diff == 0;
}

} // namespace

extern "C" {

int16_t GWYCOM_PollRequest(void) {
    return startPoll(pollRule);
}

int16_t GWYCOM_CtlResetRequest(void) {
    return standardRequest("CONFIG: CTL_RESET thread started.", 0x01);
}

int16_t GWYCOM_PasswordCfgRequest(const char* /*ignored*/, const char* password) {
    Bytes data(6, 0);
    if (password)
        for (size_t i = 0; i < 6 && password[i]; ++i)
            data[i] = static_cast<uint8_t>(password[i]);
    // The password crosses the wire as the gateway needs it; it is never logged.
    return startRequestChecked("CONFIG: Password Cfg thread started.", Wait::None,
                               password != nullptr, standard(0x22, std::move(data), 1, 1));
}

int16_t GWYCOM_ErasePswdRequest(const char* word) {
    const bool match = word && sameText(accessWord(), word);
    return startRequest("CONFIG: Password lockup thread started.", Wait::None,
                        [match](GwyCom& g) -> int16_t {
                            if (!match)
                                return StOther; // nothing is sent
                            return statusOf(g.transact(0x23, nullptr, 0, 5, 1));
                        });
}

int16_t GWYCOM_MonReadStatusRequest(void) {
    return standardRequest("CONFIG: MON_READ_STATUS thread started.", 0x30);
}

int16_t GWYCOM_MonReadInformationRequest(void) {
    return startRequest("CONFIG: MON_READ_INFORMATION thread started.", Wait::None,
                        [](GwyCom& g) -> int16_t {
                            const int result = g.transact(0x36, nullptr, 0, 5, 1);
                            if (result != TxOk)
                                return statusOf(result);
                            if (g.response.code & 0x80)
                                return StOther;
                            for (size_t i = 18; i <= 23 && i < g.response.length; ++i)
                                g.response.data[i] = fromPackedDecimal(g.response.data[i]);
                            return StDone;
                        });
}

int16_t GWYCOM_MonReadFbDataRequest(uint16_t offset, int32_t length) {
    if (length < 0 || length > 255)
        return startRequestChecked("CONFIG: MON_READ_FB_DATA thread started.", Wait::None, false,
                                   {});
    return standardRequest("CONFIG: MON_READ_FB_DATA thread started.", 0x33,
                           fbDataHead(offset, length));
}

int16_t GWYCOM_MonWriteFbDataRequest(uint16_t offset, int32_t length, const uint8_t* data) {
    // 4 header bytes and the data must fit the frame's length byte.
    const bool ok = length >= 0 && length <= 251 && (data || length == 0);
    Bytes req;
    if (ok) {
        req = fbDataHead(offset, length);
        req.insert(req.end(), data, data + length);
    }
    return startRequestChecked("CONFIG: MON_WRITE_FB_DATA thread started.", Wait::None, ok,
                               standard(0x34, std::move(req), 5, 1));
}

int16_t GWYCOM_MonProductionTestRequest(void) {
    return standardRequest("CONFIG: MON_PRODUCTION_TEST thread started.", 0x35, {}, 29, 30);
}

int16_t GWYCOM_MonStartNodeRequest(int32_t node) {
    return standardRequest("CONFIG: MON_START_NODE thread started.", 0x40,
                           {static_cast<uint8_t>(node & 0xFF)});
}

int16_t GWYCOM_MonStopNodeRequest(int32_t node) {
    return standardRequest("CONFIG: MON_STOP_NODE thread started.", 0x41,
                           {static_cast<uint8_t>(node & 0xFF)});
}

int16_t GWYCOM_MonStartNetRequest(void) {
    return standardRequest("CONFIG: MON_START_NET thread started.", 0x42);
}

int16_t GWYCOM_MonStopNetRequest(void) {
    return standardRequest("CONFIG: MON_STOP_NET thread started.", 0x43);
}

int16_t GWYCOM_MonStartListenRequest(uint8_t mode, int32_t length) {
    const auto words = static_cast<uint16_t>(static_cast<uint32_t>(length) * 5u);
    Bytes data = {mode, static_cast<uint8_t>(words >> 8), static_cast<uint8_t>(words & 0xFF)};
    return startRequest(
        "CONFIG: MON_START_LISTEN thread started.", Wait::None, [data](GwyCom& g) -> int16_t {
            const int result = g.transact(0x37, data.data(), data.size(), 5, 1);
            if (result != TxOk)
                return statusOf(result);
            // An error answer's byte is an error code, not "log complete".
            if (!(g.response.code & 0x80) && g.response.length > 0 && g.response.data[0] == 2)
                return StListenComplete;
            return StDone;
        });
}

int16_t GWYCOM_MonStopListenRequest(void) {
    return standardRequest("CONFIG: MON_STOP_LISTEN thread started.", 0x38);
}

int16_t GWYCOM_MonTelegramSend(uint8_t length, const uint8_t* data) {
    Bytes telegram;
    if (data)
        telegram.assign(data, data + length);
    return startRequestChecked("CONFIG: MON_TELEGRAM_SEND thread started.", Wait::EventsOnly,
                               data || length == 0, [telegram](GwyCom& g) -> int16_t {
                                   const int first =
                                       g.transact(0x31, telegram.data(), telegram.size(), 1, 1);
                                   if (first != TxOk)
                                       return statusOf(first);
                                   // The node's answer is fetched with 0x32; the gateway needs a
                                   // moment for it.
                                   g.sendFrame(0x32, nullptr, 0, 5, 1);
                                   g.pause(std::chrono::seconds(1));
                                   return statusOf(g.receiveAnswer());
                               });
}

int16_t GWYCOM_MonTelegramSendRequest(int32_t length, const uint8_t* data) {
    if (length < 0 || length > 255)
        return startRequestChecked("CONFIG: MON_TELEGRAM_SEND thread started.", Wait::None, false,
                                   {});
    return GWYCOM_MonTelegramSend(static_cast<uint8_t>(length), data);
}

int16_t GWYCOM_MonTelegramResponseRequest(void) {
    return 0;
}

int16_t GWYCOM_BlockConfigurationRequest(void) {
    return standardRequest("CONFIG: BOCK_CFG thread started.", 0x50);
}

int16_t GWYCOM_GetFatalEventRecordRequest(void) {
    return standardRequest("CONFIG: GET_FATAL_EVENT_RECORD thread started.", 0x51);
}

int16_t GWYCOM_ProdTestSetRs232Rs422Rs485(int32_t mode) {
    return standardRequest("CONFIG: PROD_TST_SET_RS232_RS422_RS485 thread started.", 0x60,
                           {static_cast<uint8_t>(mode & 0xFF)}, 5, 1, Wait::ReturnFinal);
}

int16_t GWYCOM_CommandResponse(uint8_t* outLength, const uint8_t** outData) {
    return commandResponse(outLength, outData);
}

uint32_t GWYCOM_CalculateChecksum(const uint8_t* first, const uint8_t* last, uint8_t type,
                                  uint8_t* outSize) {
    auto size = [&](uint8_t s) {
        if (outSize)
            *outSize = s;
    };
    // A range whose end lies before its start would walk memory: refused.
    if (!first || !last || last < first || type < 1 || type > 3) {
        size(0);
        return 0;
    }
    const size_t count = static_cast<size_t>(last - first) + 1;
    switch (type) {
    case 1: {
        const CrcCalculator* crc = lib().crc.get();
        if (!crc) {
            size(0);
            return 0;
        }
        size(2);
        return crc->calculate(first, count);
    }
    case 2: {
        uint8_t sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum = static_cast<uint8_t>(sum + first[i]);
        const auto v = static_cast<uint8_t>(0 - sum);
        size(2);
        return static_cast<uint32_t>((v >> 4) << 8 | (v & 0x0F));
    }
    default: {
        uint8_t x = 0;
        for (size_t i = 0; i < count; ++i)
            x ^= first[i];
        size(1);
        return x;
    }
    }
}

} // extern "C"
