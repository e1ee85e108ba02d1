/*
 * Lends the front the plain file reader; without the kiv:: qualifier the member would call itself.
 */
#include "plugin/document/IPluginFront.h"

#include "plugin/document/FirmwareChoice.h"

namespace kiv {

void IPluginFront::ReadFirmwareFileVersion(const std::string& path, int32_t& major,
                                           int32_t& minor) {
    kiv::ReadFirmwareFileVersion(path, major, minor);
}

} // namespace kiv
