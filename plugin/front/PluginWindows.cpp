#include "plugin/front/PluginWindows.h"

#include "plugin/monitors/frmChangeLogLength.h"
#include "plugin/monitors/frmLogMode.h"
#include "plugin/monitors/frmLogMonitor.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace kiv {

std::shared_ptr<FrontWindows> PluginWindows::Make() {
    return std::make_shared<PluginWindows>();
}

namespace {

void setIcon(QWidget& window, const qel::PicturePtr& icon) {
    if (icon && !icon->isNull()) {
        window.setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
    }
}

} // namespace

int32_t PluginWindows::SelectMode(const qel::PicturePtr& icon) {
    frmLogMode window;
    setIcon(window, icon);
    return window.SelectMode();
}

void PluginWindows::ChangeLength(const qel::PicturePtr& icon, int32_t& length, bool toBig) {
    frmChangeLogLength window;
    setIcon(window, icon);
    window.ChangeLength(length, toBig);
}

void PluginWindows::ShowLogMonitor(const qel::PicturePtr& icon, const std::vector<uint8_t>& data,
                                   int32_t logLength, const std::string& vendor) {
    frmLogMonitor window;
    setIcon(window, icon);
    window.ShowMe(data, logLength, vendor);
}

} // namespace kiv
