#include "plugin/document/ConfigWrite.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/BlankName.h"
#include "common/NumberText.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "plugin/controls/frmMessage.h"
#include "plugin/document/ConfigChecks.h"
#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/FirmwareChoice.h"
#include "plugin/document/IPluginFront.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/NameExtension.h"
#include "plugin/document/NewDefaultDocument.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/document/ReadBackForecast.h"
#include "plugin/document/ShapeComparison.h"
#include "plugin/document/TelegramAddresses.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/TextUtil.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {

namespace {

constexpr const char* kWriteSource = "Config";
constexpr int kTextNodeNameCut = 1357;
constexpr int kTextNodeNameCharacter = 1362;
constexpr int kTextNamesNotBroughtBack = 1363;
constexpr int kTextMessagesNotBroughtBack = 1638;

[[noreturn]] void raiseWriteError(const PluginState& state, int text) {
    throw qel::AutomationError(qel::kErrAbort, kWriteSource, state.Text(text));
}

// The gateway's answer to a password: its first byte tells a locked download, its second a
// locked upload.
bool downloadLocked(double answer) {
    return static_cast<int64_t>(answer) % 256 != 0;
}
bool uploadLockedForWrite(double answer) {
    return (static_cast<int64_t>(answer) / 256) % 256 != 0;
}

// The hourglass while the writer works, the normal pointer while the user is asked something.
class Pointer {
public:
    Pointer() { wait_.emplace(); }
    void normal() { wait_.reset(); }
    void busy() { wait_.emplace(); }

private:
    std::optional<qel::WaitCursor> wait_;
};

// A question before writing: the text's "%n" are line breaks, its "XXXX" the parts it names, one
// a line, and `more` its other placeholders.
std::string listedText(const PluginState& state, int textNumber,
                       const std::vector<std::string>& lines,
                       std::vector<qel::TextFill> more = {}) {
    std::string listed;
    for (const std::string& line : lines) {
        listed += (listed.empty() ? "" : "\n") + line;
    }
    more.insert(more.end(), {{"%n", "\n"}, {"XXXX", listed}});
    return filledText(state.Text(textNumber), more);
}

// True when the user goes on past a warning before writing.
bool warningAccepted(const PluginState& state, const std::string& text) {
    return qel::msgBox(text, qel::mb::OKCancel | qel::mb::Exclamation,
                       state.Text(configtext::Warning)) == qel::mb::OK;
}

// Why a node's name would come back otherwise: the first character the image cannot keep, else
// its length. Empty when it comes back whole.
std::string nameFaultText(const PluginState& state, pugi::xml_node node, const std::string& label) {
    const ImageTextFit fit = FitImageText(state, node.attribute("Name").value());
    if (!fit.character.empty()) {
        return filledText(state.Text(kTextNodeNameCharacter),
                          {{"XXXX", label}, {"CCCC", fit.character}, {"YYYY", fit.asRead}});
    }
    if (fit.tooLong()) {
        return filledText(state.Text(kTextNodeNameCut),
                          {{"XXXX", label}, {"YYYY", std::to_string(kImageTextStored)}});
    }
    return {};
}

// True when the configuration, with every node named as reading it back names it, would come back
// as it stands: its nodes' names are all that would change.
bool onlyNamesChange(PluginState& state, pugi::xml_node options, pugi::xml_node config) {
    pugi::xml_document asRead;
    asRead.append_copy(RootElement(config));
    for (pugi::xml_node node : DescendantsOfType(asRead, doctype::Node)) {
        const std::string name = ImageTextAsRead(state, node.attribute("Name").value());
        node.attribute("Name").set_value(name.c_str());
    }
    return ElementsNotReadBack(state, asRead, options).empty();
}

// The file and the gateway keep the transactions, the node names and the device values only;
// reading them back rebuilds nodes and folders from these. Before anything is written the user
// learns which parts of the configuration would come back otherwise or not at all, and why where
// it is a node's name, and may go back to it instead. True when the writing goes on.
bool notReadBackAccepted(PluginState& state, pugi::xml_node options, pugi::xml_node config) {
    const std::vector<ShapeDifference> lost = ElementsNotReadBack(state, config, options);
    if (lost.empty()) {
        return true;
    }
    std::vector<std::string> labels;
    bool nameChanges = false;
    for (const ShapeDifference& d : lost) {
        const std::string why = !d.onlyInOther && HasType(d.element, doctype::Node)
                                    ? nameFaultText(state, d.element, d.label)
                                    : std::string();
        nameChanges = nameChanges || !why.empty();
        labels.push_back(why.empty() ? d.label : why);
    }
    // Told only of names, the user is not sent looking for transactions and slave addresses.
    if (nameChanges && onlyNamesChange(state, options, config)) {
        return warningAccepted(state, listedText(state, kTextNamesNotBroughtBack, labels,
                                                 {{"YYYY", std::to_string(kImageTextStored)},
                                                  {"ZZZZ", std::to_string(ImageCodePage(state))}}));
    }
    // Each line of a mailbox message says why: the explanation of nodes and folders would only
    // send the user looking for them.
    const bool onlyMessages = std::ranges::all_of(lost, [](const ShapeDifference& d) {
        return HasType(d.element, doctype::Mailbox) || HasType(d.element, doctype::Fieldbus);
    });
    return warningAccepted(
        state,
        listedText(state, onlyMessages ? kTextMessagesNotBroughtBack : configtext::NotBroughtBack,
                   labels));
}

// The gateway reads no more transactions than its protocol allows: a download past the limit
// would silently lose the last ones (and the nodes they make).
void refusePastTransactionLimit(const PluginState& state, pugi::xml_node options,
                                pugi::xml_node config) {
    const int32_t written = WrittenTransactionCount(config);
    const int32_t limit = TransactionLimit(options);
    if (written <= limit) {
        return;
    }
    const std::string text = filledText(state.Text(configtext::TooManyTransactions),
                                        {{"XXXX", std::to_string(written)},
                                         {"YYYY", std::to_string(limit)},
                                         {"ZZZZ", std::to_string(written - limit)}});
    throw qel::AutomationError(qel::kErrAbort, kWriteSource, text);
}

// A node answers only the telegrams with its own slave address: the user learns which nodes share
// one before anything is written. True when the writing goes on.
bool sharedAddressesAccepted(PluginState& state, pugi::xml_node options, pugi::xml_node config) {
    const std::vector<pugi::xml_node> sharing = NodesSharingSlaveAddress(config, options);
    if (sharing.empty()) {
        return true;
    }
    std::vector<std::string> labels;
    for (const pugi::xml_node node : sharing) {
        labels.push_back(ShapeLabel(state, node, options));
    }
    return qel::msgBox(listedText(state, configtext::NodesSharingAddress, labels),
                       qel::mb::YesNo | qel::mb::Question,
                       state.Text(configtext::Question)) == qel::mb::Yes;
}

// A telegram's slave-address byte decides which device the gateway polls; one that is not its
// node's address, or in the Broadcaster not the broadcast address, is written only when the user,
// told which it is, lets it go.
bool telegramAddressesAccepted(PluginState& state, pugi::xml_node options, pugi::xml_node config) {
    const std::vector<TelegramAddress> off = TelegramsOffTheirNode(state, config, options);
    if (off.empty()) {
        return true;
    }
    std::vector<std::string> lines;
    for (const TelegramAddress& t : off) {
        const int line =
            t.broadcast ? configtext::BroadcastOffItsAddress : configtext::TelegramOffItsNode;
        lines.push_back(
            filledText(state.Text(line), {{"XXXX", ShapeLabel(state, t.transaction, options)},
                                          {"YYYY", qel::FormatDouble(t.telegram)},
                                          {"ZZZZ", qel::FormatDouble(t.node)}}));
    }
    return warningAccepted(state, listedText(state, configtext::TelegramsOffTheirNode, lines));
}

// False when the image file was not written: the link library has told the user which file and
// why, and the caller is to add no second box.
bool writeFile(PluginState& state, IPluginFront& front, pugi::xml_node options,
               const std::string& path, pugi::xml_node config) {
    bool found = false;
    front.CheckHandshakeAreas(options, config, false, found);
    EncodeConfigImage(state, config, options, false);
    // File names go to the library as the file system spells them (UTF-8), so any name works.
    if (requireEntry(state.Link().api().SaveCfgFile, "GWYCOM_SaveCfgFile")(path.c_str()) == 0) {
        return false;
    }
    SaveNameExtensionFile(state, options, config, path);
    state.CurrentPath = path;
    state.Changed = false;
    return true;
}

// A download writes the configuration's passwords over the gateway's, so one without the
// passwords the gateway has would remove its protection: the user decides to keep it (and gives
// the passwords) or to remove it. `locks` is the gateway's answer to an empty password. False
// when the user cancelled.
bool keepOrRemovePasswords(PluginState& state, IPluginFront& front, Pointer& pointer,
                           double locks) {
    const auto removesProtection = [&] {
        return (downloadLocked(locks) && state.DownloadPassword.empty()) ||
               (uploadLockedForWrite(locks) && state.UploadPassword.empty());
    };
    while (removesProtection()) {
        pointer.normal();
        const int answer =
            qel::msgBox(state.Text(configtext::KeepPasswords),
                        qel::mb::YesNoCancel | qel::mb::Question, state.Text(configtext::Question));
        if (answer == qel::mb::No) {
            break;
        }
        // The password boxes show even where the product hides them: this gateway has some.
        if (answer != qel::mb::Yes || !front.SelectName(state.ConfigName, state.UploadPassword,
                                                        state.DownloadPassword, false)) {
            return false;
        }
    }
    pointer.busy();
    return true;
}

// How the gateway's checks and questions before a download ended.
enum class GatewayReady { Yes, Stopped, LinkLost };

// Unlocks the gateway for the download.
GatewayReady unlockDownload(PluginState& state, IPluginFront& front, Pointer& pointer,
                            double locks) {
    gwycfgDecl& link = state.Link();
    if (!downloadLocked(locks)) {
        return GatewayReady::Yes;
    }
    double answer = link.PasswordCfg("", state.DownloadPassword);
    while (!link.IsOffline() && downloadLocked(answer)) {
        // A password entered here opens this download only; it is not kept.
        std::string entered;
        pointer.normal();
        const bool ok = front.NewPassword(entered);
        pointer.busy();
        if (!ok) {
            return GatewayReady::Stopped;
        }
        answer = link.PasswordCfg("", entered);
    }
    return link.IsOffline() ? GatewayReady::LinkLost : GatewayReady::Yes;
}

// Only a final status of 0 is a finished download: a refused or cancelled firmware download
// ends with 6, which is no success either.
void finishDownload(const PluginState& state, int16_t started, int16_t result) {
    if (started == 1) {
        raiseWriteError(state, configtext::Busy);
    }
    if (result != 0) {
        raiseWriteError(state, configtext::DownloadFailed);
    }
}

// The words an encoding for the gateway wrote, but the passwords: a gateway may keep those to
// itself, and they tell nothing of the configuration.
std::map<int32_t, uint16_t> configurationWords(const ImageWriteRecord& record) {
    std::map<int32_t, uint16_t> words = record.Words();
    std::erase_if(words, [](const auto& w) {
        return w.first + 1 >= imagemap::DownloadPassword && w.first < imagemap::PasswordAreaEnd;
    });
    return words;
}

// The gateway's checks and questions before a download, in their fixed order: the product, the
// fieldbus, the configuration's download password, the gateway's own passwords. status gets the
// gateway's status record (all zero when it was not read). Every request may find the link gone.
GatewayReady prepareGateway(PluginState& state, IPluginFront& front, Pointer& pointer,
                            StatusRecord& status) {
    gwycfgDecl& link = state.Link();
    const InformationRecord info = link.ReadInformation();
    if (link.IsOffline()) {
        return GatewayReady::LinkLost;
    }
    if (link.LastWaitResult() == 0 && info.ProductType > 0 && info.ProductType != state.GWYType) {
        pointer.normal();
        qel::msgBox(state.Text(configtext::OtherProduct), qel::mb::OKOnly | qel::mb::Exclamation,
                    state.Text(configtext::Warning));
        return GatewayReady::Stopped;
    }

    {
        PleaseWait box(state.Text(doctext::SearchCaption), state.Text(doctext::SearchingFieldbus),
                       "FindFieldbus");
        status = link.ReadStatus();
    }
    if (link.IsOffline()) {
        return GatewayReady::LinkLost;
    }
    const int16_t statusResult = link.LastWaitResult();
    if (statusResult == 5) {
        raiseWriteError(state, configtext::Busy);
    }
    if (statusResult != 0) {
        status = StatusRecord{};
    } else if (state.FieldbusType != status.FieldbusType) {
        pointer.normal();
        if (qel::msgBox(state.Text(configtext::OtherFieldbus),
                        qel::mb::YesNo | qel::mb::Exclamation,
                        state.Text(configtext::Question)) != qel::mb::Yes) {
            return GatewayReady::Stopped;
        }
        pointer.busy();
    }

    if (!state.DownloadPassword.empty()) {
        pointer.normal();
        if (qel::msgBox(state.Text(configtext::DownloadPasswordSet),
                        qel::mb::YesNo | qel::mb::Question,
                        state.Text(configtext::Question)) != qel::mb::Yes &&
            !front.SelectName(state.ConfigName, state.UploadPassword, state.DownloadPassword,
                              state.NoPassword)) {
            return GatewayReady::Stopped;
        }
        pointer.busy();
    }
    const double locks = link.PasswordCfg("", "");
    if (link.IsOffline()) {
        return GatewayReady::LinkLost;
    }
    if (!keepOrRemovePasswords(state, front, pointer, locks)) {
        return GatewayReady::Stopped;
    }
    return unlockDownload(state, front, pointer, locks);
}

// `downloaded` receives the image words the download wrote (configurationWords).
bool writeGateway(PluginState& state, IPluginFront& front, pugi::xml_node options,
                  pugi::xml_node config, Pointer& pointer,
                  std::map<int32_t, uint16_t>& downloaded) {
    gwycfgDecl& link = state.Link();
    if (link.CheckOffline(false)) {
        return false;
    }
    bool found = false;
    front.CheckHandshakeAreas(options, config, true, found);

    StatusRecord status;
    for (;;) {
        const GatewayReady ready = prepareGateway(state, front, pointer, status);
        if (ready == GatewayReady::Yes) {
            break;
        }
        if (ready == GatewayReady::Stopped) {
            return false;
        }
        // The link went away on the way (the link has told the user once): what was read or
        // answered since says nothing of the gateway. Connected again, the gateway is asked
        // afresh; otherwise the Apply ends here, saying so, before anything takes silence for
        // an answer.
        pointer.normal();
        if (link.CheckOffline(false)) {
            throw qel::AutomationError(
                qel::kErrAbort, kWriteSource,
                filledText(state.Text(configtext::NotAppliedOffline), {{"%n", "\n"}}));
        }
        pointer.busy();
    }
    {
        const ImageWriteRecord record(state);
        EncodeConfigImage(state, config, options, true);
        downloaded = configurationWords(record);
    }

    const std::string base =
        ProtocolFileBase(state, state.InterfaceIndex, state.ProtocolIndex, options);
    const std::string firmware = FindProductPath(state.PluginFolder, base + ".a37");
    std::error_code ec;
    const bool haveFirmware = std::filesystem::is_regular_file(firmware, ec);
    FirmwareVersion fileVersion;
    if (haveFirmware) {
        front.ReadFirmwareFileVersion(firmware, fileVersion.Major, fileVersion.Minor);
    }
    FirmwareChoice choice =
        ChooseFirmware(haveFirmware, fileVersion, status,
                       ListIndexToValue(state.ProtocolIndex, "[Protocol]", options),
                       ListIndexToValue(state.InterfaceIndex, "[PhysicalInterface]", options));
    if (choice == FirmwareChoice::AskNewerGateway) {
        pointer.normal();
        if (front.ShowVersionInfo(state.VendorURL) != 0) {
            return false;
        }
        pointer.busy();
        choice = FirmwareChoice::ConfigurationOnly;
    }

    if (choice == FirmwareChoice::ConfigurationOnly) {
        const int16_t started = link.DownloadCfgRequest();
        finishDownload(state, started, started == 1 ? 0 : link.WaitResponse());
        return true;
    }
    // The log sits with the product files' relative path in the per-user data folder.
    const std::string relative = OptionListEntry(options, "Paths", state.InterfaceIndex) +
                                 OptionListEntry(options, "ProtocolFiles", state.ProtocolIndex) +
                                 ".log";
    qel::saveFile(qel::userWritePath(relative),
                  FirmwareLogText(firmware, fileVersion,
                                  {status.SoftwareVersionHigh, status.SoftwareVersionLow}));
    const int16_t started =
        state.HasStartSwitch("dev") ? link.DownloadCfgRequest() : link.DownloadAllRequest(firmware);
    finishDownload(state, started, started == 1 ? 0 : link.WaitResponseLowest());
    return true;
}

} // namespace

