#include "plugin/front/FrontWindows.h"

#include "platform/AutomationError.h"

namespace kiv {
namespace {

[[noreturn]] void missingWindow(const char* window) {
    throw qel::AutomationError(qel::kErrAbort, window,
                               std::string("The window ") + window +
                                   " is not part of this build of the plug-in");
}

} // namespace

int32_t FrontWindows::SelectCommand(const qel::PicturePtr&, CModbusCommands&,
                                    const std::vector<std::string>&,
                                    const std::vector<std::string>&, int32_t, bool, int32_t,
                                    const std::string&, const std::string&, pugi::xml_node) {
    missingWindow("frmCommands");
}

void FrontWindows::ClearFrames() {
    missingWindow("frmTransaction");
}

void FrontWindows::AddSection(const std::string&) {
    missingWindow("frmTransaction");
}

void FrontWindows::AddFrameObject(const FrameCell&) {
    missingWindow("frmTransaction");
}

std::optional<std::vector<std::string>> FrontWindows::ShowMe(const qel::PicturePtr&, int32_t,
                                                             pugi::xml_node, pugi::xml_node) {
    missingWindow("frmTransaction");
}

} // namespace kiv
