#pragma once
// The real windows of the plug-in library: the editors and monitors the front opens from its
// actions. Only the plug-in library links them, so the front and the document engine stay free
// of the editors' widgets.
#include "plugin/front/FrontWindows.h"

namespace kiv {

class PluginWindows final : public FrontWindows {
public:
    static std::shared_ptr<FrontWindows> Make();

    int32_t SelectCommand(const qel::PicturePtr& icon, CModbusCommands& commands,
                          const std::vector<std::string>& inLinks,
                          const std::vector<std::string>& outLinks, int32_t messageScheme,
                          bool editOnDblClick, int32_t typeOfCommand, const std::string& errorList,
                          const std::string& errorListData, pugi::xml_node options) override;
};

} // namespace kiv
