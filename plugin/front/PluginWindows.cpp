/*
 * Opens the plug-in's editors and monitors as modal Qt windows for callers that know only the
 * FrontWindows interface. Most methods build their window on the stack, give it the caller's icon,
 * block until the user closes it and pass its result back. The frame dialog is the exception:
 * ClearFrames, AddSection and AddFrameObject fill one kept instance over several calls, and ShowMe
 * then runs it and gives it up. The two live monitors are set up under a wait cursor before their
 * loop starts.
 */
#include "plugin/front/PluginWindows.h"

#include "platform/Prompts.h"
#include "plugin/controls/AboutBoxLauncher.h"
#include "plugin/editors/commands/frmCommands.h"
#include "plugin/editors/frame/frmTransaction.h"
#include "plugin/editors/mailbox/frmMBXCustomMessages.h"
#include "plugin/editors/mailbox/frmMailboxEdit.h"
#include "plugin/monitors/frmAbout.h"
#include "plugin/monitors/frmAboutSubNet.h"
#include "plugin/monitors/frmChangeLogLength.h"
#include "plugin/monitors/frmFBStatus.h"
#include "plugin/monitors/frmKIVModule.h"
#include "plugin/monitors/frmKIVStatus.h"
#include "plugin/monitors/frmLogMode.h"
#include "plugin/monitors/frmLogMonitor.h"
#include "plugin/monitors/frmMonitorNode.h"
#include "plugin/monitors/frmNetworkMonitor.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace kiv {
namespace {

// The about box that the controls' "About" shows: no gateway values, no product data.
void showBareAbout() {
    frmAbout box;
    box.exec();
}

} // namespace

std::shared_ptr<FrontWindows> PluginWindows::Make() {
    return std::make_shared<PluginWindows>();
}

PluginWindows::PluginWindows() {
    // The launcher is a free function that holds no pointer to this object, so it stays callable
    // after the object is gone. Each new PluginWindows simply sets the same function again, and
    // the destructor has nothing to take back.
    setAboutBoxLauncher(&showBareAbout);
}

// Defined here and not in the header because deleting the unfinished frame dialog, if one is left,
// needs the full frmTransaction type.
PluginWindows::~PluginWindows() = default;

// Makes the dialog at the first use after construction or after a ShowMe, so whichever fill call
// comes first creates it. The reference is good only until the next ShowMe has returned; don't
// keep it across calls.
frmTransaction& PluginWindows::transaction() {
    if (!transaction_) {
        transaction_ = std::make_unique<frmTransaction>();
    }
    return *transaction_;
}

// A fill that never reached ShowMe stays in the kept dialog, so a new fill has to start here or
// its entries would join the old ones.
void PluginWindows::ClearFrames() {
    transaction().ClearFrames();
}

void PluginWindows::AddSection(const std::string& name) {
    transaction().AddSection(QString::fromStdString(name));
}

// Unpacks the cell into the dialog's argument order, in which FrameObjectID comes last. The texts
// are read as UTF-8; the numbers and limits go through unchecked.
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
    // Taken before the pointer is moved below: the move changes the owner and not the dialog's
    // address, so this reference stays good until the function ends. Without an earlier fill this
    // makes an empty dialog. Since transaction_ is null while the dialog runs, a fill call
    // arriving during its modal loop would start a fresh dialog and leave the running one alone.
    frmTransaction& dialog = transaction();
    SetDialogIcon(dialog, icon);
    // The dialog goes with this call whatever happens in it.
    const std::unique_ptr<frmTransaction> done = std::move(transaction_);
    std::vector<std::string> values = dialog.ShowMe(instanceType, options, config);
    if (values.size() < 2) {
        // Cancel, or OK on a frame without values: nothing to write either way.
        return std::nullopt;
    }
    // The first entry is not a frame value and is dropped: three entries from the dialog give the
    // caller two, in the same order. The size check above guarantees that at least one is left.
    values.erase(values.begin());
    return values;
}

// Hands the command list over by reference and makes no copy here, so a change the dialog makes to
// it is made in the caller's own object. The returned number is the dialog's, passed on without
// being interpreted.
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

// The record is edited in the caller's object, and the result is the window's own answer. The
// custom fields are const here; EditCustomMessages is the call that may change them.
bool PluginWindows::EditMessage(const qel::PicturePtr& icon, MbxMessageRecord& record,
                                bool allowEdit, const CmbxCustomFields& customFields) {
    frmMailboxEdit window;
    SetDialogIcon(window, icon);
    return window.EditMessage(record, allowEdit, customFields);
}

void PluginWindows::EditCustomMessages(const qel::PicturePtr& icon, CmbxCustomFields& customFields,
                                       const std::vector<MbxNamedMessage>& messages) {
    frmMBXCustomMessages window;
    SetDialogIcon(window, icon);
    window.Edit(customFields, messages);
}

// Each window is made for one call and goes when the call returns, never while one of its reads
// still runs (the modal loop only ends after them).
void PluginWindows::ShowFieldbusStatus(const qel::PicturePtr& icon, gwycfgDecl& link,
                                       pugi::xml_node options) {
    // The window gets the link when it is built and the options only when it is shown. An xml_node
    // is a handle that doesn't own its document, so the options document must stay loaded until
    // the call returns; the same holds for the other windows that take nodes.
    frmFBStatus window(link);
    SetDialogIcon(window, icon);
    window.ShowMe(options);
}

