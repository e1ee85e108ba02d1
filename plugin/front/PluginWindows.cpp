#include "plugin/front/PluginWindows.h"

#include "platform/Prompts.h"
#include "plugin/editors/frame/frmTransaction.h"
#include "plugin/monitors/frmNetworkMonitor.h"

#include <QApplication>

#include <QIcon>
#include <QImage>
#include <QPixmap>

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
    if (icon && !icon->isNull()) {
        dialog.setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
    }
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

void PluginWindows::ShowNetworkMonitor(const qel::PicturePtr& icon,
                                       const qel::PicturePtr& startIcon,
                                       const qel::PicturePtr& stopIcon, gwycfgDecl& link,
                                       pugi::xml_node options, pugi::xml_node config,
                                       int32_t messageScheme, const std::string& inName,
                                       const std::string& outName) {
    std::optional<qel::WaitCursor> busy(std::in_place);
    // Owned here, never deleted on close: it goes only after exec has returned.
    frmNetworkMonitor window(link, QApplication::activeWindow());
    if (icon && !icon->isNull()) {
        window.setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
    }
    window.setToolbarImages(startIcon, stopIcon);
    window.Init(options, config, messageScheme, inName, outName);
    busy.reset();
    window.exec();
}

} // namespace kiv
