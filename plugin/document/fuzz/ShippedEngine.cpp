/*
 * Sets up the engine state that fuzz targets run on, and a zero-filled byte image read and written
 * as 16-bit words. The constructor points the language and state at the product folder before it
 * builds any options. The word functions share one static image, so what one input writes stays
 * for the next unless the target clears it.
 */
#include "ShippedEngine.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/Prompts.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "testing/fuzz/FuzzCheck.h"

namespace kiv::fuzz {

namespace fs = std::filesystem;

fs::path ShippedProductFolder() {
    return KIV_PRODUCT_DATA;
}

ShippedEngine::ShippedEngine(const GwycomTable& table, int32_t interfaceIndex,
                             int32_t protocolIndex, const fs::path& productFolder)
    : link([](int32_t n) { return "T" + std::to_string(n); }, table), state(language, kinds, link) {
    language.setAppID(qel::kPluginAppID);
    language.setPath((productFolder / "lang").string());
    language.setLCID(0x409);
    state.PluginFolder = productFolder;
    // Built with an empty base only so that ProtocolFileBase has a document to work from; the
    // second build, with the base found, is the one kept.
    const auto skeleton = BuildOptionsDocument(state, "", protocolIndex, interfaceIndex);
    const std::string base = ProtocolFileBase(state, interfaceIndex, protocolIndex, *skeleton);
    options = BuildOptionsDocument(state, base, protocolIndex, interfaceIndex);
    state.InterfaceIndex = interfaceIndex;
    state.ProtocolIndex = protocolIndex;
}

void IsolateFuzzRun(const char* name) {
    // The process id keeps fuzz processes running side by side out of each other's folder.
    const fs::path scratch =
        fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    qel::setPromptHandler([](const qel::Prompt& p) { return qel::defaultAnswer(p); });
}

std::array<uint8_t, kImageBytes>& Image() {
    static std::array<uint8_t, kImageBytes> image{};
    return image;
}

int16_t ImageWord(int32_t offset) {
    // Checked before the cast, which would turn a negative offset into a huge index.
    QEL_FUZZ_CHECK(offset >= 0 && offset <= kLastWordOffset, std::to_string(offset));
    const auto at = static_cast<size_t>(offset);
    // High byte first: 0xFF then 0xFE reads as -2.
    return static_cast<int16_t>(Image()[at] << 8 | Image()[at + 1]);
}

void SetImageWord(int32_t offset, int16_t value) {
    QEL_FUZZ_CHECK(offset >= 0 && offset <= kLastWordOffset, std::to_string(offset));
    const auto at = static_cast<size_t>(offset);
    Image()[at] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    Image()[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

} // namespace kiv::fuzz
