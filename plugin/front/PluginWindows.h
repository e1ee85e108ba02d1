#pragma once
// The real windows of the plug-in library: the editors and monitors the front opens from its
// actions. Only the plug-in library links them, so the front and the document engine stay free
// of the editors' widgets.
#include "plugin/front/FrontWindows.h"

namespace kiv {

class PluginWindows final : public FrontWindows {
public:
    static std::shared_ptr<FrontWindows> Make();
};

} // namespace kiv
