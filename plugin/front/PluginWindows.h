#pragma once
// The real windows of the plug-in library: the editors and monitors the front opens from its
// actions. Only the plug-in library links them, so the front and the document engine stay free
// of the editors' widgets.
#include "plugin/front/FrontWindows.h"

namespace kiv {

class PluginWindows final : public FrontWindows {
public:
    static std::shared_ptr<FrontWindows> Make();

    // The sub-network log's windows: one window per call, gone when the call returns.
    int32_t SelectMode(const qel::PicturePtr& icon) override;
    void ChangeLength(const qel::PicturePtr& icon, int32_t& length, bool toBig) override;
    void ShowLogMonitor(const qel::PicturePtr& icon, const std::vector<uint8_t>& data,
                        int32_t logLength, const std::string& vendor) override;
};

} // namespace kiv
