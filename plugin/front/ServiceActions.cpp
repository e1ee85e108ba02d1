#include "plugin/front/ServiceActions.h"

#include <filesystem>
#include <vector>

#include "platform/AutomationError.h"
#include "platform/Desktop.h"
#include "platform/HexDigit.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "plugin/document/IPluginFront.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/FirmwareDownload.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {
namespace {

constexpr int32_t kTextTransferFailed = 1059;
constexpr int32_t kTextWarningTitle = 1111;
constexpr int32_t kTextFirmwareTitle = 1164;
constexpr int32_t kTextFirmwareQuestion = 1165;
constexpr int32_t kTextNoHelp = 1198;
constexpr int32_t kTextOtherProduct = 1265;

constexpr int kKeyF = 'F';
constexpr int kShiftCtrl = 3;

// The gateway accepts a password when the low byte of its answer is 0.
bool accepted(double answer) {
    return (static_cast<uint32_t>(answer) & 0xFF) == 0;
}

// Two hexadecimal digits at text[at]; -1 when they are not.
int hexByte(const std::string& text, size_t at) {
    const int high = qel::hexDigitValue(static_cast<unsigned char>(text[at]));
    const int low = qel::hexDigitValue(static_cast<unsigned char>(text[at + 1]));
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

void ShowHelp(const PluginState& state) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(state.HelpFile, ec)) {
        throw qel::AutomationError(qel::kErrAbort, "Action",
                                   state.Text(kTextNoHelp) + " " + state.HelpFile);
    }
    qel::openWithDesktop(state.HelpFile);
}

bool UnlockForService(PluginState& state, IPluginFront& front) {
    gwycfgDecl& link = state.Link();
    std::string password = state.DownloadPassword;
    if (accepted(link.PasswordCfg("", "")) || accepted(link.PasswordCfg("", password))) {
        return true;
    }
    for (;;) {
        if (!front.NewPassword(password)) {
            return false;
        }
        if (accepted(link.PasswordCfg("", password))) {
            return true;
        }
    }
}

void FactoryRestore(PluginState& state, IPluginFront& front, pugi::xml_node options) {
    gwycfgDecl& link = state.Link();
    if (link.CheckOffline(false)) {
        return;
    }
    const InformationRecord info = link.ReadInformation();
    // A failed read or a gateway that names no product type does not stop the restore: a gateway
    // whose firmware is broken may be unable to say what it is.
    if (link.LastWaitResult() == 0 && info.ProductType > 0 && info.ProductType != state.GWYType) {
        qel::msgBox(state.Text(kTextOtherProduct), qel::mb::OKOnly | qel::mb::Exclamation,
                    state.Text(kTextWarningTitle));
        return;
    }
    if (!UnlockForService(state, front)) {
        return;
    }
    if (qel::msgBox(state.Text(kTextFirmwareQuestion), qel::mb::YesNo | qel::mb::Question,
                    state.Text(kTextFirmwareTitle)) == qel::mb::Yes) {
        DownloadFirmware(state, options, false);
    }
}

void KeyReleased(PluginState& state, IPluginFront& front, pugi::xml_node options,
                 const std::string& nodeKey) {
    if (nodeKey.size() != 4) {
        return;
    }
    const int key = hexByte(nodeKey, 0);
    const int shift = hexByte(nodeKey, 2);
    if (key == kKeyF && shift == kShiftCtrl) {
        // The shortcut replaces the gateway's firmware as the factory restore does: with the same
        // checks, so a hidden key cannot pass what the options page guards.
        FactoryRestore(state, front, options);
    }
}

void StartProductionTest(PluginState& state) {
    state.Link().MonProductionTestRequest();
}

void ResetGateway(PluginState& state) {
    state.Link().CtlResetRequest();
}

void BlockConfiguration(PluginState& state, IPluginFront& front) {
    if (!UnlockForService(state, front)) {
        return;
    }
    gwycfgDecl& link = state.Link();
    link.BlockConfigurationRequest();
    link.WaitResponse();
}

void SaveFatalEventRecord(PluginState& state, pugi::xml_node options) {
    gwycfgDecl& link = state.Link();
    const std::vector<uint8_t> record = link.ReadFatalEventBytes();
    // The reader answers a single zero byte when it got nothing (and leaves the wait result of an
    // earlier read when its request did not start), so that answer never counts as a record.
    const bool nothing = record.size() == 1 && record[0] == 0;
    if (link.LastWaitResult() != 0 || nothing) {
        throw qel::AutomationError(qel::kErrAbort, "Config", state.Text(kTextTransferFailed));
    }
    const std::string relative = OptionListEntry(options, "Paths", state.InterfaceIndex) +
                                 OptionListEntry(options, "ProtocolFiles", state.ProtocolIndex) +
                                 ".fat";
    qel::saveFile(qel::userWritePath(relative),
                  std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
}

} // namespace kiv
