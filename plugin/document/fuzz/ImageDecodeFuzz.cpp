// The configuration image decoder on any 16368 bytes, with the options of a shipped protocol whose
// message scheme, broadcaster and error handler exercise every placement. A decode either gives a
// document or fails with the corrupt-configuration error; a document that encodes again must
// decode again, since what the encoder writes is what the decoder reads.
#include "ShippedEngine.h"
#include "platform/AutomationError.h"
#include "plugin/document/ErrorRows.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageDecoder.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/fuzz/FuzzCheck.h"

#include <array>
#include <cstring>
#include <memory>

using namespace kiv;

namespace {

GwycomTable imageWords() {
    GwycomTable t;
    t.iGetConfigValue = fuzz::ImageWord;
    t.SetConfigValue = fuzz::SetImageWord;
    return t;
}

std::unique_ptr<fuzz::ShippedEngine> engine;

// A decode on a fresh copy of the options; null when the image is refused as corrupt.
std::shared_ptr<pugi::xml_document> decode(pugi::xml_document& options) {
    ErrorRowRecorder rows;
    try {
        return DecodeConfigImage(engine->state, options, rows);
    } catch (const qel::AutomationError& e) {
        QEL_FUZZ_CHECK(e.number() == qel::kErrAbort && e.source() == "LoadCfg",
                       e.source() + ": " + e.description());
        QEL_FUZZ_CHECK(e.description().rfind("Cfg file corrupt  ", 0) == 0, e.description());
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No file of the real user is read or written.
    fuzz::IsolateFuzzRun("qel-image-fuzz");
    engine = std::make_unique<fuzz::ShippedEngine>(imageWords());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Image().fill(0);
    std::memcpy(fuzz::Image().data(), data, std::min(size, fuzz::Image().size()));
    pugi::xml_document options;
    options.reset(*engine->options);
    const auto document = decode(options);
    if (!document) {
        return 0;
    }
    try {
        EncodeConfigImage(engine->state, *document, options, false);
    } catch (const qel::AutomationError&) {
        // Blocks that shared objects may not fit once laid out apart; values may be refused.
        return 0;
    }
    pugi::xml_document again;
    again.reset(*engine->options);
    QEL_FUZZ_CHECK(decode(again) != nullptr, "an image the encoder wrote is refused");
    return 0;
}
