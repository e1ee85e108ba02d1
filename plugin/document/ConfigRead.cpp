#include "plugin/document/ConfigRead.h"

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ErrorRows.h"
#include "plugin/document/IPluginFront.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageDecoder.h"
#include "plugin/document/MailboxBooks.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/NameExtension.h"
#include "plugin/document/NewDefaultDocument.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/TextUtil.h"
#include "plugin/model/gwycfgDecl.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace kiv {

namespace {

constexpr const char* kReadSource = "Config";
constexpr const char* kWizardClass = "CGWYWizard";

[[noreturn]] void raise(const PluginState& state, int text, const char* source = kReadSource) {
    throw qel::AutomationError(qel::kErrAbort, source, state.Text(text));
}

// The plug-in's values a read may change, put back unless the read succeeded: a read that fails
// or returns nothing leaves the plug-in as it was.
class StateBackup {
public:
    explicit StateBackup(PluginState& state)
        : state_(state), kinds_(state.Kinds()), paths_(state.Paths),
          protocolFiles_(state.ProtocolFiles), commands_(state.Commands),
          customFields_(state.CustomFields ? std::make_shared<CmbxCustomFields>(*state.CustomFields)
                                           : nullptr),
          inLinks_(state.InLinks), outLinks_(state.OutLinks), errorTypeList_(state.ErrorTypeList),
          errorTypeListData_(state.ErrorTypeListData), currentPath_(state.CurrentPath),
          configName_(state.ConfigName), uploadPassword_(state.UploadPassword),
          downloadPassword_(state.DownloadPassword), messageScheme_(state.MessageScheme),
          maxNodes_(state.MaxNodes), minNodes_(state.MinNodes), defaultNodes_(state.DefaultNodes),
          protocolIndex_(state.ProtocolIndex), interfaceIndex_(state.InterfaceIndex),
          fieldbusType_(state.FieldbusType), broadcasting_(state.Broadcasting),
          changed_(state.Changed), mailboxes_(state), ioSizeEditing_(state.IOSizeEditing) {}
    StateBackup(const StateBackup&) = delete;
    StateBackup& operator=(const StateBackup&) = delete;
    ~StateBackup() {
        if (!kept_) {
            restore();
        }
    }
    void keep() { kept_ = true; }

private:
    void restore() {
        state_.Kinds() = kinds_;
        state_.Paths = paths_;
        state_.ProtocolFiles = protocolFiles_;
        state_.Commands = commands_;
        state_.CustomFields = customFields_;
        state_.InLinks = inLinks_;
        state_.OutLinks = outLinks_;
        state_.ErrorTypeList = errorTypeList_;
        state_.ErrorTypeListData = errorTypeListData_;
        state_.CurrentPath = currentPath_;
        state_.ConfigName = configName_;
        state_.UploadPassword = uploadPassword_;
        state_.DownloadPassword = downloadPassword_;
        state_.MessageScheme = messageScheme_;
        state_.MaxNodes = maxNodes_;
        state_.MinNodes = minNodes_;
        state_.DefaultNodes = defaultNodes_;
        state_.ProtocolIndex = protocolIndex_;
        state_.InterfaceIndex = interfaceIndex_;
        state_.FieldbusType = fieldbusType_;
        state_.Broadcasting = broadcasting_;
        state_.Changed = changed_;
        mailboxes_.PutBack(state_);
        state_.IOSizeEditing = ioSizeEditing_;
    }

