#include "plugin/monitors/MinimiseToOwner.h"

#include <QApplication>
#include <QWidget>

namespace kiv {

bool MinimiseToOwner(QWidget* window) {
    QWidget* owner = OwnerToMinimise(window);
    if (owner == nullptr) {
        return false;
    }
    // With a modal window open above it (the command list opened from the monitor), the monitor
    // goes down with the program's other windows and comes back with them; closing it would end
    // it under the windows still open above it.
    const QWidget* top = QApplication::activeModalWidget();
    if (top != nullptr && top != window) {
        return false;
    }
    // Closed through the window's own close, which ends a modal display: the opener then destroys
    // the window. A window that refuses to close now (it waits on the line) comes back instead of
    // staying minimised over a main window it blocks.
    window->close();
    if (window->isVisible()) {
        window->showNormal();
        return true;
    }
    owner->showMinimized();
    return true;
}

} // namespace kiv
