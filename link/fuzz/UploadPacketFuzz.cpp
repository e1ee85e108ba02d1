// The configuration transfer's packet handling: the gateway's answers to the 65 upload requests
// (the first input byte's bit 0 clear) or to the 65 download packets (set), on a scripted port
// and a stepped clock. An upload replaces the client's image only when every packet came whole
// and in place, and otherwise leaves it as it was and marks it not valid; neither transfer moves
// to packet k before packet k-1 went through, nor sends a packet more than five times.
#include "AnswerScript.h"
#include "ConfigImage.h"
#include "gwycom.h"
#include "platform/Prompts.h"

#include <algorithm>

using gwycom::ConfigImage;
using qel::fuzz::Input;

namespace {

// The packet number a written frame stands for (-1: none).
int uploadPacket(const linkscript::Bytes& frame) {
    return frame.size() == 6 && frame[1] == 0x20 && frame[2] == 1 ? frame[3] : -1;
}

int downloadPacket(const linkscript::Bytes& frame, const ConfigImage::Image& image, int last) {
    if (frame.size() < 5 || frame[1] != 0x21)
        return -1;
    for (int k : {last, last + 1}) {
        if (k < 0 || k >= ConfigImage::Packets || frame[2] != ConfigImage::packetSize(k))
            continue;
        const auto from = image.begin() + static_cast<long>(ConfigImage::PacketSize * k);
        if (std::equal(frame.begin() + 3, frame.end() - 2, from))
            return k;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qel::setPromptHandler([](const qel::Prompt& p) { return qel::defaultAnswer(p); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const bool download = in.byte() & 1;
    const auto link = linkscript::initScripted(linkfuzz::answersFrom(in, 400));
    gwycom::Library& l = gwycom::lib();
    gwycom::GwyCom& g = *l.link;
    ConfigImage& config = *l.config;
    for (size_t i = 0; i < config.image.size(); ++i)
        config.image[i] = static_cast<uint8_t>(i * 13 + 5);
    const ConfigImage::Image before = config.image;
    g.configValid = true;

    // The transfers run on this thread here; the library runs them on its request thread.
    const int16_t status =
        download ? gwycom::downloadImage(g, config) : gwycom::uploadImage(g, config);
    const std::string what = std::to_string(status);
    QEL_FUZZ_CHECK(status == 0 || status == 2 || status == 3 || (download && status == 5), what);

    int last = -1;
    size_t copies = 0;
    for (const auto& w : link.port->written()) {
        const int k = download ? downloadPacket(w.bytes, before, last) : uploadPacket(w.bytes);
        QEL_FUZZ_CHECK(k >= 0 && (k == last || k == last + 1), "packet out of order");
        copies = k == last ? copies + 1 : 1;
        QEL_FUZZ_CHECK(copies <= 5, "more than five copies");
        last = k;
    }
    if (status == 0)
        QEL_FUZZ_CHECK(last == ConfigImage::Packets - 1, "done before the last packet");
    if (download) {
        QEL_FUZZ_CHECK(config.image == before, "a download changed the image");
        QEL_FUZZ_CHECK(g.configValid, "a download changed the valid flag");
    } else if (status == 0) {
        QEL_FUZZ_CHECK(g.configValid, "upload done but not valid");
    } else {
        QEL_FUZZ_CHECK(!g.configValid, "failed upload still valid");
        QEL_FUZZ_CHECK(config.image == before, "a failed upload changed the image");
    }
    GWYCOM_Close();
    return 0;
}