bool ConfigSet(PluginState& state, IPluginFront& front, int16_t device, pugi::xml_node options,
               std::string& path, pugi::xml_node config) {
    // The names announced for this Apply are kept only once the download has succeeded: a Scan
    // after a refused or cancelled Apply must not pin them onto the gateway's configuration.
    std::shared_ptr<pugi::xml_document> announced = std::move(state.PendingKeptDocument);
    state.PendingKeptDocument.reset();
    try {
        if (device == qel::DevModule) {
            refusePastTransactionLimit(state, options, config);
        }
        if (!sharedAddressesAccepted(state, options, config)) {
            return false;
        }
        if ((device == qel::DevDisk || device == qel::DevModule) &&
            !notReadBackAccepted(state, options, config)) {
            return false;
        }
        if ((device == qel::DevDisk || device == qel::DevModule) &&
            !telegramAddressesAccepted(state, options, config)) {
            return false;
        }
        Pointer pointer;
        if (CheckIOSizes(state, options, config)) {
            raiseWriteError(state, configtext::IOSizes);
        }
        const bool unnamed = qel::IsBlankText(state.ConfigName) ||
                             state.ConfigName == state.Text(configtext::NewName);
        // A name the image cannot keep (the language, and with it the code page, changed since
        // it was given) is asked for again, shown as it stands: the window does not take it so.
        if (unnamed || !FitImageText(state, state.ConfigName).fits()) {
            std::string name = !unnamed       ? state.ConfigName
                               : path.empty() ? state.Text(configtext::NewName)
                                              : ProposedConfigName(path);
            if (!front.SelectName(name, state.UploadPassword, state.DownloadPassword,
                                  state.NoPassword)) {
                return false;
            }
            state.ConfigName = name;
        }
        if (device == qel::DevDisk) {
            return writeFile(state, front, options, path, config);
        }
        std::map<int32_t, uint16_t> downloaded;
        if (device != qel::DevModule ||
            !writeGateway(state, front, options, config, pointer, downloaded)) {
            return false;
        }
        state.KeptDocument =
            announced ? announced : BuildNameExtensionDocument(state, options, config);
        state.KeptImage = std::move(downloaded);
        return true;
    } catch (const qel::AutomationError& e) {
        state.LastErrorText = e.description();
        throw qel::AutomationError(qel::kErrAbort, e.source(), e.description());
    } catch (const std::exception& e) {
        state.LastErrorText = e.what();
        throw qel::AutomationError(qel::kErrAbort, kWriteSource, e.what());
    }
}

} // namespace kiv
