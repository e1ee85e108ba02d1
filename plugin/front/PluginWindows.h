#pragma once
// The real windows of the plug-in library: the editors and monitors the front opens from its
// actions. Only the plug-in library links them, so the front and the document engine stay free
// of the editors' widgets.
#include "plugin/front/FrontWindows.h"

#include <memory>

namespace kiv {

class frmTransaction;

class PluginWindows final : public FrontWindows {
public:
    static std::shared_ptr<FrontWindows> Make();
    PluginWindows();
    ~PluginWindows() override;

    // The frame dialog: made when first filled, gone when ShowMe returns.
    void ClearFrames() override;
    void AddSection(const std::string& name) override;
    void AddFrameObject(const FrameCell& cell) override;
    std::optional<std::vector<std::string>> ShowMe(const qel::PicturePtr& icon,
                                                   int32_t instanceType, pugi::xml_node options,
                                                   pugi::xml_node config) override;
    void ShowNetworkMonitor(const qel::PicturePtr& icon, const qel::PicturePtr& startIcon,
                            const qel::PicturePtr& stopIcon, gwycfgDecl& link,
                            pugi::xml_node options, pugi::xml_node config, int32_t messageScheme,
                            const std::string& inName, const std::string& outName) override;

private:
    frmTransaction& transaction();

    std::unique_ptr<frmTransaction> transaction_;
};

} // namespace kiv
