#include "plugin/monitors/MonitorMenus.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "language/Parlance.h"

namespace kiv {

QMenu* AddMenu(QMenuBar* bar, const char* name, int32_t textId) {
    QMenu* m = bar->addMenu(QString::number(textId));
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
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

} // namespace kiv
