#include "plugin/front/FirmwareDownload.h"

#include <optional>
#include <string>

#include "link/gwycom.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {
namespace {

constexpr int32_t kTextDownloadFailed = 1059;
constexpr int32_t kTextBusy = 1074;
constexpr int32_t kTextGatewayError = 1220;
constexpr int32_t kTextModuleTitle = 1271;
constexpr int32_t kTextModuleFilter = 1272;
constexpr int32_t kTextGatewayTitle = 1273;
constexpr int32_t kTextGatewayFilter = 1274;

// The language files give filters as description|patterns|description|patterns with patterns
// separated by ";"; the file dialog takes "description (patterns)" entries separated by ";;".
std::string dialogFilter(const std::string& text) {
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        const size_t bar = text.find('|', at);
        const std::string description = text.substr(at, bar - at);
        if (bar == std::string::npos) {
            break;
        }
        const size_t next = text.find('|', bar + 1);
        std::string patterns = text.substr(bar + 1, next - bar - 1);
        for (char& c : patterns) {
            if (c == ';') {
                c = ' ';
            }
        }
        if (!result.empty()) {
            result += ";;";
        }
        result += description + " (" + patterns + ")";
        at = next == std::string::npos ? text.size() : next + 1;
    }
    return result;
}

// The chosen file; nullopt when the dialog was cancelled or gave no name. Firmware files are
// product files: neither choosing one nor downloading it moves the folder where the user's own
// files are looked for.
std::optional<std::string> chooseFile(const PluginState& state, int32_t title, int32_t filter,
                                      const std::string& preset) {
    auto chosen = qel::openFileDialog(state.Text(title), dialogFilter(state.Text(filter)), preset);
    if (!chosen || chosen->empty()) {
        return std::nullopt;
    }
    return chosen;
}

[[noreturn]] void fail(const PluginState& state, int32_t text) {
    throw qel::AutomationError(qel::kErrAbort, "Config", state.Text(text));
}

// The request's start and final status as the user hears of them; true when the firmware went
// through. A final status 6 (the download failed in some other way) is a failure for the module
// as well as for the gateway. A refused file was named, with the reason, in the link library's
// own box before anything was sent: no transfer failed, so nothing is added to it.
bool finishDownload(const PluginState& state, gwycfgDecl& link, int16_t started) {
    if (started == 1) {
        fail(state, kTextBusy);
    }
    switch (link.WaitResponse()) {
    case 0:
        return true;
    case 2:
    case 3:
    case 4:
    case 6:
        fail(state, kTextDownloadFailed);
    case 5:
        fail(state, kTextGatewayError);
    case GWYCOM_FILE_REFUSED:
    default:
        return false;
    }
}

} // namespace

void DownloadFirmware(PluginState& state, pugi::xml_node options, bool askForFile) {
    std::string path =
        ProtocolFileBase(state, state.InterfaceIndex, state.ProtocolIndex, options) + ".a37";
    if (askForFile) {
        const auto chosen = chooseFile(state, kTextGatewayTitle, kTextGatewayFilter,
                                       FindProductPath(state.PluginFolder, path));
        if (!chosen) {
            return;
        }
        path = *chosen;
    } else {
        path = FindProductPath(state.PluginFolder, path);
    }
    gwycfgDecl& link = state.Link();
    int16_t started = 0;
    {
        qel::WaitCursor hourglass;
        started = link.FirmwareDownloadRequest(path);
    }
    finishDownload(state, link, started);
}

void DownloadFirmwareToModule(PluginState& state) {
    const auto chosen =
        chooseFile(state, kTextModuleTitle, kTextModuleFilter, state.LastModuleFirmware);
    if (!chosen) {
        return;
    }
    gwycfgDecl& link = state.Link();
    int16_t started = 0;
    {
        qel::WaitCursor hourglass;
        started = link.FirmwareDownloadToKIVRequest(*chosen);
    }
    if (finishDownload(state, link, started)) {
        state.LastModuleFirmware = *chosen;
    }
}

} // namespace kiv
