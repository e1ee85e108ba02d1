#pragma once
// The folder of the plug-in: the product files, "Icons\Search.gif" and libgwycom.so sit there.
#include <filesystem>

namespace kiv {

// The folder of the module this code is linked into, unless setPluginFolder chose another.
std::filesystem::path pluginFolder();

// Points the plug-in at another folder (an empty path goes back to the module's own). Used by
// programs that embed the plug-in code outside its module, such as test programs.
void setPluginFolder(const std::filesystem::path& folder);

} // namespace kiv
