// Received link answers for every kind of request: the first input byte picks the request, the
// rest is the gateway's answers to each frame the library writes (see AnswerScript.h), on a
// scripted port and a stepped clock. Whatever comes, the request ends with one of its statuses,
// never sends more copies than its transmissions allow, resends the very same frame, and hands
// out no more data than an answer can hold.
#include "AnswerScript.h"
#include "gwycom.h"
#include "platform/Prompts.h"

#include <set>
#include <thread>

using qel::fuzz::Input;

namespace {

struct Kind {
    const char* name;
    uint8_t command; // of the request's frame
    size_t copies;   // most copies of that frame
    std::set<int16_t> statuses;
    int16_t (*start)(Input& in);
};

const std::set<int16_t> standard = {0, 2, 3, 5};

const Kind kinds[] = {
    {"poll", 0x00, 3, {0, 2, 3, 5, 7, 8}, [](Input&) { return GWYCOM_PollRequest(); }},
    {"reset", 0x01, 5, standard, [](Input&) { return GWYCOM_CtlResetRequest(); }},
    {"password", 0x22, 1, standard,
     [](Input& in) {
         const std::string word(in.shortText(8));
         return GWYCOM_PasswordCfgRequest("", word.c_str());
     }},
    {"access word",
     0x23,
     5,
     {0, 2, 3, 5, 6},
     [](Input& in) { return GWYCOM_ErasePswdRequest(in.byte() & 1 ? "QEL" : "QEX"); }},
    {"status", 0x30, 5, standard, [](Input&) { return GWYCOM_MonReadStatusRequest(); }},
    {"information",
     0x36,
     5,
     {0, 2, 3, 6},
     [](Input&) { return GWYCOM_MonReadInformationRequest(); }},
    {"fieldbus read", 0x33, 5, standard,
     [](Input& in) {
         const auto offset = in.pod<uint16_t>();
         return GWYCOM_MonReadFbDataRequest(offset, in.byte());
     }},
    {"fieldbus write", 0x34, 5, standard,
     [](Input& in) {
         const auto offset = in.pod<uint16_t>();
         const std::string_view data = in.shortText(251);
         return GWYCOM_MonWriteFbDataRequest(offset, static_cast<int32_t>(data.size()),
                                             reinterpret_cast<const uint8_t*>(data.data()));
     }},
    {"production test", 0x35, 29, standard,
     [](Input&) { return GWYCOM_MonProductionTestRequest(); }},
    {"start node", 0x40, 5, standard,
     [](Input& in) { return GWYCOM_MonStartNodeRequest(in.byte()); }},
    {"start net", 0x42, 5, standard, [](Input&) { return GWYCOM_MonStartNetRequest(); }},
    {"start listen",
     0x37,
     5,
     {0, 2, 3, 5, 9},
     [](Input& in) {
         const uint8_t mode = in.byte();
         return GWYCOM_MonStartListenRequest(mode, in.pod<uint16_t>());
     }},
    {"stop listen", 0x38, 5, standard, [](Input&) { return GWYCOM_MonStopListenRequest(); }},
    {"telegram", 0x31, 1, standard,
     [](Input& in) {
         const std::string_view data = in.shortText(255);
         return GWYCOM_MonTelegramSend(static_cast<uint8_t>(data.size()),
                                       reinterpret_cast<const uint8_t*>(data.data()));
     }},
    {"block configuration", 0x50, 5, standard,
     [](Input&) { return GWYCOM_BlockConfigurationRequest(); }},
    {"fatal-event record", 0x51, 5, standard,
     [](Input&) { return GWYCOM_GetFatalEventRecordRequest(); }},
};

// The checksum export over fuzz bytes: the size it reports belongs to the type.
void checksum(Input& in) {
    const uint8_t type = in.byte() % 5;
    const std::string_view bytes = in.rest();
    const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
    uint8_t size = 9;
    if (bytes.empty()) {
        GWYCOM_CalculateChecksum(first, first - 1, type, &size);
        QEL_FUZZ_CHECK(size == 0, "empty range");
        return;
    }
    const uint32_t value = GWYCOM_CalculateChecksum(first, first + bytes.size() - 1, type, &size);
    const uint8_t expectedSize[] = {0, 2, 2, 1, 0};
    QEL_FUZZ_CHECK(size == expectedSize[type], std::to_string(type));
    QEL_FUZZ_CHECK(value < (1u << (8 * size)) || (size == 0 && value == 0), std::to_string(value));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qel::setPromptHandler([](const qel::Prompt& p) { return qel::defaultAnswer(p); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t pick = in.byte();
    constexpr size_t count = sizeof kinds / sizeof kinds[0];
    if (pick % (count + 1) == count) {
        linkscript::initScripted({}); // the CRC type needs the library initialised
        checksum(in);
        GWYCOM_Close();
        return 0;
    }
    const Kind& kind = kinds[pick % (count + 1)];
    // The request's arguments, then the answers.
    const std::string_view argumentBytes = in.shortText(255);
    Input args(reinterpret_cast<const uint8_t*>(argumentBytes.data()), argumentBytes.size());
    const auto link = linkscript::initScripted(linkfuzz::answersFrom(in));

    const int16_t started = kind.start(args);
    QEL_FUZZ_CHECK(started == 0 || started == 6, kind.name);
    int16_t status = 1;
    uint8_t length = 0;
    const uint8_t* answer = nullptr;
    while ((status = GWYCOM_CommandResponse(&length, &answer)) == 1)
        std::this_thread::yield();
    if (started == 6) {
        // Refused arguments: nothing went out.
        QEL_FUZZ_CHECK(link.port->written().empty(), kind.name);
        GWYCOM_Close();
        return 0;
    }
    const std::string what = std::string(kind.name) + " " + std::to_string(status);
    QEL_FUZZ_CHECK(kind.statuses.count(status), what);
    // Data only with an answer that was taken, and never more than a frame holds (the length is
    // a byte); the address stays valid until the next request.
    if (status != 0 && status != 5)
        QEL_FUZZ_CHECK(length == 0, what);
    if (length) {
        QEL_FUZZ_CHECK(answer != nullptr, what);
        volatile uint8_t sum = 0; // the sanitizer sees every byte handed out
        for (size_t i = 0; i < length; ++i)
            sum = static_cast<uint8_t>(sum + answer[i]);
    }

    size_t copies = 0;
    linkscript::Bytes first;
    for (const auto& w : link.port->written()) {
        if (w.bytes.size() < 2 || w.bytes[1] != kind.command)
            continue;
        if (copies++ == 0)
            first = w.bytes;
        QEL_FUZZ_CHECK(w.bytes == first, std::string(kind.name) + ": a resent copy differs");
    }
    // Nothing goes out only for a request refused on the client's side (a wrong access word).
    QEL_FUZZ_CHECK((copies >= 1 || status == 6) && copies <= kind.copies,
                   what + ", copies " + std::to_string(copies));
    GWYCOM_Close();
    return 0;
}