    PluginState& state_;
    FrameKindTable kinds_;
    std::vector<std::string> paths_, protocolFiles_;
    std::shared_ptr<CModbusCommands> commands_;
    std::shared_ptr<CmbxCustomFields> customFields_;
    std::vector<std::string> inLinks_, outLinks_;
    std::string errorTypeList_, errorTypeListData_, currentPath_, configName_, uploadPassword_,
        downloadPassword_;
    int32_t messageScheme_, maxNodes_, minNodes_, defaultNodes_, protocolIndex_, interfaceIndex_,
        fieldbusType_;
    bool broadcasting_, changed_;
    MailboxBooks mailboxes_;
    int16_t ioSizeEditing_;
    bool kept_ = false;
};

// Rows collected while reading an image, shown once at the end (also when the reading failed,
// unless a message of its own reports that instead).
class ErrorListShown {
public:
    explicit ErrorListShown(IPluginFront& front) : front_(front) {}
    ErrorListShown(const ErrorListShown&) = delete;
    ErrorListShown& operator=(const ErrorListShown&) = delete;
    ~ErrorListShown() {
        if (!dropped_ && !rows_.Rows().empty()) {
            try {
                front_.ShowErrorList(rows_.Rows());
            } catch (...) {
                // The list only reports; the read's own outcome stands.
            }
        }
    }
    ErrorRowSink& rows() { return rows_; }
    void drop() { dropped_ = true; }

private:
    IPluginFront& front_;
    ErrorRowRecorder rows_;
    bool dropped_ = false;
};

// The image follows the configuration the host holds. A new one starts from zeros, as at the
// program's start, so that nothing of a file, a gateway or a configuration met before reaches its
// file or its gateway; one read keeps the bytes of its file or gateway that the program does not
// write. A read that replaced the image but brings no configuration puts back those of the one
// still open: its next Save or Apply would write the refused file's or gateway's bytes otherwise.
class ImageFollowsConfiguration {
public:
    ImageFollowsConfiguration(PluginState& state, int16_t device)
        : state_(state), reads_(device == qel::DevDisk || device == qel::DevModule) {}
    ImageFollowsConfiguration(const ImageFollowsConfiguration&) = delete;
    ImageFollowsConfiguration& operator=(const ImageFollowsConfiguration&) = delete;
    ~ImageFollowsConfiguration() {
        if (adopted_ || !reads_ || state_.ImageBase.empty()) {
            return;
        }
        try {
            WriteWholeImage(state_, state_.ImageBase);
        } catch (...) {
            // The read's own outcome is what the user is told.
        }
    }
    // The configuration returned is the one the host holds from now on.
    void adopt() {
        if (reads_) {
            // The library holds the valid image just read.
            state_.ImageBase = ReadWholeImage(state_);
        } else {
            std::vector<uint8_t> zeros(kImageBytes, 0);
            WriteWholeImage(state_, zeros);
            state_.ImageBase = std::move(zeros);
        }
        adopted_ = true;
    }

private:
    PluginState& state_;
    bool reads_;
    bool adopted_ = false;
};

using DamageReport = std::function<void(const qel::AutomationError&)>;

// The configuration held in the link library's image after an upload or a file read, with the
// options built for it. An image that cannot be decoded raises the decoder's error; with damaged
// given, damaged reports it instead, in place of the rows met so far, and nothing is returned.
XmlDocumentPtr decodeImage(PluginState& state, IPluginFront& front, int16_t device,
                           pugi::xml_node current, XmlDocumentPtr& newOptions,
                           const DamageReport& damaged = {}) {
    ErrorListShown list(front);
    newOptions = OptionsForImage(state, list.rows(), device, current);
    if (!newOptions) {
        raise(state, configtext::NoOptions);
    }
    if (!damaged) {
        return DecodeConfigImage(state, *newOptions, list.rows());
    }
    try {
        return DecodeConfigImage(state, *newOptions, list.rows());
    } catch (const qel::AutomationError& e) {
        if (IsDefinitionsFileError(e))
            throw; // the configuration file is sound; the error names the file at fault
        // What the rows say of values read from the image no longer matters: nothing is read.
        list.drop();
        damaged(e);
        return nullptr;
    }
}

bool uploadLocked(double answer) {
    return (static_cast<int64_t>(answer) / 256) % 256 != 0;
}

XmlDocumentPtr readGateway(PluginState& state, IPluginFront& front, int16_t& device,
                           pugi::xml_node current, XmlDocumentPtr& newOptions) {
    gwycfgDecl& link = state.Link();
    if (link.CheckOffline(false)) {
        raise(state, configtext::NoGateway);
    }
    // A password entered here opens this upload only; it is not kept.
    double answer = link.PasswordCfg("", state.UploadPassword);
    while (uploadLocked(answer)) {
        std::string entered;
        if (!front.NewPassword(entered)) {
            device = qel::DevCancel;
            return nullptr;
        }
        answer = link.PasswordCfg("", entered);
    }
    if (link.UploadCfgRequest() == 1) {
        raise(state, configtext::Busy);
    }
    const int16_t result = link.WaitResponseExcept3();
    if (result == 2 || result == 4) {
        raise(state, configtext::NoGateway);
    }
    if (result != 0) {
        return nullptr; // the host reports the failed upload; the open configuration stays
    }
    XmlDocumentPtr doc = decodeImage(state, front, device, current, newOptions);
    if (state.KeptDocument) {
        // The messages' names belong to the image they were downloaded with, not to whatever
        // configuration the gateway holds now with as many messages.
        const bool sameImage = !state.KeptImage.empty() && ImageHoldsWords(state, state.KeptImage);
        MergeNameExtensionDocument(state, *state.KeptDocument, *newOptions, *doc, sameImage);
        TakeMailboxNames(state, *doc);
    }
    state.CurrentPath = state.Text(configtext::NewName);
    state.Changed = true;
    return doc;
}

// The one message for a file that is not opened; the host adds no box of its own.
void tellFileNotOpened(const PluginState& state, const std::string& text) {
    qel::msgBox(text, qel::mb::OKOnly | qel::mb::Exclamation, state.Text(configtext::Title));
}

// The one text for a file that holds no configuration a gateway could use, whatever is wrong
// inside it: the user can only take another file.
std::string damagedText(const PluginState& state, const std::string& path) {
    return filledText(state.Text(configtext::DamagedFile), {{"%n", "\n"}, {"XXXX", path}});
}

XmlDocumentPtr readFile(PluginState& state, IPluginFront& front, int16_t& device,
                        pugi::xml_node current, const std::string& path,
                        XmlDocumentPtr& newOptions) {
    // File names go to the library as the file system spells them (UTF-8), so any name works.
    // The library reads quietly: every file that cannot be opened is told here once, naming it.
    const int32_t read =
        requireEntry(state.Link().api().ReadCfgFile, "GWYCOM_ReadCfgFile")(path.c_str());
    if (read != 1) {
        const int why = errno;
        device = qel::DevCancel;
        // While a transfer waits the file is left alone, and the transfer's end is told instead.
        if (read < 0 && why == EBUSY) {
            return nullptr;
        }
        tellFileNotOpened(
            state, read < 0
                       ? filledText(state.Text(configtext::UnreadableFile),
                                    {{"%n", "\n"}, {"XXXX", path}, {"YYYY", std::strerror(why)}})
                       : damagedText(state, path));
        return nullptr;
    }
    // Unchanged as the file holds it, unless the decoding could not take everything as it stands:
    // then saving would write something else, and the user is asked before that is lost.
    state.Changed = false;
    // A file whose image cannot be decoded is damaged: one message names it, in the user's words,
    // and the host adds no box of its own. What the decoder met stays the last error text.
    XmlDocumentPtr doc =
        decodeImage(state, front, device, current, newOptions, [&](const qel::AutomationError& e) {
            state.LastErrorText = e.description();
            tellFileNotOpened(state, damagedText(state, path));
        });
    if (!doc) {
        device = qel::DevCancel;
        return nullptr;
    }
    LoadNameExtensionFile(state, *newOptions, *doc, path);
    // Files hold no passwords: those of the configuration open before must not reach the gateway
    // with this one.
    state.UploadPassword.clear();
    state.DownloadPassword.clear();
    state.CurrentPath = path;
    return doc;
}

XmlDocumentPtr newDocument(PluginState& state, pugi::xml_node current, XmlDocumentPtr& newOptions) {
    ErrorRowRecorder unused; // a new configuration reads nothing from the image
    newOptions = OptionsForImage(state, unused, qel::DevNewDocument, current);
    if (!newOptions) {
        raise(state, configtext::NoOptions);
    }
    XmlDocumentPtr doc = NewDefaultDocument(state, *newOptions);
    state.CurrentPath = state.Text(configtext::NewName);
    state.ConfigName = state.Text(configtext::NewName);
    state.UploadPassword.clear();
    state.DownloadPassword.clear();
    state.Changed = false;
    return doc;
}

// What every configuration read brings into the plug-in.
void adoptDocument(PluginState& state, IPluginFront& front, const XmlDocumentPtr& doc,
                   pugi::xml_node options) {
    state.KeepConfigSnapshot(doc.get());
    // A replacement agreed for the configuration before was about that one.
    state.AgreedReplacementProperty.clear();
    state.AgreedReplacementIndex = 0;
    state.InLinks.assign(1, std::string());
    state.OutLinks.assign(1, std::string());
    CollectCustomFieldNames(state, OptionsFolder(options, doctype::Node));
    const pugi::xml_node errorType =
        qel::FindByAttribute("Name", "[ErrorType]", OptionsRoot(options));
    state.ErrorTypeList = errorType ? errorType.child("List").text().get() : "";
    state.ErrorTypeListData = errorType ? errorType.child("ListData").text().get() : "";
    state.FieldbusType = qel::ToInt32(
        PropertyValue(DeviceElement(*doc, doctype::Fieldbus), "[FieldbusType]", options));
    front.SetAddressDefaults(options, *doc, true);
}

} // namespace