void PluginWindows::ShowSubNetStatus(const qel::PicturePtr& icon, gwycfgDecl& link,
                                     pugi::xml_node options) {
    frmAboutSubNet window(link);
    SetDialogIcon(window, icon);
    window.ShowMe(options);
}

void PluginWindows::ShowModuleStatus(const qel::PicturePtr& icon, gwycfgDecl& link,
                                     pugi::xml_node options) {
    frmKIVStatus window(link);
    SetDialogIcon(window, icon);
    window.ShowMe(options);
}

// Two pictures with different uses: icon dresses the window itself, while picture is passed to
// ShowInfo as part of what it shows.
void PluginWindows::ShowModuleInfo(const qel::PicturePtr& icon, gwycfgDecl& link,
                                   const qel::PicturePtr& picture, pugi::xml_node options) {
    frmKIVModule window(link);
    SetDialogIcon(window, icon);
    window.ShowInfo(picture, options);
}

void PluginWindows::ShowAbout(const qel::PicturePtr& icon, gwycfgDecl& link,
                              const std::string& vendorURL, const std::string& productVersion,
                              const std::string& productName, pugi::xml_node options) {
    frmAbout window;
    SetDialogIcon(window, icon);
    // Has to come before ShowMe, which returns only when the user is done with the box.
    window.setVendorURL(vendorURL);
    window.ShowMe(link, QString::fromStdString(productVersion), QString::fromStdString(productName),
                  options);
}

int32_t PluginWindows::SelectMode(const qel::PicturePtr& icon) {
    frmLogMode window;
    SetDialogIcon(window, icon);
    return window.SelectMode();
}

// length is passed by reference through to the window, so it carries the starting value in and the
// window's result out. Nothing here checks or limits it.
void PluginWindows::ChangeLength(const qel::PicturePtr& icon, int32_t& length, bool toBig) {
    frmChangeLogLength window;
    SetDialogIcon(window, icon);
    window.ChangeLength(length, toBig);
}

// Takes no link, unlike the status windows: it works on log bytes that the caller has already
// read.
void PluginWindows::ShowLogMonitor(const qel::PicturePtr& icon, const std::vector<uint8_t>& data,
                                   int32_t logLength, const std::string& vendor) {
    frmLogMonitor window;
    SetDialogIcon(window, icon);
    window.ShowMe(data, logLength, vendor);
}

void PluginWindows::ShowNetworkMonitor(const qel::PicturePtr& icon,
                                       const qel::PicturePtr& startIcon,
                                       const qel::PicturePtr& stopIcon, gwycfgDecl& link,
                                       pugi::xml_node options, pugi::xml_node config,
                                       int32_t messageScheme, const std::string& inName,
                                       const std::string& outName) {
    // Held in an optional so that it can end before the function does. If the setup below throws,
    // the optional's destructor still ends it.
    std::optional<qel::WaitCursor> busy(std::in_place);
    // Owned here, never deleted on close: it goes only after exec has returned.
    frmNetworkMonitor window(link, QApplication::activeWindow());
    SetDialogIcon(window, icon);
    window.setToolbarImages(startIcon, stopIcon);
    window.Init(options, config, messageScheme, inName, outName);
    // The modal loop lasts as long as the user keeps the monitor open, so the wait cursor must be
    // gone before it starts.
    busy.reset();
    window.exec();
}

// The window's callback passes five arguments, but the adapter below ignores them and calls
// chooseCommand, whose number goes back to the window. The function is captured by value, so the
// window doesn't depend on the caller's reference.
void PluginWindows::ShowNodeMonitor(const qel::PicturePtr& icon,
                                    const std::map<std::string, qel::PicturePtr>& images,
                                    gwycfgDecl& link, std::shared_ptr<CModbusCommands> commands,
                                    const std::vector<std::string>& inLinks,
                                    const std::vector<std::string>& outLinks, int32_t messageScheme,
                                    pugi::xml_node options, pugi::xml_node config,
                                    const std::string& nodeKey,
                                    const std::function<int32_t()>& chooseCommand) {
    std::optional<qel::WaitCursor> busy(std::in_place);
    // Owned here, never deleted on close: it goes only after exec has returned, that is after
    // every wait of the window has ended. The list it opens is the plug-in's, with what the
    // plug-in opens it with.
    frmMonitorNode window(
        link,
        [chooseCommand](CModbusCommands&, const std::vector<std::string>&,
                        const std::vector<std::string>&, int32_t,
                        pugi::xml_node) { return chooseCommand(); },
        QApplication::activeWindow());
    SetDialogIcon(window, icon);
    window.setImages(images);
    // The shared pointer is moved in, so the window can share ownership of the commands and keep
    // them alive while it runs, even if another holder lets go of its own pointer.
    window.Init(std::move(commands), inLinks, outLinks, messageScheme, options, config, nodeKey);
    busy.reset();
    window.exec();
}

} // namespace kiv
