#include "plugin/front/PluginWindows.h"

#include "plugin/editors/commands/frmCommands.h"
#include "plugin/editors/frame/frmTransaction.h"
#include "plugin/editors/mailbox/frmMBXCustomMessages.h"
#include "plugin/editors/mailbox/frmMailboxEdit.h"

namespace kiv {

std::shared_ptr<FrontWindows> PluginWindows::Make() {
    return std::make_shared<PluginWindows>();
}

PluginWindows::PluginWindows() = default;
PluginWindows::~PluginWindows() = default;

frmTransaction& PluginWindows::transaction() {
    if (!transaction_) {
        transaction_ = std::make_unique<frmTransaction>();
    }
    return *transaction_;
}

void PluginWindows::ClearFrames() {
    transaction().ClearFrames();
}

void PluginWindows::AddSection(const std::string& name) {
    transaction().AddSection(QString::fromStdString(name));
}

void PluginWindows::AddFrameObject(const FrameCell& c) {
    transaction().AddFrameObject(QString::fromStdString(c.Name), QString::fromStdString(c.OptName),
                                 c.iType, QString::fromStdString(c.Value), c.Min, c.Max,
                                 QString::fromStdString(c.List), QString::fromStdString(c.ListData),
                                 c.FrameObjectID);
}

std::optional<std::vector<std::string>> PluginWindows::ShowMe(const qel::PicturePtr& icon,
                                                              int32_t instanceType,
                                                              pugi::xml_node options,
                                                              pugi::xml_node config) {
    frmTransaction& dialog = transaction();
    SetDialogIcon(dialog, icon);
    // The dialog goes with this call whatever happens in it.
    const std::unique_ptr<frmTransaction> done = std::move(transaction_);
    std::vector<std::string> values = dialog.ShowMe(instanceType, options, config);
    if (values.size() < 2) {
        // Cancel, or OK on a frame without values: nothing to write either way.
        return std::nullopt;
    }
    values.erase(values.begin());
    return values;
}

int32_t PluginWindows::SelectCommand(const qel::PicturePtr& icon, CModbusCommands& commands,
                                     const std::vector<std::string>& inLinks,
                                     const std::vector<std::string>& outLinks,
                                     int32_t messageScheme, bool editOnDblClick,
                                     int32_t typeOfCommand, const std::string& errorList,
                                     const std::string& errorListData, pugi::xml_node options) {
    frmCommands dialog;
    SetDialogIcon(dialog, icon);
    return dialog.SelectCommand(commands, inLinks, outLinks, messageScheme, editOnDblClick,
                                typeOfCommand, errorList, errorListData, options);
}

bool PluginWindows::EditMessage(const qel::PicturePtr& icon, MbxMessageRecord& record,
                                bool allowEdit, const CmbxCustomFields& customFields) {
    frmMailboxEdit window;
    SetDialogIcon(window, icon);
    return window.EditMessage(record, allowEdit, customFields);
}

void PluginWindows::EditCustomMessages(const qel::PicturePtr& icon,
                                       CmbxCustomFields& customFields) {
    frmMBXCustomMessages window;
    SetDialogIcon(window, icon);
    window.Edit(customFields);
}

} // namespace kiv
