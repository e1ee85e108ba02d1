#pragma once
// Opening a local document (a help file) with the desktop's handler for its type. Tests catch the
// opening with QDesktopServices::setUrlHandler("file", ...).
#include <filesystem>

namespace qel {

// False when there is no GUI application or the desktop refused the file.
bool openWithDesktop(const std::filesystem::path& file);

} // namespace qel
