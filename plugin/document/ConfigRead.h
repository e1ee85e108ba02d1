#pragma once
// Reading a configuration (the contract member Config get): a new default one, the one in the
// gateway (upload, behind its password), or one from a ".cfg" file with the names file beside it.
// Each comes with the options document built for its protocol and interface. Also the new
// configuration of a protocol change and of a wizard. The link library's image follows the
// configuration returned: a new one starts from an image of zeros, whatever was open or read
// before; one read keeps the image it was read from.
//
// Errors are AutomationError 0x80040201 with the source and description of the failure (the
// description is also kept as the state's last error text); a failed read leaves the caller's
// documents, the plug-in's values and the image bytes the open configuration does not write as
// they were.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class ErrorRowSink;
class IPluginFront;
class PluginState;

using XmlDocumentPtr = std::shared_ptr<pugi::xml_document>;

// Language texts of reading and writing configurations.
namespace configtext {
constexpr int NewPathFailed = 1054;
constexpr int NoOptions = 1055;
constexpr int DownloadFailed = 1059;
constexpr int NoGateway = 1073;
constexpr int Busy = 1074;
constexpr int Title = 1079;
constexpr int Warning = 1111;
constexpr int NewName = 1112;
constexpr int OtherFieldbus = 1127;
constexpr int Question = 1128;
constexpr int IOSizes = 1163;
constexpr int DownloadPasswordSet = 1213;
constexpr int KeepPasswords = 1294;
constexpr int OtherProduct = 1265;
constexpr int NotBroughtBack = 1280;
constexpr int NodeWithAddress = 1281;
constexpr int TelegramsOffTheirNode = 1285;
constexpr int TelegramOffItsNode = 1286;
constexpr int BroadcastOffItsAddress = 1287;
constexpr int TooManyTransactions = 1336;
constexpr int NodeWithPlace = 1342;
constexpr int NodesSharingAddress = 1343;
constexpr int DamagedFile = 1370;
constexpr int UnreadableFile = 1480;
constexpr int NotAppliedOffline = 1560;
} // namespace configtext

// Config get. device: DevNewDocument, DevModule or DevDisk (path); set to DevCancel when the user
// cancelled the password window. options: the current options document, replaced by the one built
// for the configuration returned. Returns the configuration, or null (cancelled, the file not read
// by the link library, an upload ending without a configuration).
XmlDocumentPtr ConfigGet(PluginState& state, IPluginFront& front, int16_t& device,
                         XmlDocumentPtr& options, const std::string& path);

// Config get with device and basePath & ".cfg"; config becomes the new document. Nothing returned
// raises 0x80040201 "NewPath" (text 1054) and config stays.
void NewConfiguration(PluginState& state, IPluginFront& front, int16_t device,
                      const std::string& basePath, XmlDocumentPtr& config, XmlDocumentPtr& options);

// The wizard command: nodeKey gets the reply words ("Cancel", "NoWizardInNewMenu",
// "RebuildNewCfg").
void NewConfigByWizard(PluginState& state, IPluginFront& front, XmlDocumentPtr& config,
                       XmlDocumentPtr& options, std::string& nodeKey);

// The options document for the configuration being created (DevNewDocument: the current protocol
// and interface), uploaded or opened (those stored in the link library's image). The state's
// indexes are not changed. Errors of the options build pass through.
XmlDocumentPtr OptionsForImage(PluginState& state, ErrorRowSink& rows, int16_t device,
                               pugi::xml_node options);

// Updates the two indexes from the protocol and interface stored in the image. An index whose
// definition is missing or has the offset -1 is kept; a stored value outside its range is listed
// in rows and replaced by the definition's Default.
void ReadImageProtocol(PluginState& state, ErrorRowSink& rows, int32_t& interfaceIndex,
                       int32_t& protocolIndex, pugi::xml_node options);

} // namespace kiv
