#include "plugin/front/PluginWindows.h"

namespace kiv {

std::shared_ptr<FrontWindows> PluginWindows::Make() {
    return std::make_shared<PluginWindows>();
}

} // namespace kiv
