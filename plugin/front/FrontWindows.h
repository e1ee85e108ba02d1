#pragma once
// The editors' and monitors' windows that the plug-in front opens from its actions: the command
// list, the frame dialog, the mailbox editors, and the sub-network log's mode, length and monitor
// windows. The windows fill this interface where they are built; until then every entry raises
// error 0x80040201 naming the window, so an action never takes a missing window for a user's
// Cancel.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "interfaces/ContractTypes.h"

class QWidget;

namespace kiv {

class CModbusCommands;
class CmbxCustomFields;
struct MbxMessageRecord;
struct MbxNamedMessage;
class gwycfgDecl;

// One value cell of the frame dialog.
struct FrameCell {
    std::string Name;    // shown caption (the definition's DisplayName)
    std::string OptName; // the property's name
    int16_t iType = 0;   // editor type
    std::string Value;
    double Min = 0;
    double Max = 0;
    std::string List;     // items separated by the character with code 1
    std::string ListData; // one value per item, same separator
    int32_t FrameObjectID = 0;
};

// Gives a dialog the plug-in's icon 0; a missing picture leaves the dialog's own.
void SetDialogIcon(QWidget& dialog, const qel::PicturePtr& icon);

// Raises error 0x80040201 naming a window that is not built yet.
[[noreturn]] void RaiseMissingWindow(const char* window);

class FrontWindows {
public:
    virtual ~FrontWindows() = default;

    // The command list, shown modally: the 1-based index of the chosen command in commands, 0
    // when none was chosen.
    virtual int32_t SelectCommand(const qel::PicturePtr& icon, CModbusCommands& commands,
                                  const std::vector<std::string>& inLinks,
                                  const std::vector<std::string>& outLinks, int32_t messageScheme,
                                  bool editOnDblClick, int32_t typeOfCommand,
                                  const std::string& errorList, const std::string& errorListData,
                                  pugi::xml_node options);

    // The frame dialog: emptied, then one section per frame object holding its cells, then shown
    // modally. ShowMe gives the cells' values in the order they were added, nullopt on Cancel.
    virtual void ClearFrames();
    virtual void AddSection(const std::string& name);
    virtual void AddFrameObject(const FrameCell& cell);
    virtual std::optional<std::vector<std::string>> ShowMe(const qel::PicturePtr& icon,
                                                           int32_t instanceType,
                                                           pugi::xml_node options,
                                                           pugi::xml_node config);

    // The mailbox message editor, shown modally: true on OK, with the record changed in place;
    // false leaves the record as it was. allowEdit offers the name, description, category and
    // user-enable of the message.
    virtual bool EditMessage(const qel::PicturePtr& icon, MbxMessageRecord& record, bool allowEdit,
                             const CmbxCustomFields& customFields);
    // The custom mailbox field list, shown modally; every change goes into customFields at once.
    // A field that one of the messages refers to is not deleted.
    virtual void EditCustomMessages(const qel::PicturePtr& icon, CmbxCustomFields& customFields,
                                    const std::vector<MbxNamedMessage>& messages);
    // The log-mode choice, shown modally: 1 (until the buffer is full), 2 (continuous) or 99
    // (no log, also on Cancel).
    virtual int32_t SelectMode(const qel::PicturePtr& icon);
    // The log-length dialog, shown modally: changes length only when the user confirms a value
    // from 1 to 512; toBig shows the gateway's refusal of the length as its label.
    virtual void ChangeLength(const qel::PicturePtr& icon, int32_t& length, bool toBig);
    // The log monitor, shown modally with the log bytes as read, the log buffer length in entries
    // and the vendor's name.
    virtual void ShowLogMonitor(const qel::PicturePtr& icon, const std::vector<uint8_t>& data,
                                int32_t logLength, const std::string& vendor);

    // The gateway's status and information windows and the about box, shown modally; each reads
    // the gateway through link and names codes from the options' lists.
    virtual void ShowFieldbusStatus(const qel::PicturePtr& icon, gwycfgDecl& link,
                                    pugi::xml_node options);
    virtual void ShowSubNetStatus(const qel::PicturePtr& icon, gwycfgDecl& link,
                                  pugi::xml_node options);
    virtual void ShowModuleStatus(const qel::PicturePtr& icon, gwycfgDecl& link,
                                  pugi::xml_node options);
    virtual void ShowModuleInfo(const qel::PicturePtr& icon, gwycfgDecl& link,
                                const qel::PicturePtr& picture, pugi::xml_node options);
    virtual void ShowAbout(const qel::PicturePtr& icon, gwycfgDecl& link,
                           const std::string& vendorURL, const std::string& productVersion,
                           const std::string& productName, pugi::xml_node options);
    // The sub-network monitor, shown modally; its toolbar starts and stops the sub-network
    // through link.
    virtual void ShowNetworkMonitor(const qel::PicturePtr& icon, const qel::PicturePtr& startIcon,
                                    const qel::PicturePtr& stopIcon, gwycfgDecl& link,
                                    pugi::xml_node options, pugi::xml_node config,
                                    int32_t messageScheme, const std::string& inName,
                                    const std::string& outName);
    // The node monitor of the element nodeKey, shown modally. images is its toolbar's image list
    // by key; commands is the plug-in's own command list, shared while the window is open;
    // chooseCommand opens the command list from the window's Command button and gives the
    // 1-based index of the chosen command, 0 for none.
    virtual void ShowNodeMonitor(const qel::PicturePtr& icon,
                                 const std::map<std::string, qel::PicturePtr>& images,
                                 gwycfgDecl& link, std::shared_ptr<CModbusCommands> commands,
                                 const std::vector<std::string>& inLinks,
                                 const std::vector<std::string>& outLinks, int32_t messageScheme,
                                 pugi::xml_node options, pugi::xml_node config,
                                 const std::string& nodeKey,
                                 const std::function<int32_t()>& chooseCommand);
};

// The windows a new plug-in object starts with. The plug-in library installs the maker of its
// real windows when it is loaded; without one (the front's own tests) every window raises.
using FrontWindowsMaker = std::shared_ptr<FrontWindows> (*)();
void SetFrontWindowsMaker(FrontWindowsMaker maker);
std::shared_ptr<FrontWindows> MakeFrontWindows();

} // namespace kiv
