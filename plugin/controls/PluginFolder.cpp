/*
 * Resolves the plug-in's folder: a path held in a function-local static wins while it is not
 * empty.
 */
#include "plugin/controls/PluginFolder.h"

#include "platform/Paths.h"

namespace kiv {
namespace {
std::filesystem::path& chosenFolder() {
    static std::filesystem::path folder;
    return folder;
}
} // namespace

std::filesystem::path pluginFolder() {
    if (!chosenFolder().empty()) {
        return chosenFolder();
    }
    // This function's own address tells moduleDir which module to look up.
    return qel::moduleDir(reinterpret_cast<const void*>(&pluginFolder));
}

void setPluginFolder(const std::filesystem::path& folder) {
    chosenFolder() = folder;
}

} // namespace kiv
