// The firmware downloads' answers: the gateway boot loader's framed answers and mailbox answer
// telegrams (gateway firmware, and download-all with its configuration packets after it), and
// the module's answers to the module download's commands, on a scripted port and a stepped
// clock. The first input byte picks the download and its waits, the rest is the
// answers (see AnswerScript.h). Whatever comes, the download ends with one of its statuses, and
// everything it writes is a frame or telegram of its own kind with a right check sum.
#include "AnswerScript.h"
#include "FirmwareLink.h"
#include "MailboxMessage.h"
#include "gwycom.h"
#include "link/tests/firmware/SRecordText.h"
#include "platform/Prompts.h"

#include <filesystem>
#include <set>
#include <unistd.h>

using gwycom::FirmwareRequest;
using qel::fuzz::Input;
namespace fs = std::filesystem;

namespace {

fs::path scratch;
std::string firmwarePath;

bool frameCrcRight(const linkscript::Bytes& b) {
    if (b.size() < 5 || b[0] != 0x02 || b.size() != b[2] + 5u)
        return false;
    linkscript::Bytes fixed = b;
    linkfuzz::fixFrameCrc(fixed);
    return fixed == b;
}

bool telegramCrcRight(const linkscript::Bytes& b) {
    if (b.size() != gwycom::MailboxTelegramSize)
        return false;
    linkscript::Bytes fixed = b;
    linkfuzz::fixTelegramCrc(fixed);
    return fixed == b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qel::setPromptHandler([](const qel::Prompt& p) { return qel::defaultAnswer(p); });
    scratch = fs::temp_directory_path() / ("qel-fw-answer-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::atexit([] { fs::remove_all(scratch); });
    // Three blocks of program for the upper area: short downloads, every step still taken.
    firmwarePath = (scratch / "fw.s19").string();
    fwtest::writeFile(firmwarePath, fwtest::firmwareText({{0x10400, fwtest::pattern(3 * 256, 7)}},
                                                         '3', '7', 0x10400));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const FirmwareRequest kinds[] = {FirmwareRequest::Gateway,
                                     FirmwareRequest::GatewayAndConfiguration,
                                     FirmwareRequest::Module};
    const uint8_t pick = in.byte();
    const FirmwareRequest kind = kinds[(pick & 0x7F) % 3];
    // The production waits, or all of them a hundred times shorter: the same steps in fewer looks
    // at the port, so most runs are quick.
    const auto timing =
        pick & 0x80 ? gwycom::FirmwareTiming{} : gwycom::FirmwareTiming::scaledDown(100);
    const auto link = linkscript::initScripted(linkfuzz::answersFrom(in, 400));

    // The download runs on this thread here; the library runs it on its request thread.
    const int16_t status =
        gwycom::runFirmwareRequest(kind, firmwarePath, timing, *gwycom::lib().link);
    const std::string what = std::to_string(static_cast<int>(kind)) + " " + std::to_string(status);
    QEL_FUZZ_CHECK(status == 0 || status == 2 || status == 3 || status == 6, what);

    const std::set<uint8_t> gatewayCommands = {0x10, 0x11, 0x12, 0x21};
    const std::set<uint8_t> moduleCommands = {0x01, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
    size_t telegrams = 0;
    for (const auto& w : link.port->written()) {
        if (kind != FirmwareRequest::Module && telegramCrcRight(w.bytes)) {
            ++telegrams;
            continue;
        }
        QEL_FUZZ_CHECK(frameCrcRight(w.bytes), what + ": a write is no frame");
        const auto& allowed = kind == FirmwareRequest::Module ? moduleCommands : gatewayCommands;
        QEL_FUZZ_CHECK(allowed.count(w.bytes[1]), what + ": command " + std::to_string(w.bytes[1]));
        QEL_FUZZ_CHECK(w.bytes[1] != 0x21 || kind == FirmwareRequest::GatewayAndConfiguration,
                       what + ": configuration sent");
    }
    // Done means the boot loader took the begin, block and end messages.
    if (status == 0 && kind != FirmwareRequest::Module)
        QEL_FUZZ_CHECK(telegrams >= 5, what + ": done after " + std::to_string(telegrams));
    GWYCOM_Close();
    return 0;
}
