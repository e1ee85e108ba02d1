/*
 * Creates menu entries that show their text number until a real text replaces it, and places a
 * monitor window's menu bar and client area by hand.
 */
#include "plugin/monitors/MonitorMenus.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

#include "language/Parlance.h"
#include "platform/Twips.h"

namespace kiv {

QMenu* AddMenu(QMenuBar* bar, const char* name, int32_t textId) {
    QMenu* m = bar->addMenu(QString::number(textId));
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    // The title in the bar belongs to the menu's action, so the text number is set there and not
    // on the menu.
    m->menuAction()->setProperty(qel::kTextIdProperty, textId);
    return m;
}

QAction* AddMenuItem(QMenu* menu, const char* name, int32_t textId) {
    QAction* a = menu->addAction(QString::number(textId));
    a->setObjectName(name);
    a->setProperty(qel::kTextIdProperty, textId);
    return a;
}

QIcon IconOf(const qel::PicturePtr& picture) {
    return picture && !picture->isNull() ? QIcon(QPixmap::fromImage(*picture)) : QIcon();
}

bool FitMonitorFrame(QWidget& window, QMenuBar& menuBar, QWidget& client) {
    constexpr int kMinWidthTwips = 3000;
    const int minWidth = qel::twipsToPixels(kMinWidthTwips);
    // The widened window passes this test on the next call, so the resize cannot repeat endlessly.
    if (window.width() < minWidth) {
        window.resize(minWidth, window.height());
        return false;
    }
    const int menuHeight = menuBar.sizeHint().height();
    menuBar.setGeometry(0, 0, window.width(), menuHeight);
    // A window lower than its menu bar gives the client height 0, not a negative one.
    client.setGeometry(0, menuHeight, window.width(), std::max(0, window.height() - menuHeight));
    return true;
}

} // namespace kiv
