/*
 * Implements the front's window interface with Qt dialogs, so it needs a running QApplication and
 * must be called on its GUI thread. The only state kept between calls is the frame dialog being
 * filled: ClearFrames starts it, AddSection and AddFrameObject fill it, and ShowMe runs it. The
 * other window calls are independent of each other and block until their window closes.
 */
#pragma once
// The real windows of the plug-in library: the editors and monitors the front opens from its
// actions. Only the plug-in library links them, so the front and the document engine stay free
// of the editors' widgets.
#include "plugin/front/FrontWindows.h"

#include <memory>

namespace kiv {

// A forward declaration is enough for the unique_ptr member as long as the constructor and
// destructor stay in the source file; making either inline would need the full type here.
class frmTransaction;

// One object serves one frame dialog at a time: two fills mixed before a ShowMe would land in the
// same dialog.
class PluginWindows final : public FrontWindows {
public:
    // Returns the interface type, so the caller needs no knowledge of this class beyond the call.
    static std::shared_ptr<FrontWindows> Make();
    PluginWindows();
    ~PluginWindows() override;

    // The frame dialog: made when first filled, gone when ShowMe returns.
    void ClearFrames() override;
    void AddSection(const std::string& name) override;
    void AddFrameObject(const FrameCell& cell) override;
    // Gives the edited values without the dialog's leading entry, or nullopt when there is nothing
    // to write. The frame has to be filled again before the next call, whatever the outcome of
    // this one.
    std::optional<std::vector<std::string>> ShowMe(const qel::PicturePtr& icon,
                                                   int32_t instanceType, pugi::xml_node options,
                                                   pugi::xml_node config) override;
    void ShowNetworkMonitor(const qel::PicturePtr& icon, const qel::PicturePtr& startIcon,
                            const qel::PicturePtr& stopIcon, gwycfgDecl& link,
                            pugi::xml_node options, pugi::xml_node config, int32_t messageScheme,
                            const std::string& inName, const std::string& outName) override;
    // chooseCommand is called while the monitor is open, so whatever it refers to must live until
    // this call returns.
    void ShowNodeMonitor(const qel::PicturePtr& icon,
                         const std::map<std::string, qel::PicturePtr>& images, gwycfgDecl& link,
                         std::shared_ptr<CModbusCommands> commands,
                         const std::vector<std::string>& inLinks,
                         const std::vector<std::string>& outLinks, int32_t messageScheme,
                         pugi::xml_node options, pugi::xml_node config, const std::string& nodeKey,
                         const std::function<int32_t()>& chooseCommand) override;

    // The command list, shown modally.
    int32_t SelectCommand(const qel::PicturePtr& icon, CModbusCommands& commands,
                          const std::vector<std::string>& inLinks,
                          const std::vector<std::string>& outLinks, int32_t messageScheme,
                          bool editOnDblClick, int32_t typeOfCommand, const std::string& errorList,
                          const std::string& errorListData, pugi::xml_node options) override;
    bool EditMessage(const qel::PicturePtr& icon, MbxMessageRecord& record, bool allowEdit,
                     const CmbxCustomFields& customFields) override;
    // customFields is the object being edited; messages is only read.
    void EditCustomMessages(const qel::PicturePtr& icon, CmbxCustomFields& customFields,
                            const std::vector<MbxNamedMessage>& messages) override;
    void ShowFieldbusStatus(const qel::PicturePtr& icon, gwycfgDecl& link,
                            pugi::xml_node options) override;
    void ShowSubNetStatus(const qel::PicturePtr& icon, gwycfgDecl& link,
                          pugi::xml_node options) override;
    void ShowModuleStatus(const qel::PicturePtr& icon, gwycfgDecl& link,
                          pugi::xml_node options) override;
    void ShowModuleInfo(const qel::PicturePtr& icon, gwycfgDecl& link,
                        const qel::PicturePtr& picture, pugi::xml_node options) override;
    void ShowAbout(const qel::PicturePtr& icon, gwycfgDecl& link, const std::string& vendorURL,
                   const std::string& productVersion, const std::string& productName,
                   pugi::xml_node options) override;

    // The sub-network log's windows: one window per call, gone when the call returns.
    int32_t SelectMode(const qel::PicturePtr& icon) override;
    // length is both input and output.
    void ChangeLength(const qel::PicturePtr& icon, int32_t& length, bool toBig) override;
    void ShowLogMonitor(const qel::PicturePtr& icon, const std::vector<uint8_t>& data,
                        int32_t logLength, const std::string& vendor) override;

private:
    frmTransaction& transaction();

    // Null until the first fill call and again from the moment ShowMe takes the dialog over.
    std::unique_ptr<frmTransaction> transaction_;
};

} // namespace kiv
