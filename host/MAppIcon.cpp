/*
 * Hands a top-level window's icon to the application, then compares cache keys to confirm it took
 * hold.
 */
#include "host/MAppIcon.h"

#include <QApplication>
#include <QWidget>

namespace host {

bool SetAppIcon(QWidget* form) {
    if (form == nullptr || !form->isWindow())
        return false;
    const QIcon icon = form->windowIcon();
    QApplication::setWindowIcon(icon);
    return QApplication::windowIcon().cacheKey() == icon.cacheKey();
}

} // namespace host