XmlDocumentPtr ConfigGet(PluginState& state, IPluginFront& front, int16_t& device,
                         XmlDocumentPtr& options, const std::string& path) {
    qel::WaitCursor wait;
    const pugi::xml_node current = options ? pugi::xml_node(*options) : pugi::xml_node();
    try {
        StateBackup backup(state);
        ImageFollowsConfiguration image(state, device);
        XmlDocumentPtr newOptions;
        XmlDocumentPtr doc;
        switch (device) {
        case qel::DevNewDocument:
            doc = newDocument(state, current, newOptions);
            break;
        case qel::DevModule:
            doc = readGateway(state, front, device, current, newOptions);
            break;
        case qel::DevDisk:
            doc = readFile(state, front, device, current, path, newOptions);
            break;
        default:
            break;
        }
        if (!doc) {
            return nullptr;
        }
        adoptDocument(state, front, doc, *newOptions);
        image.adopt();
        backup.keep();
        // The definitions now are those the new configuration read: what was changed and not
        // written was given up when the user answered No before this replacement.
        state.MailboxDefinitionsChanged = false;
        options = newOptions;
        return doc;
    } catch (const qel::AutomationError& e) {
        state.LastErrorText = e.description();
        throw qel::AutomationError(qel::kErrAbort, e.source(), e.description());
    } catch (const std::exception& e) {
        state.LastErrorText = e.what();
        throw qel::AutomationError(qel::kErrAbort, kReadSource, e.what());
    }
}

