#pragma once
// What the document engine's fuzz targets share: the plug-in's state over the shipped product
// files (the product data's language, the options of a shipped protocol) and link library exports
// the target gives, and a run kept away from the real user's files.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include <pugixml.hpp>

#include "language/Parlance.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv::fuzz {

// The folder of the shipped product files (never to be written).
std::filesystem::path ShippedProductFolder();

struct ShippedEngine {
    // The options of the interface and protocol at these positions (from 1), made current. The
    // product files are read from productFolder, a copy of the shipped ones where a target lets
    // the plug-in write them.
    explicit ShippedEngine(const GwycomTable& table, int32_t interfaceIndex = 1,
                           int32_t protocolIndex = 1,
                           const std::filesystem::path& productFolder = ShippedProductFolder());

    qel::Parlance language;
    FrameKindTable kinds;
    gwycfgDecl link;
    PluginState state;
    std::shared_ptr<pugi::xml_document> options;
};

// The image the link library would hold, and the word exports a target gives over it.
std::array<uint8_t, kImageBytes>& Image();
int16_t ImageWord(int32_t offset);
void SetImageWord(int32_t offset, int16_t value);

// Data and settings in a scratch folder of the process, every prompt answered by default.
void IsolateFuzzRun(const char* name);

} // namespace kiv::fuzz
