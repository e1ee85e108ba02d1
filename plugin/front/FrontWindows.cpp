#include "plugin/front/FrontWindows.h"

#include "platform/AutomationError.h"

namespace kiv {
namespace {
FrontWindowsMaker windowsMaker = nullptr;
} // namespace

void SetFrontWindowsMaker(FrontWindowsMaker maker) {
    windowsMaker = maker;
}

std::shared_ptr<FrontWindows> MakeFrontWindows() {
    return windowsMaker ? windowsMaker() : std::make_shared<FrontWindows>();
}

void RaiseMissingWindow(const char* window) {
    throw qel::AutomationError(qel::kErrAbort, window,
                               std::string("The window ") + window +
                                   " is not part of this build of the plug-in");
}

int32_t FrontWindows::SelectCommand(const qel::PicturePtr&, CModbusCommands&,
                                    const std::vector<std::string>&,
                                    const std::vector<std::string>&, int32_t, bool, int32_t,
                                    const std::string&, const std::string&, pugi::xml_node) {
    RaiseMissingWindow("frmCommands");
}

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

void FrontWindows::ShowNetworkMonitor(const qel::PicturePtr&, const qel::PicturePtr&,
                                      const qel::PicturePtr&, gwycfgDecl&, pugi::xml_node,
                                      pugi::xml_node, int32_t, const std::string&,
                                      const std::string&) {
    RaiseMissingWindow("frmNetworkMonitor");
}

} // namespace kiv