void NewConfiguration(PluginState& state, IPluginFront& front, int16_t device,
                      const std::string& basePath, XmlDocumentPtr& config,
                      XmlDocumentPtr& options) {
    XmlDocumentPtr doc = ConfigGet(state, front, device, options, basePath + ".cfg");
    if (!doc) {
        raise(state, configtext::NewPathFailed, "NewPath");
    }
    config = doc;
}

void NewConfigByWizard(PluginState& state, IPluginFront& front, XmlDocumentPtr& config,
                       XmlDocumentPtr& options, std::string& nodeKey) {
    if (state.NoWizard) {
        nodeKey = "Cancel";
        return;
    }
    nodeKey.clear();
    const int32_t savedProtocol = state.ProtocolIndex;
    const int32_t savedInterface = state.InterfaceIndex;
    qel::ComPtr<qel::IGWYWizard> wizard;
    {
        const WizardList list = front.ListWizards(kWizardClass, state.UseRegistry);
        if (list.Names.empty()) {
            nodeKey = "Cancel";
            return;
        }
        bool noWizardInNewMenu = false;
        const int16_t answer = front.SelectModule(list, noWizardInNewMenu);
        if (answer >= 0 && noWizardInNewMenu) {
            nodeKey = "NoWizardInNewMenu";
        }
        if (answer > 0 && static_cast<size_t>(answer) <= list.Names.size()) {
            wizard = front.CreateWizard(list, answer - 1, state.UseRegistry);
        }
    }
    if (!wizard) {
        nodeKey += "Cancel";
        return;
    }
    const auto freshFor = [&](int32_t protocol, int32_t interfaceIndex) {
        state.ProtocolIndex = protocol;
        state.InterfaceIndex = interfaceIndex;
        const pugi::xml_node current = options ? pugi::xml_node(*options) : pugi::xml_node();
        NewConfiguration(state, front, qel::DevNewDocument,
                         ProtocolFileBase(state, interfaceIndex, protocol, current), config,
                         options);
        state.Changed = false;
    };
    try {
        freshFor(wizard->Protocol(), wizard->PhysicalInterface());
        qel::ComPtr<qel::IUnknown> configurator = front.PluginObject();
        if (!wizard->Execute(configurator, config, options)) {
            freshFor(savedProtocol, savedInterface);
        }
    } catch (...) {
        // A wizard that fails leaves the protocol and interface the user had.
        state.ProtocolIndex = savedProtocol;
        state.InterfaceIndex = savedInterface;
        throw;
    }
    nodeKey += "Rebuild";
    nodeKey += "NewCfg";
}

XmlDocumentPtr OptionsForImage(PluginState& state, ErrorRowSink& rows, int16_t device,
                               pugi::xml_node options) {
    int32_t protocol = state.ProtocolIndex;
    int32_t interfaceIndex = state.InterfaceIndex;
    if (device != qel::DevNewDocument) {
        ReadImageProtocol(state, rows, interfaceIndex, protocol, options);
    }
    return BuildOptionsDocument(state, ProtocolFileBase(state, interfaceIndex, protocol, options),
                                protocol, interfaceIndex);
}

void ReadImageProtocol(PluginState& state, ErrorRowSink& rows, int32_t& interfaceIndex,
                       int32_t& protocolIndex, pugi::xml_node options) {
    const auto read = [&](const char* name, int32_t& index) {
        const pugi::xml_node definition = FindOptionDefinition(name, options);
        // Options without the definition keep the index: reading offset 0 would take a word that
        // means something else.
        if (!definition || DefinitionOffset(definition) == -1) {
            return;
        }
        bool changed = false;
        const double value = CheckValueRange(
            state, rows, GetImageWord(state, DefinitionOffset(definition)), definition, changed);
        index = ListValueToIndex(qel::ToInt32(value), name, options);
    };
    read("[Protocol]", protocolIndex);
    read("[PhysicalInterface]", interfaceIndex);
}

} // namespace kiv
