#include "plugin/front/PluginWindows.h"

#include <QIcon>
#include <QPixmap>

#include "plugin/editors/commands/frmCommands.h"

namespace kiv {

std::shared_ptr<FrontWindows> PluginWindows::Make() {
    return std::make_shared<PluginWindows>();
}

int32_t PluginWindows::SelectCommand(const qel::PicturePtr& icon, CModbusCommands& commands,
                                     const std::vector<std::string>& inLinks,
                                     const std::vector<std::string>& outLinks,
                                     int32_t messageScheme, bool editOnDblClick,
                                     int32_t typeOfCommand, const std::string& errorList,
                                     const std::string& errorListData, pugi::xml_node options) {
    frmCommands dialog;
    if (icon && !icon->isNull())
        dialog.setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
    return dialog.SelectCommand(commands, inLinks, outLinks, messageScheme, editOnDblClick,
                                typeOfCommand, errorList, errorListData, options);
}

} // namespace kiv
