/*
 * Lets the editor windows be supplied from outside: MakeFrontWindows calls the maker registered
 * with SetFrontWindowsMaker, and without one it returns a plain FrontWindows. The methods of that
 * base class open nothing and raise an error naming the window asked for, so a window works once a
 * derived class overrides its method. The maker must be registered before MakeFrontWindows is
 * called; objects handed out earlier are not changed by it.
 */
#include "plugin/front/FrontWindows.h"

#include "platform/AutomationError.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace kiv {
namespace {
FrontWindowsMaker windowsMaker = nullptr;
} // namespace

// Replaces any maker set before; passing null goes back to the base class, whose methods raise.
void SetFrontWindowsMaker(FrontWindowsMaker maker) {
    windowsMaker = maker;
}

std::shared_ptr<FrontWindows> MakeFrontWindows() {
    return windowsMaker ? windowsMaker() : std::make_shared<FrontWindows>();
}

// A null pointer or an empty image leaves the dialog with the icon it already has. The pointer is
// tested first because isNull is called through it.
void SetDialogIcon(QWidget& dialog, const qel::PicturePtr& icon) {
    if (icon && !icon->isNull()) {
        dialog.setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
    }
}

// The window's name is both the error's source and part of its text. The methods below that have a
// result contain no return statement, so this function must keep throwing: running off their end
// would be undefined behaviour.
void RaiseMissingWindow(const char* window) {
    throw qel::AutomationError(qel::kErrAbort, window,
                               std::string("The window ") + window +
                                   " is not part of this build of the plug-in");
}

// Returning 0 instead would look like a list closed without a choice, and the absent window would
// go unnoticed.
int32_t FrontWindows::SelectCommand(const qel::PicturePtr&, CModbusCommands&,
                                    const std::vector<std::string>&,
                                    const std::vector<std::string>&, int32_t, bool, int32_t,
                                    const std::string&, const std::string&, pugi::xml_node) {
    RaiseMissingWindow("frmCommands");
}

// This method, AddSection, AddFrameObject and ShowMe belong to one window and name it alike, so
// whichever is called first stops the sequence with the same error.
void FrontWindows::ClearFrames() {
    RaiseMissingWindow("frmTransaction");
}

void FrontWindows::AddSection(const std::string&) {
    RaiseMissingWindow("frmTransaction");
}

void FrontWindows::AddFrameObject(const FrameCell&) {
    RaiseMissingWindow("frmTransaction");
}

std::optional<std::vector<std::string>> FrontWindows::ShowMe(const qel::PicturePtr&, int32_t,
                                                             pugi::xml_node, pugi::xml_node) {
    RaiseMissingWindow("frmTransaction");
}

// Raising leaves the caller's record untouched and cannot be mistaken for a false result.
bool FrontWindows::EditMessage(const qel::PicturePtr&, MbxMessageRecord&, bool,
                               const CmbxCustomFields&) {
    RaiseMissingWindow("frmMailboxEdit");
}

void FrontWindows::EditCustomMessages(const qel::PicturePtr&, CmbxCustomFields&,
                                      const std::vector<MbxNamedMessage>&) {
    RaiseMissingWindow("frmMBXCustomMessages");
}

int32_t FrontWindows::SelectMode(const qel::PicturePtr&) {
    RaiseMissingWindow("frmLogMode");
}

void FrontWindows::ChangeLength(const qel::PicturePtr&, int32_t&, bool) {
    RaiseMissingWindow("frmChangeLogLength");
}

void FrontWindows::ShowLogMonitor(const qel::PicturePtr&, const std::vector<uint8_t>&, int32_t,
                                  const std::string&) {
    RaiseMissingWindow("frmLogMonitor");
}

void FrontWindows::ShowFieldbusStatus(const qel::PicturePtr&, gwycfgDecl&, pugi::xml_node) {
    RaiseMissingWindow("frmFBStatus");
}

void FrontWindows::ShowSubNetStatus(const qel::PicturePtr&, gwycfgDecl&, pugi::xml_node) {
    RaiseMissingWindow("frmAboutSubNet");
}

void FrontWindows::ShowModuleStatus(const qel::PicturePtr&, gwycfgDecl&, pugi::xml_node) {
    RaiseMissingWindow("frmKIVStatus");
}

void FrontWindows::ShowModuleInfo(const qel::PicturePtr&, gwycfgDecl&, const qel::PicturePtr&,
                                  pugi::xml_node) {
    RaiseMissingWindow("frmKIVModule");
}

void FrontWindows::ShowAbout(const qel::PicturePtr&, gwycfgDecl&, const std::string&,
                             const std::string&, const std::string&, pugi::xml_node) {
    RaiseMissingWindow("frmAbout");
}

void FrontWindows::ShowNetworkMonitor(const qel::PicturePtr&, const qel::PicturePtr&,
                                      const qel::PicturePtr&, gwycfgDecl&, pugi::xml_node,
                                      pugi::xml_node, int32_t, const std::string&,
                                      const std::string&) {
    RaiseMissingWindow("frmNetworkMonitor");
}

// The parameters stay unnamed because nothing is read from them; the gateway link is not used
// before the error is raised.
void FrontWindows::ShowNodeMonitor(const qel::PicturePtr&,
                                   const std::map<std::string, qel::PicturePtr>&, gwycfgDecl&,
                                   std::shared_ptr<CModbusCommands>,
                                   const std::vector<std::string>&, const std::vector<std::string>&,
                                   int32_t, pugi::xml_node, pugi::xml_node, const std::string&,
                                   const std::function<int32_t()>&) {
    RaiseMissingWindow("frmMonitorNode");
}

} // namespace kiv
